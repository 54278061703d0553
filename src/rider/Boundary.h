// Boundary: a trigger volume beside or below the track; the player entering it raises OnBoundaryHit.
#pragma once
#include "platform/core/Component.h"

class Boundary : public engine::Behaviour {
    SPOKES_COMPONENT(Boundary)
public:
    void OnTriggerEnter(engine::Collider& other) override;
};
