// Test helpers for the physics tests: a world, object builders, and a behaviour that logs its notices.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace physics_test {

using namespace engine;

// Writes "Enter:Other", "Stay:Other", "Exit:Other" (triggers as "TriggerEnter:Other"), with
// runs of the same notice folded into one entry followed by "*".
class ContactLog final : public Behaviour {
    SPOKES_COMPONENT(ContactLog)
public:
    std::vector<std::string> log;
    // Unlike log, this is not folded, so ten steps of contact leave ten or so entries here and two
    // in log. Trigger notices carry no Collision and add nothing to it.
    std::vector<Collision> collisions; // every collision notice, as received
    void OnCollisionEnter(const Collision& c) override { Note("Enter", c); }
    void OnCollisionStay(const Collision& c) override { Note("Stay", c); }
    void OnCollisionExit(const Collision& c) override { Note("Exit", c); }
    void OnTriggerEnter(Collider& c) override { Add("TriggerEnter:" + c.gameObject().name()); }
    void OnTriggerStay(Collider& c) override { Add("TriggerStay:" + c.gameObject().name()); }
    void OnTriggerExit(Collider& c) override { Add("TriggerExit:" + c.gameObject().name()); }
    // Puts the entries in one line, parted by single spaces, so a test can compare a whole
    // sequence with one string. An empty log gives an empty string.
    std::string Joined() const {
        std::string s;
        for (auto& e : log)
            s += (s.empty() ? "" : " ") + e;
        return s;
    }

private:
    // Stores the notice before Add can fold it away. A collision without an object is written as
    // "?".
    void Note(const char* what, const Collision& c) {
        collisions.push_back(c);
        Add(std::string(what) + ":" + (c.gameObject ? c.gameObject->name() : std::string("?")));
    }
    void Add(const std::string& e) {
        // Three "Stay:Ground" in a row give "Stay:Ground", then "Stay:Ground*", then no change.
        // Just the last entry is compared, so notices that alternate between two objects are not
        // folded.
        if (!log.empty() && (log.back() == e || log.back() == e + "*")) {
            if (log.back() == e) log.back() += "*";
            return;
        }
        log.push_back(e);
    }
};

// GoogleTest builds a new fixture object for each test, so each test gets its own World.
class PhysicsScene : public ::testing::Test {
protected:
    World world;

    // One frame of exactly one 0.02 s physics step.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            world.Frame(0.02);
    }
    // Rounds because the float division may land just under a whole number, where a plain cast
    // would lose a step: Seconds(4.8f) has to be 240 steps.
    void Seconds(float s) { Step(static_cast<int>(std::lround(s / 0.02f))); }

    // Position and layer are set before the caller adds components, so a collider or body finds
    // both in place.
    GameObject& Object(const std::string& name, const Vector3& at, int layer = 0) {
        GameObject& go = GameObject::Create(name);
        go.transform().SetPosition(at);
        go.SetLayer(layer);
        return go;
    }
    // Without a Rigidbody the box is static; callers that want it to move add one to its object.
    BoxCollider& Box(const std::string& name, const Vector3& at, const Vector3& size, int layer = 0) {
        auto& b = Object(name, at, layer).AddComponent<BoxCollider>();
        b.size = size;
        return b;
    }
    // A dynamic ball.
    Rigidbody& Ball(const std::string& name, const Vector3& at, float radius = 0.5f, int layer = 0) {
        // The collider goes on before the body. Mass, drag and gravity keep their defaults unless
        // the test changes them.
        GameObject& go = Object(name, at, layer);
        go.AddComponent<SphereCollider>().radius = radius;
        return go.AddComponent<Rigidbody>();
    }
    PhysicsWorld& physics() { return PhysicsWorld::Get(); }
};

using math::AngleBetween;

} // namespace physics_test
