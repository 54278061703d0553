// CoinsBar: the balance on the in-game interface, set each time it is shown.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

class CoinsBar : public engine::Behaviour {
    SPOKES_COMPONENT(CoinsBar)
public:
    engine::Ref<engine::Text> cashTxt;

    static std::string ConvertToMetricPrefixNotation(float d);
    // The formatted balance.
    static std::string Coins();

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
};
