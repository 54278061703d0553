// SplineCurve: segment evaluation for each curve kind, and the arc-length table over them.
#include "platform/spline/SplineCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Turns a list of points into a curve that can be asked for places and directions by distance
// travelled. Build fixes the segment count and walks the segments in small steps, recording the
// running chord length in table_, so it must run before any distance query. PointAt and TangentAt
// pass a distance through Locate, which reads that table to get a segment and its parameter, and
// Evaluate turns those into a position. ClosestDistance goes the other way. Too few points leave
// the table empty, and queries fall back to the first point, a default direction or 0.
void SplineCurve::Build(std::vector<Vector3> points, SplineType type, bool closed, int resolution) {
    points_ = std::move(points);
    type_ = type;
    const int n = static_cast<int>(points_.size());
    // A closed request with fewer than three points is built as an open curve.
    closed_ = closed && n > 2;
    switch (type_) {
    case SplineType::Bezier:
        // Open: 3k + 1 points; closed: 3k, the last segment returning to the first anchor.
        segments_ = n < 4 ? 0 : (closed_ ? n / 3 : (n - 1) / 3);
        break;
    default:
        segments_ = n < 2 ? 0 : (closed_ ? n : n - 1);
        break;
    }
    table_.clear();
    if (segments_ == 0) return;
    const int per = std::max(resolution, 2);
    // Each segment adds per samples and one more marks the start: 2 segments at 24 give 49. A
    // joint is stored once, as u = 1 of the earlier segment.
    table_.reserve(static_cast<size_t>(segments_) * static_cast<size_t>(per) + 1);
    table_.push_back({0, 0, 0});
    Vector3 prev = Evaluate(0, 0);
    float total = 0;
    for (int s = 0; s < segments_; ++s)
        for (int k = 1; k <= per; ++k) {
            float u = static_cast<float>(k) / per;
            Vector3 p = Evaluate(s, u);
            total += glm::length(p - prev);
            prev = p;
            table_.push_back({total, s, u});
        }
}

Vector3 SplineCurve::Point(int i) const {
    const int n = static_cast<int>(points_.size());
    // The second modulo brings negative indexes into range: with 5 points, -1 % 5 is -1, and (-1 +
    // 5) % 5 is 4.
    if (closed_) return points_[static_cast<size_t>(((i % n) + n) % n)];
    if (i < 0) return 2.0f * points_[0] - points_[1]; // mirrored, so the end leaves straight
    if (i >= n) return 2.0f * points_[static_cast<size_t>(n - 1)] - points_[static_cast<size_t>(n - 2)];
    return points_[static_cast<size_t>(i)];
}

Vector3 SplineCurve::Evaluate(int segment, float u) const {
    if (segments_ == 0) return points_.empty() ? Vector3(0) : points_[0];
    segment = std::clamp(segment, 0, segments_ - 1);
    u = std::clamp(u, 0.0f, 1.0f);
    switch (type_) {
    case SplineType::Linear: {
        Vector3 a = Point(segment), b = Point(segment + 1);
        return a + (b - a) * u;
    }
    case SplineType::Bezier: {
        const int i = segment * 3;
        Vector3 p0 = Point(i), p1 = Point(i + 1), p2 = Point(i + 2), p3 = Point(i + 3);
        float v = 1 - u;
        return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
    }
    case SplineType::CatmullRom: {
        // Barry and Goldman's pyramid with centripetal knots (alpha 0.5).
        Vector3 p0 = Point(segment - 1), p1 = Point(segment), p2 = Point(segment + 1), p3 = Point(segment + 2);
        auto knot = [](const Vector3& a, const Vector3& b) {
            return std::max(std::sqrt(glm::length(b - a)), 1e-4f); // repeated points must not divide by 0
        };
        // Knot gaps are square roots of chord lengths, so chords of 4 and 9 give gaps of 2 and 3.
        // Since t runs only from t1 to t2, u = 0 lands on p1 and u = 1 on p2.
        float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
        float t = t1 + (t2 - t1) * u;
        Vector3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
        Vector3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
        Vector3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
        Vector3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
        Vector3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
        return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
    }
    }
    return Point(segment);
}

void SplineCurve::Locate(float distance, int& segment, float& u) const {
    distance = std::clamp(distance, 0.0f, length());
    // Finds the first sample at or past the distance. With two straight segments of length 10 and
    // 2 samples each, the table distances are 0, 5, 10, 15 and 20; 12.5 falls between 10 and 15,
    // loU becomes 0 and u comes out as 0.25 on segment 1.
    auto it = std::lower_bound(table_.begin(), table_.end(), distance,
                               [](const Sample& s, float d) { return s.distance < d; });
    if (it == table_.begin()) {
        segment = 0;
        u = 0;
        return;
    }
    if (it == table_.end()) --it;
    const Sample& hi = *it;
    const Sample& lo = *(it - 1);
    float loU = lo.segment == hi.segment ? lo.u : 0.0f; // the previous sample ended the last segment
    float span = hi.distance - lo.distance;
    float f = span > 1e-9f ? (distance - lo.distance) / span : 0.0f;
    segment = hi.segment;
    u = loU + (hi.u - loU) * f;
}

Vector3 SplineCurve::PointAt(float distance) const {
    if (empty()) return points_.empty() ? Vector3(0) : points_[0];
    int s = 0;
    float u = 0;
    Locate(distance, s, u);
    return Evaluate(s, u);
}

Vector3 SplineCurve::TangentAt(float distance) const {
    if (empty()) return math::kForward;
    int s = 0;
    float u = 0;
    Locate(distance, s, u);
    constexpr float h = 1e-3f;
    // At a segment's ends the clamp makes this a one-sided difference.
    float a = std::max(0.0f, u - h), b = std::min(1.0f, u + h);
    Vector3 d = Evaluate(s, b) - Evaluate(s, a);
    if (glm::length(d) < 1e-9f) { // a stalled parameter (repeated point): look along the chord
        d = PointAt(std::min(length(), distance + 0.01f)) - PointAt(std::max(0.0f, distance - 0.01f));
        if (glm::length(d) < 1e-9f) return math::kForward;
    }
    return glm::normalize(d);
}

float SplineCurve::ClosestDistance(const Vector3& p) const {
    if (empty()) return 0;
    // Nearest table sample, then a golden-section refinement between its neighbours.
    size_t best = 0;
    float bestD = INFINITY;
    for (size_t i = 0; i < table_.size(); ++i) {
        Vector3 q = Evaluate(table_[i].segment, table_[i].u);
        float d = glm::length(q - p);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    // The nearest sample's neighbours bracket the minimum; at either end of the table only the
    // inner side is left.
    float lo = table_[best > 0 ? best - 1 : 0].distance;
    float hi = table_[std::min(best + 1, table_.size() - 1)].distance;
    auto cost = [&](float d) { return glm::length(PointAt(d) - p); };
    constexpr float g = 0.61803398875f;
    float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    for (int i = 0; i < 40 && hi - lo > 1e-5f; ++i) {
        // Each pass keeps 0.618 of the bracket and reuses one probe point, which works because g *
        // g equals 1 - g. A bracket 1 unit wide drops below 1e-5 after 24 passes.
        if (cost(x1) < cost(x2)) {
            hi = x2;
            x2 = x1;
            x1 = hi - g * (hi - lo);
        } else {
            lo = x1;
            x1 = x2;
            x2 = lo + g * (hi - lo);
        }
    }
    return (lo + hi) / 2;
}

} // namespace engine
