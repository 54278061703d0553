// FinishLine: the level's finish volume; the player's first entry tells the game the race is over.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Collider;
}

class FinishLine : public engine::Behaviour {
    SPOKES_COMPONENT(FinishLine)
public:
    std::string playerTag = "Player";
    engine::Ref<engine::Transform> finishLine;
    engine::Ref<engine::Transform> finishArrowTarget;
    engine::Ref<engine::Collider> coll; // rank and progress measure the distance to it
    bool hasTriggered = false;

    // The live finish line; a newer one destroys the older one's component.
    static FinishLine* Instance();
    // The live instance's volume and arrow target; null without one.
    static engine::Collider* Collider();
    static engine::Transform* FinishArrowTarget();

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
