// LevelChecker: shows the interface elements of the current level kind (boss, bonus or normal).
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class LevelChecker : public engine::Behaviour {
    SPOKES_COMPONENT(LevelChecker)
public:
    std::vector<engine::Ref<engine::GameObject>> bossLevelElements;
    std::vector<engine::Ref<engine::GameObject>> bonusLevelElements;
    std::vector<engine::Ref<engine::GameObject>> normalElements;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void ToggleUIElements();
};
