// PlayRandomClip: reseeds the shared generator when it starts, then draws a clip per Play().
#include "sound/PlayRandomClip.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"

namespace {
// Headless runs take the millisecond from their virtual clock so a seed still repeats.
int WallClockMillisecond() {
    const double t = engine::Application::IsHeadless() ? engine::Time::realtimeSinceStartup()
                                                       : engine::Clock::Now().timeOfDaySeconds;
    return static_cast<int>(std::floor((t - std::floor(t)) * 1000.0)) % 1000;
}
} // namespace

void PlayRandomClip::Visit(engine::FieldVisitor& v) {
    v("clips", clips)("audioSource", audioSource)("playOnStart", playOnStart);
}

void PlayRandomClip::Start() {
    if (!audioSource) audioSource.Reset(GetComponent<engine::AudioSource>());
    engine::Random::InitState(static_cast<uint64_t>(engine::Random::Range(0, WallClockMillisecond())));
    if (playOnStart) Play();
}

void PlayRandomClip::Play() {
    if (!audioSource) return;
    const int index = engine::Random::Range(0, static_cast<int>(clips.size()) - 1);
    if (!clips.empty()) audioSource->PlayOneShot(clips[static_cast<size_t>(index)]);
}
