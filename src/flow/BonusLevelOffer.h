// BonusLevelOffer: the bonus gate inside a level: entering it pauses the game and opens the bonus-level offer.
#pragma once
#include <string>

#include "platform/core/Component.h"

class BonusLevelOffer : public engine::Behaviour {
    SPOKES_COMPONENT(BonusLevelOffer)
public:
    std::string playerTag = "Player";

    void Visit(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
};
