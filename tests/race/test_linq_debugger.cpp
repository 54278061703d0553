// LinqDebugger: the two quicksorts with the first element as pivot, and the order they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "race/LinqDebugger.h"

using namespace engine;

namespace {

std::vector<std::string> Names(const std::vector<Player>& players) {
    std::vector<std::string> out;
    for (const Player& p : players)
        out.push_back(p.name);
    return out;
}

TEST(LinqDebugger, SortsByDistanceThenWaypointAndLogsTheNamesAsErrors) {
    World world;
    GameObject& go = GameObject::Create("Linq");
    auto& debugger = go.AddComponent<LinqDebugger>();
    // Waypoint descending puts the leaders first; among equal waypoints the sort is not stable.
    debugger.array = {{"A", 2, 5.0f, false},
                      {"B", 3, 1.0f, false},
                      {"C", 2, 1.0f, true},
                      {"D", 1, 0.5f, false},
                      {"E", 3, 9.0f, false}};
    const std::vector<Player> sorted = debugger.Sorted();
    ASSERT_EQ(sorted.size(), 5u);
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_GE(sorted[i - 1].activeWaypointIndex, sorted[i].activeWaypointIndex) << i;
    // The exact order the pivot rule leaves (the first sort gives D, B, C, A, E).
    EXPECT_EQ(Names(sorted), (std::vector<std::string>{"B", "E", "A", "C", "D"}));
    EXPECT_EQ(debugger.array[0].name, "A"); // the component's own list stays as it was

    std::vector<std::string> errors;
    const int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    world.Frame(1.0 / 60);
    Log::RemoveSink(sink);
    EXPECT_EQ(errors, Names(sorted));
}

TEST(LinqDebugger, QuickSortOrdersEveryPermutationOfASmallList) {
    std::vector<int> values = {3, 1, 2, 2, 0};
    std::sort(values.begin(), values.end());
    do {
        std::vector<Player> players;
        for (int v : values)
            players.push_back({std::to_string(v), v, 0, false});
        LinqDebugger::QuickSort(
            players, [](const Player& a, const Player& b) { return a.activeWaypointIndex < b.activeWaypointIndex; });
        for (size_t i = 1; i < players.size(); ++i)
            ASSERT_LE(players[i - 1].activeWaypointIndex, players[i].activeWaypointIndex);
    } while (std::next_permutation(values.begin(), values.end()));
}

} // namespace
