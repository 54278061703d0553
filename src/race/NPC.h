// NPC: a computer rider's model: settles on the ground under its own gravity and falls as a ragdoll when hit.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Collision.h"
#include "platform/render/Material.h"

namespace engine {
class Collider;
class MeshRenderer;
class Rigidbody;
class SplineFollower;
} // namespace engine

class NPC : public engine::Behaviour {
    SPOKES_COMPONENT(NPC)
public:
    bool isBoss = false;  // never knocked down, keeps its authored look
    bool isBonus = false; // keeps its authored look
    // Setup
    std::string playerTag = "Player";
    std::string npcTag = "Npc";
    std::string npcLayer = "Npc";
    int rampLayer = 0;   // layer mask
    int groundLayer = 0; // layer mask
    bool canKeepOffset = true;
    float rampForce = 7.5f;
    engine::Ref<engine::Collider> cycleBody; // a trigger while riding
    float cycleBodyMass = 30;
    engine::Ref<engine::GameObject> aliveBody;
    engine::Ref<engine::GameObject> deadBody;
    // Ragdoll
    float forceToApply = 10;
    float forceRadius = 2;
    std::vector<engine::Ref<engine::Rigidbody>> ragdollBodies; // kinematic while riding
    // Outfits
    engine::Ref<engine::MeshRenderer> cyclistSkin;
    engine::Ref<engine::MeshRenderer> cyclistRagdollSkin;
    std::vector<engine::MaterialDesc> skinMats;

    // Run-time state.
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::SplineFollower> splineFollower;
    engine::Vector3 groundNormal{0, 1, 0};
    engine::Vector3 currentGravity{0, 0, 0};
    engine::Vector3 prevPos{0, 0, 0};
    std::vector<engine::ContactPoint> contactPoints;
    bool isKnockedDown = false;
    // While riding the model is a kinematic body moved here: its ball is a probe along the
    // ground, not a shape in the physics step (no contact pairs with the track or the field).
    engine::Vector3 velocity{0, 0, 0};
    engine::Vector3 ballCenter{0, 0.35f, 0}; // in the model's frame
    float ballRadius = 0;
    bool touching = false;
    bool touchingRamp = false;

    static constexpr float kFallenLifetime = 10; // real seconds the fallen bicycle and ragdoll stay

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    void ActivateRagdoll(engine::Collider& other);

    // Authoring: deadBody's rigid bodies into ragdollBodies, kinematic.
    void CacheRagdoll();
    // Authoring: the renderers of "Enemy/AI" and "Enemy_DiedBody/AI_rigged/AI_1".
    void CacheSkin();
    // One outfit for the riding model and the ragdoll; false when a renderer or the entry is missing.
    bool ApplySkin(size_t index);
    size_t skinCount() const;

    // Riders ignore each other, the player (who knocks them down through the bicycle's
    // trigger), fallen bicycles and ragdolls; the player passes through what has fallen.
    static void SetUpLayerCollisions();

private:
    void PlayHitFeedback();
    // The ball's move for one step: falls with currentGravity, stops where it touches the ground.
    void Ride(float dt);
    void TouchGround(const engine::Vector3& normal, bool ramp);
    void LeaveGround();
};
