// TrackLayout: walks the segments, integrating heading and height, and places the hazards along the way.
#include "TrackLayout.h"

#include <algorithm>
#include <cmath>

namespace author {

using engine::Vector3;

namespace {
// Turns a list of track segments into sampled geometry. LayOut drives one Walker through the
// segments in order; its position, heading, grade and distance carry over, so a change to an early
// segment moves what follows. Roads, ramps and gaps extend the centre-line, and roads and ramps
// also become pieces. Distance counts horizontal travel only, so climbing adds nothing to it. The
// query methods then look up the finished line and gaps by that distance. Obstacle placement draws
// from one seeded generator, so the same description and seed give the same track.
constexpr float kStep = 2.5f; // sample spacing along the road
constexpr float kBlend = 8;   // grade changes ease in over this distance
constexpr float kRowGap = 30; // obstacle rows
constexpr float kDegToRad = 0.017453292519943295f;
} // namespace

// Uses the heading alone: yaw 0 gives +z and yaw 90 gives +x, and the vector stays level even on a
// slope.
Vector3 TrackSample::forward() const { return {std::sin(yaw * kDegToRad), 0, std::cos(yaw * kDegToRad)}; }
Vector3 TrackSample::right() const { return {std::cos(yaw * kDegToRad), 0, -std::sin(yaw * kDegToRad)}; }
engine::Quaternion TrackSample::rotation() const { return engine::math::Euler(0, yaw, 0); }

uint32_t Rng::Next() {
    // xorshift32
    uint32_t x = state_ ? state_ : 1u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state_ = x;
    return x;
}

// Keeps the top 24 bits, which a float holds exactly; the largest result is 16777215/16777216, so
// 1 is not reached.
float Rng::Value() { return static_cast<float>(Next() >> 8) / 16777216.0f; }

float Round3(float v) {
    // 1.23456 becomes 1235 and then 1.235; -0.0004 rounds to negative zero, which the next line
    // turns into plain 0.
    float r = std::round(v * 1000.0f) / 1000.0f;
    return r == 0 ? 0.0f : r; // no "-0.0" in files
}
Vector3 Round3(const Vector3& v) { return {Round3(v.x), Round3(v.y), Round3(v.z)}; }

// An empty line gives a default sample, and a distance beyond an end gives that end's sample with
// its own s. Between samples yaw is blended without wrapping, which works because the walker lets
// it run past 360.
TrackSample TrackLayout::At(float s) const {
    if (line.empty()) return {};
    if (s <= line.front().s) return line.front();
    if (s >= line.back().s) return line.back();
    // Finds the first sample at or beyond s. The front check above guarantees a sample before it,
    // and where two samples share a distance, as after a gap, the earlier one is the one found.
    auto it = std::lower_bound(line.begin(), line.end(), s, [](const TrackSample& a, float v) { return a.s < v; });
    const TrackSample& b = *it;
    const TrackSample& a = *(it - 1);
    float t = (s - a.s) / std::max(b.s - a.s, 1e-6f);
    TrackSample out;
    out.c = a.c + (b.c - a.c) * t;
    out.yaw = a.yaw + (b.yaw - a.yaw) * t;
    out.width = a.width + (b.width - a.width) * t;
    out.s = s;
    return out;
}

// The comparisons are strict, so a ramp's lip and the landing edge count as road. Only gaps are
// tested; a distance outside the track also gives true.
bool TrackLayout::OnRoad(float s) const {
    for (const Span& g : gaps)
        if (s > g.s0 && s < g.s1) return false;
    return true;
}

float TrackLayout::minY() const {
    float y = line.empty() ? 0 : line.front().c.y;
    for (auto& p : line)
        y = std::min(y, p.c.y);
    return y;
}
float TrackLayout::maxY() const {
    float y = line.empty() ? 0 : line.front().c.y;
    for (auto& p : line)
        y = std::max(y, p.c.y);
    return y;
}

namespace {

// The moving state of the layout. The ground run is kept as an index, not a pointer, because
// adding pieces can reallocate the vector; -1 means the next road must open a new run.
struct Walker {
    const TrackDescription& d;
    TrackLayout& out;
    Rng& rng;
    Vector3 pos;
    float yaw = 0, s = 0, grade = 0;
    int ground = -1; // index of the ground run being extended

    TrackSample Here(float width) const {
        TrackSample t;
        t.c = pos;
        t.yaw = yaw;
        t.width = width;
        t.s = s;
        return t;
    }
    void Emit(float width, bool toGround) {
        TrackSample t = Here(width);
        out.line.push_back(t);
        if (toGround) out.pieces[static_cast<size_t>(ground)].samples.push_back(t);
    }
    void StartGround(float width) {
        out.pieces.push_back({TrackPiece::Kind::Ground, {}});
        ground = static_cast<int>(out.pieces.size()) - 1;
        Emit(width, true);
    }
    // Road that follows grade and turn rate; blends the grade from the previous one.
    void Road(float length, float targetGrade, float turn, float width) {
        // Consecutive road segments extend one piece and share their joining sample. A new piece
        // starts only at the beginning or after a ramp or gap.
        if (ground < 0) StartGround(width);
        // Rounds the count up so that whole steps fill the length exactly: 14 units give 6 steps
        // of about 2.33.
        int steps = std::max(1, static_cast<int>(std::ceil(length / kStep)));
        float step = length / static_cast<float>(steps);
        float startGrade = grade, travelled = 0;
        for (int i = 0; i < steps; ++i) {
            travelled += step;
            // The blend takes at most half the segment. Over 20 units it lasts 8, so the first 2.5
            // units bring 0.3125 of the change; over 10 units it lasts 5.
            float k = std::min(1.0f, travelled / std::min(kBlend, length * 0.5f));
            float g = startGrade + (targetGrade - startGrade) * k;
            // Stepping along the heading at the middle of the step keeps a curve's samples closer
            // to the true arc than the starting heading would.
            float yawMid = yaw + turn * step * 0.5f;
            pos += Vector3(std::sin(yawMid * kDegToRad), 0, std::cos(yawMid * kDegToRad)) * step;
            pos.y += g * step;
            yaw += turn * step;
            s += step;
            grade = g;
            Emit(width, true);
        }
        grade = targetGrade;
    }
    void Ramp(float length, float height, float width) {
        ground = -1;
        // The foot goes into the piece but not into the centre-line, where a preceding road has
        // already put that point.
        TrackPiece ramp{TrackPiece::Kind::Ramp, {Here(width)}};
        Vector3 f(std::sin(yaw * kDegToRad), 0, std::cos(yaw * kDegToRad));
        pos += f * length;
        s += length;
        TrackSample lip = Here(width);
        // Only the sample is raised; pos stays at road height, so a gap's drop counts from the
        // road. From y 60, a 1.6 ramp has its lip at 61.6, and a gap with drop 2 lands at 58.
        lip.c.y += height;
        ramp.samples.push_back(lip);
        out.line.push_back(lip);
        out.pieces.push_back(ramp);
        grade = 0;
    }
    void Gap(float length, float drop, float width) {
        ground = -1;
        Vector3 f(std::sin(yaw * kDegToRad), 0, std::cos(yaw * kDegToRad));
        float s0 = s;
        pos += f * length;
        pos.y -= drop;
        s += length;
        out.gaps.push_back({s0, s});
        grade = 0;
        out.line.push_back(Here(width)); // the landing edge; the chain runs straight across
    }
    void Obstacles(const Segment& seg, float s0, float width) {
        float first = s0 + std::min(12.0f, seg.length * 0.3f), last = s0 + seg.length - 6;
        // Segments of up to about 8.5 units have no room between the two margins and get no rows.
        if (seg.obstacles <= 0 || last <= first) return;
        // Rows stand at least kRowGap apart: a rider needs that long to change lanes at full speed.
        int rows = std::min(seg.obstacles, 1 + static_cast<int>((last - first) / kRowGap));
        float spacing = (last - first) / static_cast<float>(rows);
        float lane = width / 3;
        for (int i = 0; i < rows; ++i) {
            float at = first + spacing * (static_cast<float>(i) + rng.Range(0.2f, 0.8f));
            int free = rng.Below(3); // the lane left open
            // The random draw happens only on roads at least 9 wide, so a width change can shift
            // the later draws and with them the later obstacles.
            int count = width >= 9 && rng.Value() < 0.4f ? 2 : 1;
            int placed = 0;
            for (int l = 0; l < 3 && placed < count; ++l) {
                // Starting one past the free lane, two obstacles take both other lanes; a single
                // one takes either, by the extra 0 or 1. With lane 1 free, it stands in lane 2 or
                // 0.
                int laneIndex = (free + 1 + l + (count == 1 ? rng.Below(2) : 0)) % 3;
                if (laneIndex == free) continue;
                out.obstacles.push_back({at, (static_cast<float>(laneIndex) - 1) * lane, rng.Below(3)});
                ++placed;
            }
        }
    }
};

} // namespace

TrackLayout LayOut(const TrackDescription& d, uint32_t seed) {
    TrackLayout out;
    Rng rng(seed);
    Walker w{d, out, rng, d.start};
    for (const Segment& seg : d.segments) {
        float width = seg.width > 0 ? seg.width : d.width;
        float s0 = w.s;
        switch (seg.type) {
        case Segment::Type::Straight:
            w.Road(seg.length, 0, 0, width);
            break;
        case Segment::Type::Slope:
            w.Road(seg.length, seg.grade, 0, width);
            break;
        case Segment::Type::Left:
            // Degrees per unit, negative for left: 90 degrees over 30 units is 3 per unit. The
            // length must not be zero.
            w.Road(seg.length, seg.grade, -seg.angle / seg.length, width);
            break;
        case Segment::Type::Right:
            w.Road(seg.length, seg.grade, seg.angle / seg.length, width);
            break;
        case Segment::Type::Ramp:
            w.Ramp(seg.length, seg.height, width);
            break;
        case Segment::Type::Gap:
            w.Gap(seg.length, seg.drop, width);
            break;
        case Segment::Type::Finish: {
            // Stands only when there is no launch ramp; otherwise the lip's distance replaces it
            // below.
            out.finishS = w.s;
            w.Road(seg.runIn, 0, 0, width);
            if (seg.rampLength > 0) {
                w.Ramp(seg.rampLength, seg.rampHeight, width);
                // The line stands at the lip: the bicycle crosses it flying and starts to stop where
                // it lands, among the zones (it stops about 13 units after touching down).
                out.finishS = w.s;
                w.Gap(seg.gapLength, 0, width);
            }
            float z0 = w.s;
            for (int k = 0; k < seg.zones; ++k)
                out.zones.push_back(
                    {{z0 + seg.zoneLength * static_cast<float>(k), z0 + seg.zoneLength * static_cast<float>(k + 1)},
                     k + 1});
            // One road carries the zones plus 30 units of run-out: ten zones of 5 make it 80 long.
            w.Road(seg.zoneLength * static_cast<float>(seg.zones) + 30, 0, 0, width);
            break;
        }
        }
        float s1 = w.s;
        if (seg.walls) out.walls.push_back({s0, s1});
        if (seg.rough) out.rough.push_back({s0, s1});
        if (seg.speedTrigger > 0) out.speedTriggers.push_back({s0 + 1, seg.speedTrigger});
        w.Obstacles(seg, s0, width);
    }
    out.length = w.s;
    return out;
}

} // namespace author
