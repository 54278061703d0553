// HapticImpact: the presets over the platform's haptics layer.
#include "sound/HapticImpact.h"

#include "flow/GlobalPrefs.h"

using engine::HapticPreset;

bool HapticImpact::hapticsSupported() {
    // A function-local static is initialised on the first call only; later calls reuse the stored
    // answer.
    static const bool supported = engine::Haptics::IsSupported();
    return supported;
}

void HapticImpact::Impact(HapticPreset feedback) {
    // The player's setting is tested first, so the device is not even asked about support while
    // haptics are off. The named methods below all pass through here.
    if (Keldrin::Tools::GlobalPrefs::Haptics() > 0 && hapticsSupported()) engine::Haptics::Play(feedback);
}

void HapticImpact::LowHapticImpact() { Impact(HapticPreset::LightImpact); }
void HapticImpact::MediumHapticImpact() { Impact(HapticPreset::MediumImpact); }
void HapticImpact::HeavyHapticImpact() { Impact(HapticPreset::HeavyImpact); }
void HapticImpact::SoftImpact() { Impact(HapticPreset::SoftImpact); }
void HapticImpact::SuccessImpact() { Impact(HapticPreset::Success); }
void HapticImpact::FailureImpact() { Impact(HapticPreset::Failure); }
void HapticImpact::WarningHapticImpact() { Impact(HapticPreset::Warning); }
