// Haptics: the preset patterns, the backend slot and the simulated backend's record.
#include "platform/services/Haptics.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {

namespace {

// Plays haptic presets through one replaceable backend. Haptics::Play asks the backend whether it
// supports haptics, looks up the preset's pattern and hands both over; the simulated backend
// stores the result as an event. The slot is built on first use with a simulated backend, and
// SetBackend refills it when given null, so Backend can dereference it unchecked.
std::unique_ptr<HapticBackend>& Slot() {
    static std::unique_ptr<HapticBackend> backend = std::make_unique<SimulatedHaptics>();
    return backend;
}

} // namespace

const char* HapticPresetName(HapticPreset p) {
    switch (p) {
    case HapticPreset::Selection:
        return "selection";
    case HapticPreset::Success:
        return "success";
    case HapticPreset::Warning:
        return "warning";
    case HapticPreset::Failure:
        return "failure";
    case HapticPreset::LightImpact:
        return "light";
    case HapticPreset::MediumImpact:
        return "medium";
    case HapticPreset::HeavyImpact:
        return "heavy";
    case HapticPreset::RigidImpact:
        return "rigid";
    case HapticPreset::SoftImpact:
        return "soft";
    }
    return "?";
}

// Short taps for impacts, distinct rhythms for notifications, like the phone platforms' presets.
const HapticPattern& HapticPatternFor(HapticPreset p) {
    // Built once and returned by reference, so callers may keep the reference until program exit.
    // Each pulse is start, length and strength.
    static const HapticPattern selection{{0, 0.008, 0.3f}};
    static const HapticPattern success{{0, 0.02, 0.5f}, {0.1, 0.03, 1.0f}};
    static const HapticPattern warning{{0, 0.03, 1.0f}, {0.15, 0.02, 0.5f}};
    static const HapticPattern failure{{0, 0.02, 0.75f}, {0.1, 0.02, 0.75f}, {0.2, 0.04, 1.0f}};
    static const HapticPattern light{{0, 0.015, 0.35f}};
    static const HapticPattern medium{{0, 0.025, 0.6f}};
    static const HapticPattern heavy{{0, 0.04, 1.0f}};
    static const HapticPattern rigid{{0, 0.01, 0.9f}};
    static const HapticPattern soft{{0, 0.05, 0.4f}};
    switch (p) {
    case HapticPreset::Selection:
        return selection;
    case HapticPreset::Success:
        return success;
    case HapticPreset::Warning:
        return warning;
    case HapticPreset::Failure:
        return failure;
    case HapticPreset::LightImpact:
        return light;
    case HapticPreset::MediumImpact:
        return medium;
    case HapticPreset::HeavyImpact:
        return heavy;
    case HapticPreset::RigidImpact:
        return rigid;
    case HapticPreset::SoftImpact:
        return soft;
    }
    // A value outside the enumerators still gets a valid pattern.
    return medium;
}

void SimulatedHaptics::Play(HapticPreset preset, const HapticPattern& pattern) {
    // The times and frame stay 0 when there is no current world.
    HapticEvent e{preset, HapticPresetName(preset), 0, 0, 0, 0, 0};
    if (World* w = World::CurrentOrNull()) {
        e.realTime = w->time().unscaledTime;
        e.gameTime = w->time().time;
        e.frame = w->time().frameCount;
    }
    for (const auto& p : pattern) {
        // Takes the latest pulse end, not the sum of lengths: success ends at 0.02 and 0.13, so
        // its duration is 0.13 s. An empty pattern leaves 0.
        e.duration = std::max(e.duration, p.at + p.duration);
        e.peak = std::max(e.peak, p.amplitude);
    }
    // At 512 events the oldest 128 go in one step, so the remaining ones are shifted once per 128
    // plays rather than on each.
    if (events_.size() >= kKeep) events_.erase(events_.begin(), events_.begin() + kKeep / 4);
    events_.push_back(e);
    ++total_;
    if (logging_) {
        char line[96];
        std::snprintf(line, sizeof line, "vibrate %s (%.0f ms) at %.3f s, frame %llu", e.name.c_str(),
                      e.duration * 1000, e.realTime, static_cast<unsigned long long>(e.frame));
        Log::Debug("haptics", line);
    }
}

void SimulatedHaptics::Clear() {
    events_.clear();
    // Trimming in Play leaves the total alone; only this resets it.
    total_ = 0;
}

void Haptics::Play(HapticPreset preset) {
    HapticBackend& b = Backend();
    // Without support nothing reaches the backend, so a simulated one records no event either.
    if (b.Supported()) b.Play(preset, HapticPatternFor(preset));
}

bool Haptics::IsSupported() { return Backend().Supported(); }

void Haptics::SetBackend(std::unique_ptr<HapticBackend> backend) {
    // The old backend is destroyed here, so references and pointers obtained earlier from Backend
    // or Simulated must not be used afterwards.
    Slot() = backend ? std::move(backend) : std::make_unique<SimulatedHaptics>();
}

HapticBackend& Haptics::Backend() { return *Slot(); }

SimulatedHaptics* Haptics::Simulated() { return dynamic_cast<SimulatedHaptics*>(Slot().get()); }

} // namespace engine
