// PlaySfxOnEnable: a real-time delayed call per enabling.
#include "sound/PlaySfxOnEnable.h"

#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"
#include "sound/SoundsController.h"

void PlaySfxOnEnable::Visit(engine::FieldVisitor& v) { v("soundType", soundType); }

void PlaySfxOnEnable::OnEnable() {
    // The lambda copies soundType and captures nothing else, so the pending call never touches
    // this component, which may be gone by then.
    engine::Tweens().DelayedCall(
        kDelay, [sound = soundType] { SoundsController::PlaySound(sound); }, engine::TimeMode::Real);
}
