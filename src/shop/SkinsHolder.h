// SkinsHolder: the shop's 3D preview. It shows one instance of the clicked item's model as its child and
// turns itself steadily for bicycles, helmets and speedometers; gloves stand still, palm to the camera.
#pragma once
#include <vector>

#include "flow/ScopedSubscription.h"
#include "flow/SkinEnums.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/Tween.h"

class SkinsHolder : public engine::Behaviour {
    SPOKES_COMPONENT(SkinsHolder)
public:
    static constexpr float kTurnSeconds = 5;  // one full turn
    static constexpr float kStillYaw = 270;   // a glove's standing pose
    static constexpr float kTurnStartYaw = 1; // the turn runs from 1° to 360°

    engine::Ref<engine::GameObject> skinPrefab; // the instance shown, or none
    engine::Tween currentTween;
    engine::Tween prevTween;
    // The models of the four kinds differ in size by seven times; each kind's instance is scaled to fill
    // the same view (scene data, by kind value; missing entries keep the model's own scale).
    std::vector<float> kindScales;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void LoadSkinPrefab(const engine::PrefabRef& _skinPrefab, SkinItemType skinType);
    // Whether a turn is running now (the last one started, unless a standing pose stopped it).
    bool IsTurning() const;

private:
    void RotateAnim();
    void NoAnimation();

    ScopedSubscriptions subscriptions_;
};
