// Tool library vector and angle helpers: normalisation, clamping, rotation and direction angles.
#include <gtest/gtest.h>

#include <limits>

#include "tools/VectorExtensions.h"

using engine::Vector2;
using engine::Vector3;
using Keldrin::Tools::VectorExtensions;

namespace {

// Checks the vector and angle helpers as pure functions: each test passes in values and compares
// the result, with no world or shared state. Results that go through trigonometry or angle
// arithmetic are compared within a tolerance, plain component edits exactly. The tables
// concentrate on the borders, where an angle sits right at a half or whole turn or is not finite.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(VectorExtensions, NormalizeAngleCorrectsEachComponentOnce) {
    // At most one whole turn is added or taken away, so 540 becomes 180 but 720 only gets to 360.
    // Exactly 180 and -180 are in range and stay as they are.
    struct Case {
        float in, out;
    } cases[] = {{540, 180}, {190, -170}, {-190, 170}, {180, 180}, {-180, -180}, {-540, -180}, {45, 45}, {720, 360}};
    for (auto c : cases) {
        Vector3 n = VectorExtensions::NormalizeAngle({c.in, 0, c.in});
        EXPECT_FLOAT_EQ(n.x, c.out) << c.in;
        EXPECT_FLOAT_EQ(n.z, c.out) << c.in;
    }
}

TEST(VectorExtensions, ClampAngleReducesByWholeTurnsThenClamps) {
    // 725 loses two turns and gives 5. An angle that comes down to exactly 360 is not reduced
    // further, so 720 ends at 360, while 360.5 becomes 0.5. The infinities end at the matching
    // limit, and NaN yields the minimum.
    struct Case {
        float angle, min, max, out;
    } cases[] = {
        {725, 0, 90, 5},
        {720, -400, 400, 360},
        {-725, -90, 0, -5},
        {360.5f, 0, 90, 0.5f},
        {100, 0, 90, 90},
        {-30, 0, 90, 0},
        {1e30f, 0, 90, 0},
        {std::numeric_limits<float>::infinity(), 0, 90, 90},
        {-std::numeric_limits<float>::infinity(), 0, 90, 0},
        {std::numeric_limits<float>::quiet_NaN(), 10, 90, 10},
    };
    for (auto c : cases)
        EXPECT_NEAR(VectorExtensions::ClampAngle(c.angle, c.min, c.max), c.out, 1e-3f) << c.angle;
}

TEST(VectorExtensions, AngleFromOtherEulerAndDirection) {
    // 10 - 350 is -340, which is corrected by one turn to 20, the short way round.
    ExpectNear(VectorExtensions::AngleFormOtherEuler({0, 350, 0}, {0, 10, 0}), {0, 20, 0});
    // Turning from +z to +x is +90 about y, and swapping the two directions flips the sign.
    ExpectNear(VectorExtensions::AngleFormOtherDirection({0, 0, 1}, {1, 0, 0}), {0, 90, 0});
    ExpectNear(VectorExtensions::AngleFormOtherDirection({1, 0, 0}, {0, 0, 1}), {0, -90, 0});
    // A (nearly) zero direction has no angle.
    ExpectNear(VectorExtensions::AngleFormOtherDirection({0, 0, 1e-6f}, {1, 0, 0}), {0, 0, 0});
    ExpectNear(VectorExtensions::AngleFormOtherDirection({0, 0, 1}, {0, 0, 1}, {0, 1, 0}), {0, 0, 0});
}

TEST(VectorExtensions, RotateIsCounterClockwiseInDegrees) {
    Vector2 r = VectorExtensions::Rotate({1, 0}, 90);
    EXPECT_NEAR(r.x, 0, 1e-5f);
    EXPECT_NEAR(r.y, 1, 1e-5f);
    // A negative angle turns clockwise, from +y to +x, and the length of 2 is kept.
    r = VectorExtensions::Rotate({0, 2}, -90);
    EXPECT_NEAR(r.x, 2, 1e-5f);
    EXPECT_NEAR(r.y, 0, 1e-5f);
}

TEST(VectorExtensions, ComponentEditsReturnNewVectors) {
    const Vector3 v{1, 2, 3};
    EXPECT_EQ(VectorExtensions::WithY(v, 9), Vector3(1, 9, 3));
    EXPECT_EQ(VectorExtensions::ReplaceZOnly(v, 9), VectorExtensions::WithZ(v, 9));
    EXPECT_EQ(VectorExtensions::PlusX(v, 1), Vector3(2, 2, 3));
    EXPECT_EQ(VectorExtensions::TimesZ(v, 2), Vector3(1, 2, 6));
    EXPECT_EQ(VectorExtensions::To2(v), Vector2(1, 2));
    // Here the result equals the second vector minus the first: 4 - 1, 4 - 2 and 4 - 3.
    EXPECT_EQ(VectorExtensions::Difference(v, Vector3(4, 4, 4)), Vector3(3, 2, 1));
    EXPECT_EQ(VectorExtensions::ToStringColor(true), "<color=green>YES</color>");
    EXPECT_EQ(VectorExtensions::ToStringColor(false), "<color=red>NO</color>");
}

} // namespace
