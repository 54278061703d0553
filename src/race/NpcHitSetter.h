// NpcHitSetter: the level-complete screen's knock-down label.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

class NpcHitSetter : public engine::Behaviour {
    SPOKES_COMPONENT(NpcHitSetter)
public:
    engine::Ref<engine::Text> text; // own label, taken at creation

    void Awake() override;
    void OnEnable() override;
};
