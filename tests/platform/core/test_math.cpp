// The shared math helpers: clamping, the zero-length and degenerate-angle cut-offs, layer masks.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "platform/core/Math.h"

namespace {

using namespace engine;
using namespace engine::math;

// The value is computed by a function and not stored, so it runs inside the loop under its own
// trace label.
struct Case {
    const char* what;
    std::function<float()> got;
    float want;
};

TEST(Math, HelpersKeepTheirSemantics) {
    // Two rotations 90 degrees apart about the up axis; halfway between them is 45 degrees from
    // either.
    const Quaternion a = Identity(), b = AngleAxis(90, kUp);
    // Clamped and unclamped versions share inputs to show the difference: Lerp(2, 6, 3) stops at
    // 6, while LerpUnclamped(2, 6, 1.5) gives 2 + 4 * 1.5 = 8. For AngleBetween the product of the
    // lengths decides: 1e-7 * 1e-7 is 1e-14, above the cut-off, but 1e-8 * 1e-8 is 1e-16, below
    // it, and gives 0. INT_MIN has only bit 31 set, so it is the mask for layer 31 alone. Layer 33
    // taken modulo 32 would be 1 and wrongly match 0b10.
    const Case cases[] = {
        {"Clamp01 below", [] { return Clamp01(-0.5f); }, 0},
        {"Clamp01 above", [] { return Clamp01(1.5f); }, 1},
        {"Clamp01 inside", [] { return Clamp01(0.25f); }, 0.25f},
        {"Lerp inside", [] { return Lerp(2, 6, 0.25f); }, 3},
        {"Lerp clamps t above 1", [] { return Lerp(2, 6, 3); }, 6},
        {"Lerp clamps t below 0", [] { return Lerp(2, 6, -1); }, 2},
        {"vector Lerp clamps t", [] { return Lerp(Vector3(0), Vector3(0, 4, 0), 2).y; }, 4},
        {"LerpUnclamped past the end", [] { return LerpUnclamped(2, 6, 1.5f); }, 8},
        {"LerpUnclamped before the start", [] { return LerpUnclamped(2, 6, -1); }, -2},
        {"vector LerpUnclamped past the end", [] { return LerpUnclamped(Vector3(0), Vector3(0, 4, 0), 2).y; }, 8},
        {"Slerp halfway", [&] { return Angle(Slerp(a, b, 0.5f), a); }, 45},
        {"Slerp clamps t above 1", [&] { return Angle(Slerp(a, b, 2), b); }, 0},
        {"Slerp clamps t below 0", [&] { return Angle(Slerp(a, b, -1), a); }, 0},
        {"Normalize gives unit length", [] { return glm::length(Normalize(Vector3(3, 0, 4))); }, 1},
        {"Normalize keeps a vector just over 1e-5", [] { return glm::length(Normalize(Vector3(0, 1.2e-5f, 0))); }, 1},
        {"Normalize zeroes one under 1e-5", [] { return glm::length(Normalize(Vector3(0, 0.8e-5f, 0))); }, 0},
        {"AngleBetween is in degrees", [] { return AngleBetween(kRight, kUp); }, 90},
        {"AngleBetween opposite", [] { return AngleBetween(kRight, -2.0f * kRight); }, 180},
        // The cosine of these parallel vectors rounds to 1.0000002: unclamped, acos gives NaN.
        {"AngleBetween clamps the cosine",
         [] { return AngleBetween(Vector3(1.6f, 0.7f, 0.3f), Vector3(4.8f, 2.1f, 0.9f)); }, 0},
        {"AngleBetween of small vectors over 1e-15",
         [] { return AngleBetween(Vector3(1e-7f, 0, 0), Vector3(0, 1e-7f, 0)); }, 90},
        {"AngleBetween is 0 when |a||b| < 1e-15",
         [] { return AngleBetween(Vector3(1e-8f, 0, 0), Vector3(0, 1e-8f, 0)); }, 0},
        {"AngleBetween with a zero vector", [] { return AngleBetween(Vector3(0), kUp); }, 0},
        {"AngleBetweenRadians", [] { return AngleBetweenRadians(kRight, kForward); }, kPi / 2},
        {"InMask layer 0", [] { return float(InMask(0b1, 0)); }, 1},
        {"InMask unset bit", [] { return float(InMask(0b101, 1)); }, 0},
        {"InMask layer 31", [] { return float(InMask(INT_MIN, 31)); }, 1},
        {"InMask layer 32 is in no mask", [] { return float(InMask(-1, 32)); }, 0},
        {"InMask layer 33 is not taken modulo 32", [] { return float(InMask(0b10, 33)); }, 0},
        {"InMask negative layer", [] { return float(InMask(-1, -1)); }, 0},
    };
    for (const Case& c : cases) {
        // Adds the row's label to a failure message, which would otherwise point at the same line
        // for every row.
        SCOPED_TRACE(c.what);
        const float got = c.got();
        // Names a NaN as such and ends the test there, instead of leaving it to show up as a
        // failed comparison.
        ASSERT_FALSE(std::isnan(got));
        EXPECT_NEAR(got, c.want, 1e-3f);
    }
}

} // namespace
