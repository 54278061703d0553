// LevelComplete: the reward from the finishing amount, the zone and the knock-downs; which coin animations
// run and how many coins fly; the metric notation of amounts.
#include "ScreensTestKit.h"

#include "flow/GlobalPrefs.h"
#include "screens/CoinsAnim.h"
#include "screens/CoinsBar.h"
#include "screens/CurrencyConverter.h"
#include "screens/LevelComplete.h"

using Keldrin::Tools::GlobalPrefs;

namespace {

// The inputs are the stored zone multiplier and knock-down count. total includes the finishing
// reward, while zoneAmount is the zone's share alone; the factors are the parts of each coin
// animation's maxCoins that fly.
struct RewardCase {
    int finishMultiplier, hits;
    int total, zoneAmount;
    float zoneFactor, hitFactor;
    int zoneCoins, hitCoins; // coins that fly for the two extra amounts (maxCoins 20 and 16)
};
// GoogleTest finds this overload by argument type and uses it to describe a failing case in words,
// not raw bytes.
void PrintTo(const RewardCase& c, std::ostream* os) {
    *os << "zone x" << c.finishMultiplier << ", " << c.hits << " hits";
}

class Reward : public screenstest::ScreensWorld, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(Reward, FromTheZoneAndTheKnockDownsWithTheirFlyingCoins) {
    const RewardCase c = GetParam();
    MakeScreens();
    // Both values are stored before the level-complete event, because the reward is worked out
    // from them when the screen opens.
    GlobalPrefs::SetFinishMultiplier(c.finishMultiplier);
    GlobalPrefs::SetNpcHitCounter(c.hits);
    EventManager::DoFireLevelComplete(true);
    Run(0.1);
    auto* screen = ui->GetComponentInChildren<LevelComplete>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(GlobalPrefs::TotalLevelReward(), c.total);
    EXPECT_EQ(screen->multiplierRewardAmount, c.zoneAmount);
    auto* finish = screen->positionCoinAnim.Get();
    auto* zone = screen->multiplierCoinAnim.Get();
    auto* hits = screen->npcHitCoinAnim.Get();
    ASSERT_TRUE(finish && zone && hits);
    Run(1.5); // the coins burst out 1.5 s after the screen shows
    EXPECT_FLOAT_EQ(screen->multiplierFactor, c.zoneFactor);
    EXPECT_FLOAT_EQ(screen->npcHitFactor, c.hitFactor);
    // The finishing coins fly at half of maxCoins in all cases, whatever the zone and the hits.
    EXPECT_EQ(finish->flyingCoins(), static_cast<size_t>(finish->maxCoins / 2)) << "the finishing reward shows half";
    EXPECT_EQ(zone->flyingCoins(), static_cast<size_t>(c.zoneCoins));
    EXPECT_EQ(hits->flyingCoins(), static_cast<size_t>(c.hitCoins));
    // By now the coins have had time to land, so arrivals match what was sent out and none is
    // still in the air.
    Run(2.5);
    EXPECT_EQ(finish->arrivals(), finish->maxCoins / 2) << "every coin reaches the balance";
    EXPECT_EQ(finish->flyingCoins(), 0u);
    // The idle count is the full maxCoins, not the half that flew: landed coins go back to join
    // those that stayed.
    EXPECT_EQ(finish->idleCoins(), static_cast<size_t>(finish->maxCoins));
    EXPECT_EQ(zone->arrivals(), c.zoneCoins);
}

// For x3 and 2 hits the zone adds 219 * (3 - 1) = 438 and the hits 2 * 20 = 40. The factors are (3
// - 1) / 6 and 2 / 10, so 20 * 2 / 6 = 6.67 and 16 * 0.2 = 3.2 coins are cut to 6 and 3. For x9
// and 14 hits the factors stop at 1, while the amounts keep growing.
INSTANTIATE_TEST_SUITE_P(
    Table, Reward,
    ::testing::Values(RewardCase{0, 0, 219, 0, 0, 0, 0, 0},             // no zone, no hit: the finishing reward alone
                      RewardCase{1, 0, 219, 0, 0, 0, 0, 0},             // zone x1 adds nothing; its coins stay home
                      RewardCase{3, 2, 697, 438, 2.0f / 6, 0.2f, 6, 3}, // 219 + 438 + 40
                      RewardCase{7, 10, 1733, 1314, 1, 1, 20, 16},      // x7 and 10 hits: every coin flies
                      RewardCase{9, 14, 2251, 1752, 1, 1, 20, 16}));

// The count takes 0.25 s, plus 0.6 s for a zone above x1 and 0.6 s for any hits: (1, 3) gains from
// the hits alone and gives 0.85, and (5, 1) gains from both and gives 1.45.
TEST(CompleteScreen, TheTotalCountsUpFasterWithoutZoneOrHits) {
    EXPECT_FLOAT_EQ(LevelComplete::TotalCountSeconds(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(LevelComplete::TotalCountSeconds(1, 3), 0.85f);
    EXPECT_FLOAT_EQ(LevelComplete::TotalCountSeconds(2, 0), 0.85f);
    EXPECT_FLOAT_EQ(LevelComplete::TotalCountSeconds(5, 1), 1.45f);
}

struct Notation {
    float amount;
    const char* text;
};
class MetricNotation : public ::testing::TestWithParam<Notation> {};

// The three functions must agree on the number. They differ in the sprite tag: CoinsBar has none,
// the prefix form puts it in front and the suffix form behind, both with a space after the tag.
TEST_P(MetricNotation, KeepsOneTruncatedDecimal) {
    const Notation n = GetParam();
    EXPECT_EQ(CoinsBar::ConvertToMetricPrefixNotation(n.amount), n.text);
    EXPECT_EQ(CurrencyConverter::ConvertToMetricPrefixNotation(n.amount), std::string("<sprite=0> ") + n.text);
    EXPECT_EQ(CurrencyConverter::ConvertToMetricSuffixNotation(n.amount), std::string(n.text) + "<sprite=0> ");
}

// The unit changes at 900, not 1000, so 899 stays plain, 900 becomes "0.9k" and 950000 "0.9M".
// Digits are cut, not rounded: 1999 gives "1.9k", and 2091 gives "2k" because a zero decimal is
// dropped.
INSTANTIATE_TEST_SUITE_P(Table, MetricNotation,
                         ::testing::Values(Notation{0, "0"}, Notation{219, "219"}, Notation{899, "899"},
                                           Notation{900, "0.9k"}, Notation{1000, "1k"}, Notation{1234, "1.2k"},
                                           Notation{1999, "1.9k"}, Notation{2091, "2k"}, Notation{123456, "123.4k"},
                                           Notation{950000, "0.9M"}, Notation{999999, "0.9M"},
                                           Notation{2500000, "2.5M"}, Notation{3.5e9f, "3.5B"}));

} // namespace
