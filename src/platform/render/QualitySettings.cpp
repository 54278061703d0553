// QualitySettings: plain values the display and the texture upload read.
#include "platform/render/QualitySettings.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Display.h"

namespace engine {

namespace {
// Keeps one process-wide set of values behind static accessors. Setters bring input into range
// before storing it, so readers need no checks of their own. A negative memory override means that
// none is set.
struct Quality {
    int vSyncCount = 1;
    int skinWeights = 4;
    int textureLimit = 0;
    float renderScale = 1;
    int graphicsMemoryOverride = -1;
};
Quality& State() {
    static Quality q;
    return q;
}
} // namespace

int QualitySettings::vSyncCount() { return State().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) {
    State().vSyncCount = std::clamp(count, 0, 4);
    // The display only learns on or off: counts 1 and 3 both switch it on.
    Display::SetVSync(State().vSyncCount > 0);
}
int QualitySettings::skinWeights() { return State().skinWeights; }
// Rounds up to a supported count: 3 becomes 4, and 0 or less becomes 1.
void QualitySettings::SetSkinWeights(int bones) { State().skinWeights = bones <= 1 ? 1 : bones <= 2 ? 2 : 4; }
int QualitySettings::globalTextureMipmapLimit() { return State().textureLimit; }
void QualitySettings::SetGlobalTextureMipmapLimit(int level) { State().textureLimit = std::clamp(level, 0, 3); }
float QualitySettings::renderScale() { return State().renderScale; }
void QualitySettings::SetRenderScale(float scale) {
    // NaN would pass through clamp unchanged, so non-finite input falls back to full scale.
    State().renderScale = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}
void QualitySettings::Reset() {
    // Carried over by hand, because the assignment below replaces the whole struct.
    const int keep = State().graphicsMemoryOverride;
    State() = Quality();
    State().graphicsMemoryOverride = keep;
}

int SystemInfo::graphicsMemorySize() { return std::max(0, State().graphicsMemoryOverride); }
void SystemInfo::OverrideGraphicsMemoryMB(int megabytes) {
    State().graphicsMemoryOverride = megabytes < 0 ? -1 : megabytes;
}

} // namespace engine
