// GameEvent: registration keeps one entry per listener; raising re-reads the list at every step.
#include "tools/GameEvent.h"

#include <algorithm>

#include "platform/serial/FieldVisitor.h"

namespace Keldrin::Events {

// Keeps a list of raw listener pointers on a shared asset and calls them in order of registration.
// A listener finds its asset through asset(), joins the list on enable and leaves it on disable or
// destroy. Null and repeated registrations are ignored, so one raise does not reach a listener
// twice through a double entry.
void GameEvent::RegisterListener(GameEventListener* listener) {
    if (!listener || std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) return;
    listeners.push_back(listener);
}

void GameEvent::UnregisterListener(GameEventListener* listener) { std::erase(listeners, listener); }

void GameEvent::Invoke(engine::Component* sender, const std::any& data) {
    // Indexing survives a response that registers another listener: push_back may move the
    // storage, and the newcomer is reached in this same raise.
    for (size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->OnEventRaised(sender, data);
}

void GameEventListener::Visit(engine::FieldVisitor& v) {
    v("gameEvent", gameEvent)("response", response.persistentCalls);
}

const std::shared_ptr<GameEvent>& GameEventListener::asset() {
    // A successful load is kept; a load that gave null is tried again at the next call.
    if (!asset_ && !gameEvent.empty()) asset_ = engine::Resources::Load<GameEvent>(gameEvent);
    return asset_;
}

void GameEventListener::SetGameEvent(std::shared_ptr<GameEvent> event) {
    const bool wasRegistered = registered_;
    // Must come before asset_ is replaced, because OnDisable unregisters from whatever asset_
    // holds at that moment.
    if (registered_) OnDisable();
    asset_ = std::move(event);
    if (wasRegistered) OnEnable();
}

void GameEventListener::OnEnable() {
    if (const auto& event = asset()) {
        event->RegisterListener(this);
        registered_ = true;
    }
}

void GameEventListener::OnDisable() {
    if (asset_) asset_->UnregisterListener(this);
    registered_ = false;
}

// The asset outlives scenes: a listener freed without being disabled must not stay on it.
void GameEventListener::OnDestroy() { OnDisable(); }

void GameEventListener::OnEventRaised(engine::Component* sender, const std::any& data) {
    response.Invoke(sender, data);
}

} // namespace Keldrin::Events
