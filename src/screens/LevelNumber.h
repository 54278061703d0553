// LevelNumber: one cell of the level bar: its number, the highlight of the current level, or a flag.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class LevelNumber : public engine::Behaviour {
    SPOKES_COMPONENT(LevelNumber)
public:
    engine::Ref<engine::GameObject> levelNoTxt; // carries a Text
    engine::Ref<engine::GameObject> selected;
    engine::Ref<engine::GameObject> flag;

    void Visit(engine::FieldVisitor& v) override;
    void SetLevelNoText(int val);
    void ShowlevelNoTxt();
    void ShowSelected();
    void ShowFlag();
    void HideAll();
};
