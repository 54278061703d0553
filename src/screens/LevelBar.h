// LevelBar: the current level within its group of five, a flag on every fifth; refreshed when shown.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class LevelNumber;

class LevelBar : public engine::Behaviour {
    SPOKES_COMPONENT(LevelBar)
public:
    std::vector<engine::Ref<LevelNumber>> levelNumbers;
    int currentLevel = 1;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Refresh();
};
