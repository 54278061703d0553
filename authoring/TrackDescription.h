// TrackDescription: the compact track format the authoring tool reads (segments, hazards, finish run-out).
#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace author {

// One piece of track. Lengths are horizontal units along the centre-line.
struct Segment {
    enum class Type { Straight, Slope, Ramp, Gap, Left, Right, Finish };
    Type type = Type::Straight;
    float length = 20;
    float grade = 0;  // slope: rise over run (negative goes downhill)
    float height = 0; // ramp: how far its lip rises above the road
    float drop = 0;   // gap: the road after it is this much lower
    float angle = 0;  // left / right: degrees turned over the length
    float width = 0;  // 0: the track's width
    bool walls = false;
    int obstacles = 0; // rows of obstacles, each leaving a lane free; at most one per 30 units
    bool rough = false;
    float speedTrigger = 0; // > 0: a speed trigger at the start, giving that follow speed
    // Finish only: a lead-in, a launch ramp with the line at its lip, and the landing run-out with its zones
    // (without a ramp the line stands at the lead-in's start).
    float runIn = 14;
    float rampLength = 8, rampHeight = 1.6f;
    float gapLength = 4;
    int zones = 10; // multiplier blocks x1 .. xN
    float zoneLength = 5;
};

struct TrackDescription {
    std::string name; // the scene's name ("Level1")
    int seed = 1;     // scenery and obstacle placement; --seed overrides
    float width = 10; // road width
    engine::Vector3 start{0, 60, 0};
    std::string theme = "day"; // "day", "afternoon", "dusk": sky, fog and light
    int riders = 0;            // computer riders on the road (0: none)
    bool boss = false;         // a boss rides the level too
    bool bonusGate = false;    // a gate on the road offers the bonus level (normal levels)
    std::vector<Segment> segments;
};

// Reads a description file; false with a message naming the file and the segment.
bool ReadTrackDescription(const std::string& path, TrackDescription& out, std::string& error);
bool ParseTrackDescription(const std::string& text, const std::string& label, TrackDescription& out,
                           std::string& error);

} // namespace author
