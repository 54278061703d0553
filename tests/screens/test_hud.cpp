// HUD widgets: the level bar's group of five with its flag and highlight, the track number, and the clock
// counting down to midnight.
#include "ScreensTestKit.h"

#include <cstdlib>
#include <ctime>

#include "flow/GlobalPrefs.h"
#include "platform/core/Clock.h"
#include "platform/ui/Text.h"
#include "screens/DisplayCurrentTime.h"
#include "screens/LevelBar.h"
#include "screens/LevelNumber.h"

using Keldrin::Tools::GlobalPrefs;

namespace {

// levelNo is the stored number, counted from zero; the cells show levels counted from one.
struct BarCase {
    int levelNo;
    std::vector<std::string> cells; // what each cell shows: its number, "flag", and "*" for the highlight
};
class LevelBarCells : public screenstest::ScreensWorld, public ::testing::WithParamInterface<BarCase> {};

// Joins the visible parts in a fixed order: number, flag, highlight. A current fifth cell gives
// "flag*", and a number left showing beside the flag would give "5flag*" and fail.
std::string Shows(const LevelNumber& cell) {
    std::string s;
    if (cell.levelNoTxt->activeSelf()) s = cell.levelNoTxt->GetComponent<engine::Text>()->text();
    if (cell.flag->activeSelf()) s += "flag";
    if (cell.selected->activeSelf()) s += "*";
    return s;
}

TEST_P(LevelBarCells, ShowTheGroupOfFiveWithTheFlagAndTheCurrentLevel) {
    // The level is stored before the screens are made, so the bar has the right value from its
    // first display.
    GlobalPrefs::SetLevelNo(GetParam().levelNo);
    MakeScreens();
    EventManager::DoFireLoadLevel(); // the in-game interface is shown again at every load
    Run(0.1);
    auto* bar = ui->GetComponentInChildren<LevelBar>();
    ASSERT_TRUE(bar);
    std::vector<std::string> cells;
    for (auto& c : bar->levelNumbers)
        cells.push_back(Shows(*c));
    EXPECT_EQ(cells, GetParam().cells);
    // The bar keeps the level counted from one, so stored level 13 becomes 14.
    EXPECT_EQ(bar->currentLevel, GetParam().levelNo + 1);
}

// A group starts at levelNo / 5 * 5 + 1 in whole numbers: 13 gives 11, so the cells are 11 to 14
// and a flag for 15. 4 and 5 are the two sides of a group's edge.
INSTANTIATE_TEST_SUITE_P(Table, LevelBarCells,
                         ::testing::Values(BarCase{0, {"1*", "2", "3", "4", "flag"}},
                                           BarCase{4, {"1", "2", "3", "4", "flag*"}},
                                           BarCase{5, {"6*", "7", "8", "9", "flag"}},
                                           BarCase{13, {"11", "12", "13", "14*", "flag"}}));

TEST_F(LevelBarCells, TheTrackNumberIsTheLevelCountedFromOne) {
    GlobalPrefs::SetLevelNo(6);
    MakeScreens();
    EventManager::DoFireLoadLevel();
    Run(0.1);
    // Stops here if the path isn't found, since the next line dereferences the result.
    ASSERT_TRUE(Find("TrackTitle/TrackNo"));
    EXPECT_EQ(Find("TrackTitle/TrackNo")->GetComponent<engine::Text>()->text(), "7");
}

struct ClockCase {
    int h, m, s;
    const char* shown;
};
class MidnightClock : public ::testing::TestWithParam<ClockCase> {
protected:
    void SetUp() override {
        // The seconds set below count from a UTC midnight, so local time must be UTC for the hours
        // to match. tzset makes the C library take up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override { engine::Clock::OverrideUnixSeconds(-1); }
};

TEST_P(MidnightClock, ShowsTheTimeLeftUntilMidnight) {
    const ClockCase c = GetParam();
    engine::World world;
    // The base is a whole number of days, 20819 * 86400 s, so adding the hours, minutes and
    // seconds gives exactly that time of day.
    engine::Clock::OverrideUnixSeconds(1798761600.0 + c.h * 3600 + c.m * 60 + c.s); // a UTC midnight, then the time
    auto& o = engine::GameObject::Create("Clock");
    // The label is added before the clock component that writes to it.
    auto& label = o.AddComponent<engine::Text>();
    o.AddComponent<DisplayCurrentTime>();
    world.Frame(1.0 / 60);
    EXPECT_EQ(label.text(), c.shown);
    // Once a second it moves on.
    engine::Clock::OverrideUnixSeconds(1798761600.0 + c.h * 3600 + c.m * 60 + c.s + 1);
    // 61 frames of 1/60 s come to just over one second, enough for a display that refreshes once a
    // second to do so.
    for (int i = 0; i < 61; ++i)
        world.Frame(1.0 / 60);
    EXPECT_NE(label.text(), c.shown);
}

// The count runs to 23:59:59, not to 24:00:00: 21:05:30 leaves 2h 54m 29s, and midnight itself
// shows 23h 59m 59s. From 23:59:59, one more second starts the next day's count.
INSTANTIATE_TEST_SUITE_P(Table, MidnightClock,
                         ::testing::Values(ClockCase{23, 59, 59, "0h 0m 0s"}, ClockCase{0, 0, 0, "23h 59m 59s"},
                                           ClockCase{21, 5, 30, "2h 54m 29s"}));

} // namespace
