// Ease curves against reference values, and their names in scene data.
#include <gtest/gtest.h>

#include "platform/tween/Ease.h"

using namespace engine;

namespace {

// One curve with its scene-data name and midpoint value. The name also becomes the test's name, so
// it has to be unique and alphanumeric.
struct EaseCase {
    Ease ease;
    const char* name;
    float atHalf; // the curve's value at t = 0.5, from its textbook formula
};

class EaseReference : public ::testing::TestWithParam<EaseCase> {};

// The ends are compared almost exactly while the midpoint gets 1e-5, because the table's values
// are rounded to seven digits. A curve whose plain formula misses an end needs that end handled
// apart: 2^(10(t - 1)) gives about 0.001 at t = 0, not 0.
TEST_P(EaseReference, StartHalfEndAndName) {
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ(EvaluateEase(c.ease, 0.0f), 0.0f);
    EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.atHalf, 1e-5f);
    EXPECT_FLOAT_EQ(EvaluateEase(c.ease, 1.0f), 1.0f);
    EXPECT_STREQ(EaseName(c.ease), c.name);
    Ease parsed = Ease::Linear;
    ASSERT_TRUE(ParseEase(c.name, parsed));
    EXPECT_EQ(parsed, c.ease);
}

// The rows can be checked against each other: an In curve and its Out partner mirror one another,
// so their midpoints add up to 1 (InCubic 0.125 and OutCubic 0.875, InElastic -0.015625 and
// OutElastic 1.015625), and each InOut curve passes through 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, EaseReference,
    ::testing::Values(EaseCase{Ease::Linear, "Linear", 0.5f}, EaseCase{Ease::InSine, "InSine", 0.2928932f},
                      EaseCase{Ease::OutSine, "OutSine", 0.7071068f}, EaseCase{Ease::InOutSine, "InOutSine", 0.5f},
                      EaseCase{Ease::InQuad, "InQuad", 0.25f}, EaseCase{Ease::OutQuad, "OutQuad", 0.75f},
                      EaseCase{Ease::InOutQuad, "InOutQuad", 0.5f}, EaseCase{Ease::InCubic, "InCubic", 0.125f},
                      EaseCase{Ease::OutCubic, "OutCubic", 0.875f}, EaseCase{Ease::InOutCubic, "InOutCubic", 0.5f},
                      EaseCase{Ease::InQuart, "InQuart", 0.0625f}, EaseCase{Ease::OutQuart, "OutQuart", 0.9375f},
                      EaseCase{Ease::InOutQuart, "InOutQuart", 0.5f}, EaseCase{Ease::InQuint, "InQuint", 0.03125f},
                      EaseCase{Ease::OutQuint, "OutQuint", 0.96875f}, EaseCase{Ease::InOutQuint, "InOutQuint", 0.5f},
                      EaseCase{Ease::InExpo, "InExpo", 0.03125f}, EaseCase{Ease::OutExpo, "OutExpo", 0.96875f},
                      EaseCase{Ease::InOutExpo, "InOutExpo", 0.5f}, EaseCase{Ease::InCirc, "InCirc", 0.1339746f},
                      EaseCase{Ease::OutCirc, "OutCirc", 0.8660254f}, EaseCase{Ease::InOutCirc, "InOutCirc", 0.5f},
                      EaseCase{Ease::InElastic, "InElastic", -0.015625f},
                      EaseCase{Ease::OutElastic, "OutElastic", 1.015625f},
                      EaseCase{Ease::InOutElastic, "InOutElastic", 0.5f}, EaseCase{Ease::InBack, "InBack", -0.0876975f},
                      EaseCase{Ease::OutBack, "OutBack", 1.0876975f}, EaseCase{Ease::InOutBack, "InOutBack", 0.5f},
                      EaseCase{Ease::InBounce, "InBounce", 0.234375f},
                      EaseCase{Ease::OutBounce, "OutBounce", 0.765625f},
                      EaseCase{Ease::InOutBounce, "InOutBounce", 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed parse must not write its output, so a caller can keep a default in the variable it
// passes.
TEST(EaseNames, UnknownNameIsRefusedAndLeavesTheValue) {
    Ease e = Ease::InBack;
    EXPECT_FALSE(ParseEase("Wobbly", e));
    EXPECT_EQ(e, Ease::InBack);
}

TEST(EaseCurves, OvershootersLeaveTheUnitRangeOthersStayInside) {
    // Walks the enum by number, so it relies on the values being contiguous from 0 with
    // InOutBounce last; a curve added after that one would not be sampled.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        // Starting from 0 and 1 means that only values outside the unit range can move these
        // bounds.
        float lo = 0, hi = 1;
        for (int k = 0; k <= 100; ++k) {
            float v = EvaluateEase(e, k / 100.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        std::string n = EaseName(e);
        bool overshoots = n.find("Back") != std::string::npos || n.find("Elastic") != std::string::npos;
        // The comparison works both ways: Back and Elastic curves must leave the range, and the
        // others must not. The 1e-4 margin keeps rounding at the ends from counting as overshoot.
        EXPECT_EQ(overshoots, lo < -1e-4f || hi > 1 + 1e-4f) << n;
    }
}

} // namespace
