// Haptics: named vibration presets played through a backend; on desktop a simulated one records them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class HapticPreset {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact
};

// One burst of the motor: start offset and length in seconds, strength 0..1.
struct HapticPulse {
    double at, duration;
    float amplitude;
};
using HapticPattern = std::vector<HapticPulse>;

// "selection", "success", "warning", "failure", "light", "medium", "heavy", "rigid", "soft".
const char* HapticPresetName(HapticPreset preset);
const HapticPattern& HapticPatternFor(HapticPreset preset);
constexpr HapticPreset kAllHapticPresets[] = {
    HapticPreset::Selection,   HapticPreset::Success,     HapticPreset::Warning,
    HapticPreset::Failure,     HapticPreset::LightImpact, HapticPreset::MediumImpact,
    HapticPreset::HeavyImpact, HapticPreset::RigidImpact, HapticPreset::SoftImpact};

class HapticBackend {
public:
    virtual ~HapticBackend() = default;
    virtual bool Supported() const = 0;
    virtual void Play(HapticPreset preset, const HapticPattern& pattern) = 0;
};

// What a phone would have felt, with when: tests and the desktop log read it.
struct HapticEvent {
    HapticPreset preset;
    std::string name;
    double realTime; // the world's real seconds (0 without a world)
    double gameTime;
    uint64_t frame;
    double duration; // end of the pattern's last pulse
    float peak;
};

class SimulatedHaptics final : public HapticBackend {
public:
    explicit SimulatedHaptics(bool supported = true) : supported_(supported) {}
    bool Supported() const override { return supported_; }
    void SetSupported(bool supported) { supported_ = supported; }
    void Play(HapticPreset preset, const HapticPattern& pattern) override;

    // The latest events, oldest first (at most kKeep), and how many were ever played.
    const std::vector<HapticEvent>& events() const { return events_; }
    uint64_t playedTotal() const { return total_; }
    void Clear();
    void SetLogging(bool on) { logging_ = on; }
    static constexpr size_t kKeep = 512;

private:
    bool supported_;
    bool logging_ = true;
    std::vector<HapticEvent> events_;
    uint64_t total_ = 0;
};

class Haptics {
public:
    // Plays the preset when the device supports haptics; main thread.
    static void Play(HapticPreset preset);
    static bool IsSupported();
    // Replaces the backend (a simulated, supported one until then).
    static void SetBackend(std::unique_ptr<HapticBackend> backend);
    static HapticBackend& Backend();
    // The simulated backend, or null when another one is installed.
    static SimulatedHaptics* Simulated();
};

} // namespace engine
