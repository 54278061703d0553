// TrackNoBar: the current track number, refreshed when shown.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

class TrackNoBar : public engine::Behaviour {
    SPOKES_COMPONENT(TrackNoBar)
public:
    engine::Ref<engine::Text> trackNoTxt;
    int offset = 0;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    int TrackNo() const;
};
