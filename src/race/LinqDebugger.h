// LinqDebugger: shows how the ranking's two sorts combine: by distance, then by waypoint, with a
// sort that is not stable.
#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "race/Player.h"

class LinqDebugger : public engine::Behaviour {
    SPOKES_COMPONENT(LinqDebugger)
public:
    std::vector<Player> array;

    void Visit(engine::FieldVisitor& v) override;
    // Logs every name, as an error line, in the final order.
    void Start() override;
    // The copy sorted by distanceToWaypoint ascending, then by activeWaypointIndex descending.
    std::vector<Player> Sorted() const;

    // In place; less(a, b): a is ordered before b. The first element of each range is the pivot.
    static void QuickSort(std::vector<Player>& items, const std::function<bool(const Player&, const Player&)>& less);
};
