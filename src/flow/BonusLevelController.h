// BonusLevelController: shows the level's bonus gate from the third normal level on.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class BonusLevelController : public engine::Behaviour {
    SPOKES_COMPONENT(BonusLevelController)
public:
    engine::Ref<engine::GameObject> bonusLevelObj;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
};
