// SkinsHolder: one preview at a time; the turn is replaced only when the motion changes or none runs.
#include "shop/SkinsHolder.h"

#include "flow/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/serial/SceneFile.h"
#include "platform/tween/TweenSystem.h"

void SkinsHolder::Visit(engine::FieldVisitor& v) { v("skinPrefab", skinPrefab)("kindScales", kindScales); }

void SkinsHolder::OnEnable() { subscriptions_.Add(EventManager::OnCardClicked, {this, &SkinsHolder::LoadSkinPrefab}); }

void SkinsHolder::OnDisable() { subscriptions_.Clear(); }

void SkinsHolder::LoadSkinPrefab(const engine::PrefabRef& _skinPrefab, SkinItemType skinType) {
    if (skinType == SkinItemType::Glove)
        NoAnimation();
    else
        RotateAnim();
    engine::Log::Debug("shop", "LoadSkinPrefab");
    if (skinPrefab) {
        skinPrefab->SetActive(false); // gone from the view now, freed at the end of the frame
        engine::Destroy(*skinPrefab);
    }
    skinPrefab.Reset();
    if (_skinPrefab.empty()) return;
    engine::Log::Debug("shop", _skinPrefab.name);
    engine::GameObject* instance = engine::Instantiate(_skinPrefab, &transform());
    if (!instance) return;
    // The instance comes with the template's own local position; it faces the holder's way.
    engine::Transform& t = instance->transform();
    t.SetLocalRotation(engine::math::Identity());
    const size_t kind = static_cast<size_t>(skinType);
    if (kind < kindScales.size() && kindScales[kind] > 0) t.SetLocalScale(engine::Vector3(kindScales[kind]));
    skinPrefab.Reset(instance);
}

bool SkinsHolder::IsTurning() const { return prevTween.IsActive(); }

void SkinsHolder::RotateAnim() {
    if (IsTurning()) return;
    currentTween.Kill();
    transform().SetLocalEulerAngles({0, kTurnStartYaw, 0});
    currentTween = engine::Tweens()
                       .LocalRotate(transform(), {0, 360, 0}, kTurnSeconds, engine::RotateMode::FastBeyond360)
                       .SetEase(engine::Ease::Linear)
                       .SetLoops(-1, engine::LoopType::Incremental);
    prevTween = currentTween;
}

void SkinsHolder::NoAnimation() {
    currentTween.Kill();
    currentTween = engine::Tweens().LocalRotate(transform(), {0, kStillYaw, 0}, 0);
    transform().SetLocalEulerAngles({0, kStillYaw, 0});
}
