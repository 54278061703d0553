// Collision: what a behaviour learns about a contact: the other collider, its body, the points and the push.
#pragma once
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 1, 0}; // out of the other collider, towards the receiver
    float separation = 0;    // negative while the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Handed to OnCollisionEnter/Stay/Exit of every behaviour on the receiving collider's object and
// on its rigid body's object. Exit notices carry no points. The other side may already be
// destroyed by then (check IsAlive()); its pointers stay readable during the call, or are null.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // the other collider's rigid body, if any
    GameObject* gameObject = nullptr; // the other collider's object
    Transform* transform = nullptr;   // the other rigid body's transform, else the other collider's
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity{0, 0, 0}; // the other's velocity minus the receiver's, before the step
    Vector3 impulse{0, 0, 0};          // total impulse the step gave the receiver at these points

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

} // namespace engine
