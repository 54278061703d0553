// PlaySfxOnClick: listens to its button while enabled.
#include "sound/PlaySfxOnClick.h"

#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"
#include "sound/HapticsController.h"
#include "sound/SoundsController.h"

void PlaySfxOnClick::Visit(engine::FieldVisitor& v) { v("soundType", soundType)("useHaptic", useHaptic); }

void PlaySfxOnClick::Awake() { _btn.Reset(GetComponent<engine::Button>()); }

void PlaySfxOnClick::OnEnable() {
    if (_btn) _btn->onClick.AddListener(this, [this] { OnClick(); });
}

void PlaySfxOnClick::OnDisable() {
    if (_btn) _btn->onClick.RemoveListenersOf(this);
}

void PlaySfxOnClick::OnClick() {
    // Not tied to this object: a click that closes its own panel still sounds.
    engine::Tweens().DelayedCall(
        kDelay,
        [sound = soundType, haptic = useHaptic] {
            SoundsController::PlaySound(sound);
            if (haptic) HapticsController::MediumHapticImpact();
        },
        engine::TimeMode::Real);
}
