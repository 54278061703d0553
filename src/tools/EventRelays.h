// Small relays from the engine's moments to scene actions: contacts, triggers, enable and disable,
// and an object that switches itself off after a while.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/UiEvent.h"

namespace Keldrin::Tools {

// Contacts with objects of one tag.
class CollisionEventHandler : public engine::Behaviour {
    SPOKES_COMPONENT(CollisionEventHandler)
public:
    std::string tagToCompare = "Player";
    engine::UiEvent<> eventEnter, eventExit, eventStay;

    void Visit(engine::FieldVisitor& v) override;
    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionExit(const engine::Collision& c) override;
    void OnCollisionStay(const engine::Collision& c) override;
};

// Colliders of one tag entering, leaving and staying in this trigger volume.
class TriggerEventHandler : public engine::Behaviour {
    SPOKES_COMPONENT(TriggerEventHandler)
public:
    std::string tagToCompare = "Player";
    engine::UiEvent<> eventEnter, eventExit, eventStay;

    void Visit(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
};

class DisableAfterTime : public engine::Behaviour {
    SPOKES_COMPONENT(DisableAfterTime)
public:
    float wait = 0; // game seconds

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;

private:
    engine::Routine SwitchOff();
};

class OnEnableEvent : public engine::Behaviour {
    SPOKES_COMPONENT(OnEnableEvent)
public:
    engine::UiEvent<> eventEnable;
    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override { eventEnable.Invoke(); }
};

class OnDisableEvent : public engine::Behaviour {
    SPOKES_COMPONENT(OnDisableEvent)
public:
    engine::UiEvent<> eventDisable;
    void Visit(engine::FieldVisitor& v) override;
    void OnDisable() override { eventDisable.Invoke(); }
};

} // namespace Keldrin::Tools
