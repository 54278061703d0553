// FinishMuliplierSetter: the level-complete screen's "x3" label of the multiplier taken at the finish.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

class FinishMuliplierSetter : public engine::Behaviour {
    SPOKES_COMPONENT(FinishMuliplierSetter)
public:
    std::string prefix = "x";
    engine::Ref<engine::Text> multiplierText; // taken from the own object when created

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
};
