// The physics bench's level in Bullet alone, for the ratio of the engine's layer to Bullet's own cost.
#pragma once

namespace benchphysics {

struct Level {
    int pieces = 200, walls = 200, riders = 60;
    int nx = 2, nz = 4; // quads per 4 m track piece
    float slope = 0.1f; // drop per metre
    float TrackY(float z) const { return -slope * z; }
};

struct Figures {
    int objects = 0, pairs = 0, hits = 0;
    double buildMs = 0, mean = 0, median = 0, p95 = 0, max = 0;
};

// Times `frames` frames of one 0.02 s step each, after the same settling frames as the engine run.
Figures RunBulletAlone(const Level& level, int frames);

} // namespace benchphysics
