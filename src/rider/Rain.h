// Rain: shows the rain effect and flashes the sky's exposure every thunderDelay seconds.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Rain : public engine::Behaviour {
    SPOKES_COMPONENT(Rain)
public:
    engine::Ref<engine::GameObject> vfx;
    float thunderDelay = 10; // game seconds between flashes

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void Flash();

private:
    engine::Routine Thunder();
};
