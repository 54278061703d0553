// Ranking: order through SetRank, the delayed lead, the frozen place, segment steps, the position label.
#include "RaceScene.h"

#include <algorithm>

#include "flow/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "race/PositionSetter.h"
#include "race/RankManager.h"
#include "race/TrackPoint.h"
#include "race/WaypointsManager.h"

using namespace engine;

namespace {
std::vector<std::string> Order(const RankManager& ranking) {
    std::vector<std::string> names;
    for (const Player* p : ranking.order())
        names.push_back(p->name);
    return names;
}
} // namespace

class Ranking : public RaceScene {
protected:
    void SetUp() override {
        RaceScene::SetUp();
        ranking = &GameObject::Create("RankManager").AddComponent<RankManager>();
    }
    RankManager* ranking = nullptr;
};

TEST_F(Ranking, LaterSegmentLeadsWhateverTheDistanceAndNearerTheEndLeadsOnOneSegment) {
    ranking->SetRank({"Far", 1, 8.0f, false});
    ranking->SetRank({"Near", 1, 2.0f, false});
    ranking->SetRank({"Ahead", 2, 9.5f, false});
    ranking->SetRank({"Me", 1, 5.0f, true});
    EXPECT_EQ(Order(*ranking), (std::vector<std::string>{"Ahead", "Near", "Me", "Far"}));
    EXPECT_EQ(RankManager::playerPlace, 3);
    // A newer record of a racer replaces its old one.
    ranking->SetRank({"Far", 3, 20.0f, false});
    EXPECT_EQ(Order(*ranking).front(), "Far");
    Frames(1);
    ASSERT_EQ(ranking->dummyPlayers.size(), 4u);
    EXPECT_EQ(ranking->dummyPlayers.front().name, "Far");
}

TEST_F(Ranking, LeadShowsAfterHalfASecondAndALostLeadWithinAFifth) {
    Text& label = Label();
    auto& setter = label.gameObject().AddComponent<PositionSetter>();
    Frames(1);
    ranking->SetRank({"Rival", 0, 3.0f, false});
    ranking->SetRank({"Me", 0, 5.0f, true});
    Frames(1);
    EXPECT_EQ(label.text(), "2nd");

    // Overtake: the place becomes 1 at the next refresh, but nothing says so for 0.5 s.
    Frames(13); // past the refresh interval
    ranking->SetRank({"Me", 0, 1.0f, true});
    ASSERT_EQ(RankManager::playerPlace, 1);
    places.clear();
    firsts.clear();
    Seconds(0.45);
    EXPECT_EQ(label.text(), "2nd");
    EXPECT_TRUE(places.empty());
    EXPECT_TRUE(firsts.empty());
    Seconds(0.1);
    EXPECT_EQ(label.text(), "1st");
    ASSERT_FALSE(firsts.empty());
    EXPECT_TRUE(firsts.back());

    // Losing the lead: reported every frame once the next refresh comes, at most 0.2 s later.
    ranking->SetRank({"Rival", 1, 3.0f, false});
    double waited = 0;
    while (label.text() != "2nd" && waited < 1) {
        ranking->SetRank({"Me", 0, 1.0f, true});
        Frames(1);
        waited += kFrame;
    }
    EXPECT_EQ(label.text(), "2nd");
    EXPECT_LE(waited, 0.2 + 1e-6);
    EXPECT_FALSE(firsts.back());
    (void)setter;
}

TEST_F(Ranking, PlaceLabelChangesAtMostEveryFifthOfASecondWhileTheRacersSwapEveryFrame) {
    Text& label = Label();
    label.gameObject().AddComponent<PositionSetter>();
    ranking->SetRank({"Leader", 5, 1.0f, false}); // the player never leads, so no lead delay
    ranking->SetRank({"Rival", 0, 5.0f, false});
    ranking->SetRank({"Me", 0, 6.0f, true});
    Frames(1);
    ASSERT_EQ(label.text(), "3rd");
    std::vector<int> changedAt;
    for (int frame = 0; frame < 90; ++frame) {
        // Every frame the player is in the other place than the label shows.
        const std::string shown = label.text();
        ranking->SetRank({"Me", 0, shown == "2nd" ? 6.0f : 4.0f, true});
        Frames(1);
        if (label.text() != shown) changedAt.push_back(frame);
    }
    ASSERT_GE(changedAt.size(), 5u); // 1.5 s: it does keep up
    int shortest = 90;
    for (size_t i = 1; i < changedAt.size(); ++i)
        shortest = std::min(shortest, changedAt[i] - changedAt[i - 1]);
    EXPECT_GE(shortest, 12) << changedAt.size() << " changes"; // 0.2 s at 60 frames a second
}

TEST_F(Ranking, PlaceIsFrozenAfterTheFinishLine) {
    ranking->SetRank({"Rival", 0, 3.0f, false});
    ranking->SetRank({"Me", 0, 5.0f, true});
    Frames(15);
    EventManager::ReachFinishLine();
    ranking->SetRank({"Me", 4, 0.0f, true});
    Frames(30);
    ranking->SetRank({"Me", 4, 0.0f, true});
    EXPECT_EQ(RankManager::playerPlace, 2);
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.back(), 2);
    EXPECT_EQ(Order(*ranking).front(), "Me"); // the ranking itself goes on
}

TEST_F(Ranking, SegmentIsLeftOnlyWithinATenthOfItsEndOrStartAndNeverBeforeTheFirst) {
    Waypoints(4, 10); // segments 0-10, 10-20, 20-30
    TrackPoint& racer = Racer("Rider", {2, 0, 0.05f});
    Frames(1);
    EXPECT_EQ(racer.activeWaypointIndex, 0); // near the first segment's start: no step back
    racer.transform().SetPosition({2, 0, 9.85f});
    Frames(1);
    EXPECT_EQ(racer.activeWaypointIndex, 0);
    EXPECT_NEAR(racer.distanceToEndPoint, 0.15f, 1e-4f);
    racer.transform().SetPosition({2, 0, 9.95f});
    Frames(1);
    EXPECT_EQ(racer.activeWaypointIndex, 1);
    racer.transform().SetPosition({2, 0, 10.15f});
    Frames(1);
    EXPECT_EQ(racer.activeWaypointIndex, 1);
    racer.transform().SetPosition({2, 0, 10.05f}); // within 0.1 of segment 1's start
    Frames(1);
    EXPECT_EQ(racer.activeWaypointIndex, 0);
    // The marker follows the projection: sideways offset removed, held inside the segment.
    ASSERT_TRUE(racer.trackPoint);
    EXPECT_EQ(racer.trackPoint->name(), "TrackPoint_Rider");
    EXPECT_NEAR(racer.trackPoint->transform().position().x, 0, 1e-4f);
    // The last segment is kept at its end.
    for (float z : {19.95f, 29.95f, 30.0f}) {
        racer.transform().SetPosition({0, 0, z});
        Frames(1);
    }
    EXPECT_EQ(racer.activeWaypointIndex, 2);
}

TEST_F(Ranking, RacersOnTheChainRankThemselvesEveryFrame) {
    Waypoints(5, 10);
    Racer("A", {0, 0, 12});
    Racer("B", {1, 0, 3});
    TrackPoint& me = Racer("Me", {-1, 0, 6}, true);
    Frames(1);
    EXPECT_EQ(RankManager::playerName, "Me");
    // Every racer starts on segment 0 and stays there until it comes within 0.1 of the end.
    EXPECT_EQ(RankManager::playerPlace, 2);
    me.transform().SetPosition({0, 0, 13});
    for (float z : {9.95f, 13.0f}) {
        me.transform().SetPosition({0, 0, z});
        Frames(15);
    }
    EXPECT_EQ(me.activeWaypointIndex, 1);
    EXPECT_EQ(RankManager::playerPlace, 1);
}

struct OrdinalCase {
    int place;
    const char* text;
};

class Ordinals : public ::testing::TestWithParam<OrdinalCase> {};

TEST_P(Ordinals, PlaceReadsWithItsSuffix) { EXPECT_EQ(PositionSetter::Ordinal(GetParam().place), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Table, Ordinals,
                         ::testing::Values(OrdinalCase{1, "1st"}, OrdinalCase{2, "2nd"}, OrdinalCase{3, "3rd"},
                                           OrdinalCase{4, "4th"}, OrdinalCase{11, "11th"}, OrdinalCase{12, "12th"},
                                           OrdinalCase{13, "13th"}, OrdinalCase{20, "20th"}, OrdinalCase{21, "21st"},
                                           OrdinalCase{22, "22nd"}, OrdinalCase{23, "23rd"}, OrdinalCase{100, "100th"},
                                           OrdinalCase{101, "101st"}, OrdinalCase{111, "111th"},
                                           OrdinalCase{112, "112th"}));

TEST_F(Ranking, LabelWithoutSuffixShowsTheBareNumber) {
    Text& label = Label();
    auto& setter = label.gameObject().AddComponent<PositionSetter>();
    setter.canAssignSuffix = false;
    Frames(1);
    EventManager::DoFireToggleCurrentPosition(3);
    EXPECT_EQ(label.text(), "3");
    setter.SetEnabled(false);
    EventManager::DoFireToggleCurrentPosition(5);
    EXPECT_EQ(label.text(), "3"); // unsubscribed while disabled
}
