// Component and Behaviour: enable switches and routine entry points; the world runs the lifecycle.
#include "platform/core/Component.h"

#include "platform/core/World.h"

namespace engine {

// Answers component queries through the owning GameObject, and passes enable changes and routines
// on to the current World.
Component::~Component() = default;
Behaviour::~Behaviour() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
bool Component::CompareTag(const std::string& tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The new flag is already stored when the world is told; with no world, or no owner yet, the
    // flag is all that changes.
    if (auto* w = World::CurrentOrNull(); w && gameObject_) w->OnEnabledChanged(*this);
}

// Unlike the forwarding calls above, this may be asked before an owner is set, and then answers
// false.
bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return World::Current().StartRoutine(*this, std::move(routine));
}
void Behaviour::StopRoutine(RoutineHandle handle) { World::Current().StopRoutine(handle); }
void Behaviour::StopAllRoutines() { World::Current().StopRoutines(*this); }

} // namespace engine
