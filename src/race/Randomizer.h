// Randomizer: keeps one of several authored level variants, drawn at creation.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Randomizer : public engine::Behaviour {
    SPOKES_COMPONENT(Randomizer)
public:
    std::vector<engine::Ref<engine::GameObject>> objectsToRandomize;

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
};
