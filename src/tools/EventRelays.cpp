// EventRelays: tag tests on the other object, then the scene actions.
#include "tools/EventRelays.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/serial/FieldVisitor.h"

namespace Keldrin::Tools {

namespace {
// Relays contact, trigger and enable callbacks to scene actions. The collision and trigger
// handlers compare the other object's tag with their own setting and invoke the matching event
// when the two agree; collisions go through this helper, triggers make the test directly. The
// timed relay starts a routine on enable that ends by deactivating its own object.
bool Tagged(const engine::Collision& c, const std::string& tag) {
    // The null test must come first: a collision without an object counts as not matching instead
    // of being dereferenced.
    return c.gameObject && c.gameObject->CompareTag(tag);
}
} // namespace

void CollisionEventHandler::Visit(engine::FieldVisitor& v) {
    v("tagToCompare", tagToCompare)("eventEnter", eventEnter.persistentCalls)("eventExit", eventExit.persistentCalls);
    v("eventStay", eventStay.persistentCalls);
}
void CollisionEventHandler::OnCollisionEnter(const engine::Collision& c) {
    if (Tagged(c, tagToCompare)) eventEnter.Invoke();
}
// The tag is tested afresh here, so an object retagged during the contact can get one of the enter
// and exit actions without the other.
void CollisionEventHandler::OnCollisionExit(const engine::Collision& c) {
    if (Tagged(c, tagToCompare)) eventExit.Invoke();
}
void CollisionEventHandler::OnCollisionStay(const engine::Collision& c) {
    if (Tagged(c, tagToCompare)) eventStay.Invoke();
}

void TriggerEventHandler::Visit(engine::FieldVisitor& v) {
    v("tagToCompare", tagToCompare)("eventEnter", eventEnter.persistentCalls)("eventExit", eventExit.persistentCalls);
    v("eventStay", eventStay.persistentCalls);
}
void TriggerEventHandler::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag(tagToCompare)) eventEnter.Invoke();
}
void TriggerEventHandler::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().CompareTag(tagToCompare)) eventExit.Invoke();
}
void TriggerEventHandler::OnTriggerStay(engine::Collider& other) {
    if (other.gameObject().CompareTag(tagToCompare)) eventStay.Invoke();
}

void DisableAfterTime::Visit(engine::FieldVisitor& v) { v("wait", wait); }

void DisableAfterTime::OnEnable() { StartRoutine(SwitchOff()); }

// Started again at each enable; with wait at 3, the object goes inactive about three game seconds
// later.
engine::Routine DisableAfterTime::SwitchOff() {
    co_await engine::WaitForSeconds(wait);
    gameObject().SetActive(false);
}

void OnEnableEvent::Visit(engine::FieldVisitor& v) { v("eventEnable", eventEnable.persistentCalls); }
void OnDisableEvent::Visit(engine::FieldVisitor& v) { v("eventDisable", eventDisable.persistentCalls); }

} // namespace Keldrin::Tools
