// Device set-up components: keep the screen awake, and pick drawing quality by the device's memory.
#pragma once
#include "platform/core/Component.h"

namespace Keldrin::Tools {

class NeverSleep : public engine::Behaviour {
    SPOKES_COMPONENT(NeverSleep)
public:
    void Awake() override;
};

class AutoQualitySetting : public engine::Behaviour {
    SPOKES_COMPONENT(AutoQualitySetting)
public:
    void Start() override;
    // Texture level for a device of that much memory: 2 quarter size, 1 half, 0 full.
    static int TextureLimitFor(int memoryMB);
    static void Apply(int memoryMB, int graphicsMB);
};

} // namespace Keldrin::Tools
