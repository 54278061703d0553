// NpcHitUI: the riding interface's knock-down counter.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

// The text is written only in OnEnable, so later knock-downs show the next time it is enabled.
class NpcHitUI : public engine::Behaviour {
    SPOKES_COMPONENT(NpcHitUI)
public:
    engine::Ref<engine::Text> npcText;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
};
