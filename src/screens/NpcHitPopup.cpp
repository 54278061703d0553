// NpcHitPopup: restart the animations, fade the group, then back to the pool (or just off, when no pool made
// it).
#include "screens/NpcHitPopup.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/pool/PoolSystem.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/CanvasGroup.h"

// Ages a popup by unscaled time, fades it near the end and then retires it. OnEnable rewinds the
// state that Update advances, which lets a copy be used again.
void NpcHitPopup::Visit(engine::FieldVisitor& v) { v("lifetime", lifetime)("fadeTime", fadeTime); }

void NpcHitPopup::OnEnable() {
    // A reused copy still carries its last age and an alpha of 0; without these resets it would
    // vanish on its first update.
    age_ = 0;
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = 1;
    std::vector<engine::TweenAnimation*> animations;
    gameObject().GetComponentsInChildren(animations, true);
    for (engine::TweenAnimation* a : animations)
        a->Restart();
}

void NpcHitPopup::Update() {
    age_ += static_cast<float>(engine::Time::unscaledDeltaTime());
    // With 1.2 and 0.3, alpha is 1 until age 0.9, 0.5 at 1.05 and 0 at 1.2. The test avoids
    // dividing by zero.
    if (auto* group = GetComponent<engine::CanvasGroup>())
        group->alpha = fadeTime > 0 ? engine::math::Clamp01((lifetime - age_) / fadeTime) : 1;
    if (age_ < lifetime) return;
    if (engine::Pool* pool = engine::Pools().PoolOf(gameObject()))
        pool->Despawn(gameObject());
    else
        gameObject().SetActive(false);
}
