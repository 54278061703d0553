// LinqDebugger: a Hoare quicksort with the range's first element as pivot.
#include "race/LinqDebugger.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/serial/FieldVisitor.h"

namespace {

using Less = std::function<bool(const Player&, const Player&)>;

// Start logs the names from Sorted, which copies the array and runs QuickSort on it twice with
// different orderings. Each run partitions a range around its first element, then recurses into
// both sides.
void SortRange(std::vector<Player>& a, int lo, int hi, const Less& less) {
    if (lo >= hi) return;
    // Copied, since the swaps below can move the element itself.
    const Player pivot = a[static_cast<size_t>(lo)];
    int i = lo, j = hi;
    while (i <= j) {
        while (less(a[static_cast<size_t>(i)], pivot))
            ++i;
        while (less(pivot, a[static_cast<size_t>(j)]))
            --j;
        // Equal elements are swapped too, and stepping both indices past them keeps the loop
        // moving.
        if (i <= j) {
            std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    }
    SortRange(a, lo, j, less);
    SortRange(a, i, hi, less);
}

} // namespace

void LinqDebugger::Visit(engine::FieldVisitor& v) { v("array", array); }

void LinqDebugger::QuickSort(std::vector<Player>& items, const Less& less) {
    // An empty list gives hi = -1, which returns at once.
    SortRange(items, 0, static_cast<int>(items.size()) - 1, less);
}

std::vector<Player> LinqDebugger::Sorted() const {
    std::vector<Player> copy = array;
    QuickSort(copy, [](const Player& a, const Player& b) { return a.distanceToWaypoint < b.distanceToWaypoint; });
    // Ties here can lose their distance order: two players on one waypoint at distances 1 and 3
    // come out as 3, 1.
    QuickSort(copy, [](const Player& a, const Player& b) { return a.activeWaypointIndex > b.activeWaypointIndex; });
    return copy;
}

void LinqDebugger::Start() {
    for (const Player& p : Sorted())
        engine::Log::Error("race", p.name);
}
