// DeviceComponents: exactly 1500 MB falls between the bands and gets full-size textures.
#include "tools/DeviceComponents.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"

namespace Keldrin::Tools {

// Sets up the device through two separate components. One turns off the sleep timeout and keeps
// its object across scene loads; the other reads system and graphics memory at Start and sets the
// drawing quality from them.
void NeverSleep::Awake() {
    engine::Application::SetSleepTimeout(engine::Application::kSleepNever);
    engine::Scenes().DontDestroyOnLoad(gameObject());
}

int AutoQualitySetting::TextureLimitFor(int m) {
    // For example, 1499 gives 2, 2000 gives 1 and 2500 gives 0.
    if (m < 1500) return 2;
    if (m > 1500 && m < 2500) return 1;
    return 0;
}

void AutoQualitySetting::Apply(int m, int g) {
    // Both limits must be exceeded, so 3200 exactly does not qualify. Otherwise VSync and skin
    // weights keep their current values, while the texture limit is set in every case.
    if (m > 3200 && g > 900) {
        engine::QualitySettings::SetVSyncCount(1);
        engine::QualitySettings::SetSkinWeights(2);
    }
    engine::QualitySettings::SetGlobalTextureMipmapLimit(TextureLimitFor(m));
}

void AutoQualitySetting::Start() {
    Apply(engine::Application::SystemMemoryMB(), engine::SystemInfo::graphicsMemorySize());
}

} // namespace Keldrin::Tools
