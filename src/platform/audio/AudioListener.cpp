// AudioListener: master volume and the stack of enabled listeners.
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {
// Keeps one master volume for the whole process and a list of enabled listeners, whose last entry
// is the active one. Disabling or destroying that listener hands over to the one enabled before
// it.
float g_master = 1.0f;
std::vector<const AudioListener*>& Enabled() {
    static std::vector<const AudioListener*> list;
    return list;
}
} // namespace

float AudioListener::volume() { return g_master; }
// A NaN or infinite value leaves the volume as it was.
void AudioListener::SetVolume(float v) { g_master = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : g_master; }

const AudioListener* AudioListener::Active() { return Enabled().empty() ? nullptr : Enabled().back(); }

AudioListener::~AudioListener() { std::erase(Enabled(), this); }

void AudioListener::OnEnable() { Enabled().push_back(this); }
void AudioListener::OnDisable() { std::erase(Enabled(), this); }

} // namespace engine
