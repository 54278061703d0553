// GameEvent: a shared event asset that listeners in any scene register with; GameEventListener
// passes each raise on to its scene actions.
#pragma once
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/serial/Resources.h"
#include "platform/ui/UiEvent.h"

namespace Keldrin::Events {

class GameEventListener;

// The listener's response: the sender (may be null) and the data (may be empty).
using CustomGameEvent = engine::UiEvent<engine::Component*, const std::any&>;

// A data asset under assets/resources (an empty record on disk); listeners join at run time.
class GameEvent : public engine::DataAsset {
public:
    std::vector<GameEventListener*> listeners;

    void RegisterListener(GameEventListener* listener);
    void UnregisterListener(GameEventListener* listener);
    // Every listener from the first, the count read again at each step (a response may unregister).
    void Invoke(engine::Component* sender, const std::any& data);
    void Invoke() { Invoke(nullptr, std::any()); }
    void Invoke(const std::any& data) { Invoke(nullptr, data); }
    void Invoke(engine::Component* sender) { Invoke(sender, std::any()); }
};

class GameEventListener : public engine::Behaviour {
    SPOKES_COMPONENT(GameEventListener)
public:
    std::string gameEvent; // the asset's name under assets/resources
    CustomGameEvent response;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnEventRaised(engine::Component* sender, const std::any& data);

    // The asset itself (loaded from gameEvent on first use, or given by code).
    const std::shared_ptr<GameEvent>& asset();
    void SetGameEvent(std::shared_ptr<GameEvent> event);

private:
    std::shared_ptr<GameEvent> asset_;
    bool registered_ = false;
};

} // namespace Keldrin::Events
