// PositionSetter: the riding interface's place label ("3rd").
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

class PositionSetter : public engine::Behaviour {
    SPOKES_COMPONENT(PositionSetter)
public:
    bool canAssignSuffix = true;
    engine::Ref<engine::Text> positionText; // own label, taken at start

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetPlayerPosition(int playerPlace);

    // "1st", "2nd", "3rd", "4th", "11th", "111th", ...
    static std::string Ordinal(int place);
};
