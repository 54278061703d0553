// Random: the shared uniform generator, seeded by --seed so headless runs repeat.
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed);
    // [minInclusive, maxExclusive); returns min when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max] inclusive on both ends.
    static float Range(float minInclusive, float maxInclusive);
    // [0, 1] inclusive.
    static float Value();
    static glm::vec3 InsideUnitSphere();
};

} // namespace engine
