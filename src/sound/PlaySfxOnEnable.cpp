// PlaySfxOnEnable: a real-time delayed call per enabling.
#include "sound/PlaySfxOnEnable.h"

#include "sound/SoundsController.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"

void PlaySfxOnEnable::Visit(engine::FieldVisitor& v) { v("soundType", soundType); }

void PlaySfxOnEnable::OnEnable() {
    engine::Tweens().DelayedCall(
        kDelay, [sound = soundType] { SoundsController::PlaySound(sound); }, engine::TimeMode::Real);
}
