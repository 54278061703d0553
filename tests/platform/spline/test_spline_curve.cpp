// SplineCurve: lengths of known shapes, arc-length spacing, ends, closest points and bad inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/spline/SplineCurve.h"

using namespace engine;

namespace {

// One row of the length table. `closed` decides whether the last point joins back to the first,
// and `tolerance` applies to the length alone, since the end points are checked against a fixed
// 1e-4.
struct LengthCase {
    const char* name;
    SplineType type;
    std::vector<Vector3> points;
    bool closed;
    float length, tolerance;
};

class KnownLengths : public ::testing::TestWithParam<LengthCase> {};

// The last-point check is skipped for closed rows because the end of their length lies back at the
// first point, not at the last one listed.
TEST_P(KnownLengths, MeasureAsExpectedAndPassThroughTheEnds) {
    const auto& c = GetParam();
    SplineCurve curve;
    curve.Build(c.points, c.type, c.closed, 64);
    EXPECT_NEAR(curve.length(), c.length, c.tolerance);
    EXPECT_NEAR(glm::length(curve.PointAt(0) - c.points.front()), 0, 1e-4);
    if (!c.closed) {
        EXPECT_NEAR(glm::length(curve.PointAt(curve.length()) - c.points.back()), 0, 1e-4);
    }
}

// A quarter circle of radius 10 as one Bezier segment (handles at 0.5523 of the radius).
constexpr float kK = 0.5522847f * 10;

// Expected lengths worked by hand: the polyline is 10 + 10, and the square's three listed sides
// give 15 with the closing side adding 5. The Catmull-Rom points are unevenly spaced on one line
// (3, 1 and 8), so any overshoot that doubled back would push the length above 12. The quarter
// circle is 10 * pi / 2 = 15.708; a Bezier only approximates a circle, hence the wider tolerance.
INSTANTIATE_TEST_SUITE_P(
    Table, KnownLengths,
    ::testing::Values(
        LengthCase{"Polyline", SplineType::Linear, {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, false, 20, 1e-4f},
        LengthCase{"ClosedSquare", SplineType::Linear, {{0, 0, 0}, {0, 0, 5}, {5, 0, 5}, {5, 0, 0}}, true, 20, 1e-4f},
        LengthCase{"StraightCatmullRom",
                   SplineType::CatmullRom,
                   {{0, 0, 0}, {0, 0, 3}, {0, 0, 4}, {0, 0, 12}},
                   false,
                   12,
                   1e-3f},
        LengthCase{"QuarterCircleBezier",
                   SplineType::Bezier,
                   {{10, 0, 0}, {10, 0, kK}, {kK, 0, 10}, {0, 0, 10}},
                   false,
                   15.7080f,
                   0.01f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplineCurve, CatmullRomPassesThroughEveryPointAtEvenArcSpacing) {
    std::vector<Vector3> pts{{0, 0, 0}, {5, 0, 10}, {0, 2, 20}, {-8, 0, 25}, {0, 0, 40}};
    SplineCurve curve;
    curve.Build(pts, SplineType::CatmullRom, false, 48);
    for (size_t i = 0; i < pts.size(); ++i) {
        // Five points make four segments, 0 to 3. The last point starts no segment, so it is read
        // as segment 3 at t = 1; the others are read at t = 0 of their own segment.
        Vector3 at = curve.Evaluate(static_cast<int>(std::min(i, pts.size() - 2)), i == pts.size() - 1 ? 1.0f : 0.0f);
        EXPECT_NEAR(glm::length(at - pts[i]), 0, 1e-4) << i;
    }
    // Equal distance steps cover equal stretches of curve.
    const int n = 200;
    // A chord is never longer than the arc it spans, so the 2% allowance covers the bend inside a
    // step as well as the error in measuring arc length.
    float step = curve.length() / n;
    for (int i = 0; i < n; ++i) {
        float chord = glm::length(curve.PointAt((i + 1) * step) - curve.PointAt(i * step));
        EXPECT_NEAR(chord, step, step * 0.02f) << i;
    }
}

TEST(SplineCurve, TangentFollowsTravelAndClosestDistanceFindsTheNearestPlace) {
    SplineCurve curve;
    curve.Build({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, SplineType::Linear, false);
    EXPECT_NEAR(glm::dot(curve.TangentAt(5), Vector3(0, 0, 1)), 1, 1e-5);
    EXPECT_NEAR(glm::dot(curve.TangentAt(15), Vector3(1, 0, 0)), 1, 1e-5);
    // The result is a distance along the curve, not the gap to it: the nearest place to (2, 5, 4)
    // is (0, 0, 4), which lies 4 along the first leg.
    EXPECT_NEAR(curve.ClosestDistance({2, 5, 4}), 4, 1e-3);
    // Nearest is (6, 0, 10) on the second leg: 10 for the first leg plus 6.
    EXPECT_NEAR(curve.ClosestDistance({6, 0, 13}), 16, 1e-3);
    EXPECT_NEAR(curve.ClosestDistance({-5, 0, -5}), 0, 1e-3);
    // Out-of-range distances clamp to the ends.
    EXPECT_EQ(curve.PointAt(-3), Vector3(0, 0, 0));
    EXPECT_EQ(curve.PointAt(99), Vector3(10, 0, 10));
}

// One curve object is rebuilt throughout, so each Build must also replace all that the previous
// one left.
TEST(SplineCurve, TooFewOrRepeatedPointsStayHarmless) {
    SplineCurve curve;
    curve.Build({}, SplineType::CatmullRom, false);
    EXPECT_TRUE(curve.empty());
    EXPECT_EQ(curve.PointAt(1), Vector3(0));
    curve.Build({{1, 2, 3}}, SplineType::CatmullRom, false);
    EXPECT_EQ(curve.PointAt(1), Vector3(1, 2, 3));
    // The repeated point makes a stretch of zero length, where dividing by that length would give
    // NaN; the finite checks below guard position and tangent against it.
    curve.Build({{0, 0, 0}, {0, 0, 0}, {0, 0, 5}}, SplineType::CatmullRom, false);
    EXPECT_NEAR(curve.length(), 5, 1e-3);
    EXPECT_TRUE(std::isfinite(curve.PointAt(2.5f).z));
    EXPECT_TRUE(std::isfinite(curve.TangentAt(0).z));
    // A cubic segment takes four points, as in the quarter circle above, so two points leave the
    // curve empty.
    curve.Build({{0, 0, 0}, {1, 0, 0}}, SplineType::Bezier, false); // not a whole segment
    EXPECT_TRUE(curve.empty());
}

} // namespace
