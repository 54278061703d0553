// Random: xoshiro256** behind a mutex, mapped to ranges from raw bits so a seed replays anywhere.
#include "platform/core/Random.h"

#include <cmath>
#include <mutex>

namespace engine {
namespace {

struct Xoshiro256 {
    uint64_t s[4];
};

constexpr uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// SplitMix64 expands any seed (0 included) into a non-zero xoshiro state.
constexpr Xoshiro256 Seeded(uint64_t seed) {
    Xoshiro256 g{};
    for (uint64_t& word : g.s)
        word = SplitMix64(seed);
    return g;
}

uint64_t Next(Xoshiro256& g) {
    uint64_t* s = g.s;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

// constinit: usable from other files' static initialisers.
constinit std::mutex gMutex;
constinit Xoshiro256 gGen = Seeded(0);

uint64_t NextBits() {
    std::lock_guard lock(gMutex);
    return Next(gGen);
}

// Unbiased draw in [0, span) by rejecting the short tail of the 64-bit range.
uint64_t Below(uint64_t span) {
    const uint64_t threshold = (0 - span) % span;
    for (;;) {
        const uint64_t r = NextBits();
        if (r >= threshold) return r % span;
    }
}

} // namespace

void Random::InitState(uint64_t seed) {
    std::lock_guard lock(gMutex);
    gGen = Seeded(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(Below(span)));
}

float Random::Range(float minInclusive, float maxInclusive) {
    // std::lerp hits both ends exactly and stays between them.
    return std::lerp(minInclusive, maxInclusive, Value());
}

float Random::Value() {
    // 24 bits fill a float mantissa; dividing by 2^24-1 reaches 1 exactly.
    constexpr float kMax = 16777215.0f;
    return static_cast<float>(NextBits() >> 40) / kMax;
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

} // namespace engine
