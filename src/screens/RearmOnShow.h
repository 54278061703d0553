// RearmOnShow: on a screen's panel, switches back on, each time the screen is shown, the objects that switch
// themselves off when they are done (the ad countdowns), so every showing has them again.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class RearmOnShow : public engine::Behaviour {
    SPOKES_COMPONENT(RearmOnShow)
public:
    std::vector<engine::Ref<engine::GameObject>> objects;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
};
