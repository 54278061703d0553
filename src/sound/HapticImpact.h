// HapticImpact: one static operation per vibration preset, played when the player has haptics on.
#pragma once
#include "platform/services/Haptics.h"

class HapticImpact {
public:
    static void LowHapticImpact();
    static void MediumHapticImpact();
    static void HeavyHapticImpact();
    static void SoftImpact();
    static void SuccessImpact();
    static void FailureImpact();
    static void WarningHapticImpact();
    // Reads GlobalPrefs.Haptics on every call, so switching it off takes effect at once.
    static void Impact(engine::HapticPreset feedback);

    // Asked of the device once, the first time the class is used.
    static bool hapticsSupported();
};
