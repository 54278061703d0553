// TrackLayout: turns a description into the centre-line, road pieces and hazard places (plain geometry).
#pragma once
#include <vector>

#include "TrackDescription.h"

namespace author {

struct TrackSample {
    engine::Vector3 c{0, 0, 0}; // road surface at the centre
    float yaw = 0;              // heading, degrees; 0 is +z, positive turns right
    float width = 10;
    float s = 0; // distance along the centre-line
    engine::Vector3 forward() const;
    engine::Vector3 right() const;
    engine::Quaternion rotation() const;
};

struct TrackPiece {
    enum class Kind { Ground, Ramp };
    Kind kind = Kind::Ground;
    std::vector<TrackSample> samples; // along the piece; a ramp has its foot and its lip
};

struct Span {
    float s0 = 0, s1 = 0;
};

struct ObstaclePlace {
    float s = 0;
    float lateral = 0; // from the centre, along the road's right
    int kind = 0;      // 0 barrel, 1 crate, 2 rock
};

struct SpeedTriggerPlace {
    float s = 0;
    float speed = 10;
};

struct ZonePlace {
    Span span;
    int multiplier = 1;
};

struct TrackLayout {
    std::vector<TrackPiece> pieces;
    std::vector<TrackSample> line; // the whole centre-line, gaps included, by distance
    std::vector<Span> walls, rough, gaps;
    std::vector<ObstaclePlace> obstacles;
    std::vector<SpeedTriggerPlace> speedTriggers;
    std::vector<ZonePlace> zones;
    float finishS = 0; // where the finish line stands
    float length = 0;

    // The centre-line at distance s (clamped to the ends).
    TrackSample At(float s) const;
    // True when s lies over ground or a ramp (not over a gap).
    bool OnRoad(float s) const;
    float minY() const;
    float maxY() const;
};

// A small deterministic generator, the same on every machine.
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t Next();
    float Value(); // [0, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
    int Below(int n) { return static_cast<int>(Value() * static_cast<float>(n)); }

private:
    uint32_t state_;
};

TrackLayout LayOut(const TrackDescription& d, uint32_t seed);

// Rounds to 1/1000 so saved coordinates stay short and exact.
float Round3(float v);
engine::Vector3 Round3(const engine::Vector3& v);

} // namespace author
