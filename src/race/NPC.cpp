// NPC: gravity along the ground, kept offsets, ramp kicks, the knock-down and the outfits.
#include "race/NPC.h"

#include <algorithm>

#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/spline/SplineFollower.h"
#include "platform/tween/TweenSystem.h"
#include "sound/HapticImpact.h"
#include "sound/SoundsController.h"

using engine::Vector3;
using engine::math::InMask;

void NPC::Visit(engine::FieldVisitor& v) {
    v("isBoss", isBoss)("isBonus", isBonus);
    v("playerTag", playerTag)("npcTag", npcTag)("npcLayer", npcLayer)("rampLayer", rampLayer);
    v("groundLayer", groundLayer)("canKeepOffset", canKeepOffset)("rampForce", rampForce);
    v("cycleBody", cycleBody)("cycleBodyMass", cycleBodyMass)("aliveBody", aliveBody)("deadBody", deadBody);
    v("forceToApply", forceToApply)("forceRadius", forceRadius)("ragdollBodies", ragdollBodies);
    v("cyclistSkin", cyclistSkin)("cyclistRagdollSkin", cyclistRagdollSkin)("skinMats", skinMats);
}

void NPC::SetUpLayerCollisions() {
    const int alive = engine::Layers::NameToLayer("Alive Npc");
    if (alive < 0) return;
    // A riding rider is its bicycle's trigger alone: it meets the player, fallen bicycles and the
    // track's trigger volumes (speed gates) and nothing else, so it costs no pair with the track
    // or the field. The rows change only the first time; later riders set the same bits.
    uint32_t meets = 0;
    for (const char* name : {"Player", "Npc", "Trigger"})
        if (const int layer = engine::Layers::NameToLayer(name); layer >= 0)
            meets |= 1u << static_cast<uint32_t>(layer);
    for (int layer = 0; layer < 32; ++layer) {
        const bool ignore = !((meets >> static_cast<uint32_t>(layer)) & 1u);
        if (engine::Physics::GetIgnoreLayerCollision(alive, layer) != ignore)
            engine::Physics::IgnoreLayerCollision(alive, layer, ignore);
    }
    auto ignore = [](const char* a, const char* b) {
        const int la = engine::Layers::NameToLayer(a), lb = engine::Layers::NameToLayer(b);
        if (la >= 0 && lb >= 0 && !engine::Physics::GetIgnoreLayerCollision(la, lb))
            engine::Physics::IgnoreLayerCollision(la, lb);
    };
    // Fallen bicycles and bodies fly on past the player instead of shoving its bicycle.
    ignore("Npc", "Player");
    ignore("Ragdoll", "Player");
}

void NPC::Awake() {
    rb.Reset(GetComponent<engine::Rigidbody>());
    splineFollower.Reset(GetComponentInParent<engine::SplineFollower>());
    groundNormal = transform().up();

    const int aliveLayer = engine::Layers::NameToLayer("Alive Npc");
    if (aliveLayer >= 0) gameObject().SetLayer(aliveLayer);
    SetUpLayerCollisions();
    if (rb) rb->useGravity = false;

    prevPos = transform().localPosition();
    if (engine::Physics::Raycast(transform().position(), -transform().up(), engine::Physics::kInfinity, groundLayer)) {
        groundNormal = transform().up();
        currentGravity = engine::Physics::gravity();
    }

    const int level = Keldrin::Tools::GlobalPrefs::LevelNo();
    if ((level == 0 || level == 4) && splineFollower) splineFollower->followSpeed *= 1.5f;

    if (!isBoss && !isBonus && skinCount() > 0)
        ApplySkin(static_cast<size_t>(engine::Random::Range(0, static_cast<int>(skinCount()))));
}

// At the first frame rather than at creation, so a level saved by the authoring pass keeps its
// authored bodies; the physics step builds them after this, once.
void NPC::Start() {
    if (engine::Rigidbody* body = rb.Get()) {
        // Riding, the body goes where Ride puts it; the ragdoll is dynamic only after a knock-down.
        body->isKinematic = true;
        if (auto* ball = GetComponent<engine::SphereCollider>(); ball && ball->enabled()) {
            ballCenter = ball->center;
            ballRadius = ball->WorldRadius();
            ball->SetEnabled(false);
        }
    }
    const int aliveLayer = engine::Layers::NameToLayer("Alive Npc");
    if (engine::Collider* cycle = cycleBody.Get(); cycle && cycle->isTrigger && aliveLayer >= 0)
        cycle->gameObject().SetLayer(aliveLayer);
}

void NPC::FixedUpdate() {
    engine::Rigidbody* body = rb.Get();
    if (body && !body->isKinematic)
        body->AddForce(currentGravity, engine::ForceMode::Acceleration);
    else
        Ride(engine::Time::fixedDeltaTime());
    if (canKeepOffset) {
        // Only the height follows the physics; sideways and forward stay under the follower.
        const Vector3 local = transform().localPosition();
        transform().SetLocalPosition({prevPos.x, local.y, prevPos.z});
    }
}

void NPC::Ride(float dt) {
    velocity += currentGravity * dt;
    const Vector3 step = velocity * dt;
    engine::Transform& t = transform();
    float length = glm::length(step);
    // Without a pull yet (no ground below at creation) the ball still meets ground it is carried into.
    Vector3 dir = -t.up();
    if (length > 1e-7f)
        dir = step / length;
    else
        length = 0;
    const Vector3 center = t.TransformPoint(ballCenter);
    // The probe starts a little back along the move, so ground the follower carried the ball into
    // (a rise in the track) lifts it out again, as the solver would.
    constexpr float kBack = 0.5f;
    constexpr float kContactOffset = 0.01f;
    constexpr float kLeastFacing = 0.2f; // steeper than about 78 degrees (to the move or the world) is no ground
    constexpr float kReachFacing = 0.5f; // the ray reaches ground up to 60 degrees to the move at full depth
    const Vector3 origin = center - dir * kBack;
    const float reach = kBack + length;
    engine::RaycastHit hit;
    Vector3 moved = center + step;
    bool touched = false, ramp = false;
    // The ground is static track: probed shape by shape, past the broadphase.
    if (engine::Physics::RaycastStatic(origin, dir, hit, reach + kContactOffset + ballRadius / kReachFacing,
                                       groundLayer | rampLayer)) {
        const float facing = -glm::dot(dir, hit.normal);
        // A wall-like face (a gap's far side) is no ground to press into: the rider drops past it.
        if (facing >= kLeastFacing && glm::dot(hit.normal, engine::math::kUp) >= kLeastFacing) {
            // Where the ball along this line first touches the surface's plane.
            const float stop = hit.distance - ballRadius / facing;
            if (stop <= reach + kContactOffset) {
                moved = origin + dir * std::clamp(stop, 0.0f, reach);
                touched = true;
                ramp = hit.collider && InMask(rampLayer, hit.collider->gameObject().layer());
            }
        }
    }
    t.SetPosition(t.position() + (moved - center));
    if (touched)
        TouchGround(hit.normal, ramp);
    else if (touching)
        LeaveGround();
}

void NPC::TouchGround(const Vector3& normal, bool ramp) {
    // A ramp left for other ground ends that collision: the same kick as into the air.
    if (touchingRamp && !ramp)
        velocity += engine::math::kUp * rampForce;
    else
        velocity = Vector3(0);
    touching = true;
    touchingRamp = ramp;
    groundNormal = normal;
    currentGravity = -groundNormal * glm::length(engine::Physics::gravity());
}

void NPC::LeaveGround() {
    touching = false;
    groundNormal = transform().up();
    currentGravity = engine::Physics::gravity();
    if (touchingRamp) velocity += engine::math::kUp * rampForce;
    touchingRamp = false;
}

void NPC::OnCollisionStay(const engine::Collision& collision) {
    if (collision.contacts.empty()) return;
    groundNormal = collision.contacts.front().normal;
    currentGravity = -groundNormal * glm::length(engine::Physics::gravity());
}

void NPC::OnCollisionExit(const engine::Collision& collision) {
    groundNormal = transform().up();
    currentGravity = engine::Physics::gravity();
    const engine::GameObject* other = collision.gameObject;
    if (other && InMask(rampLayer, other->layer()))
        if (engine::Rigidbody* body = rb.Get())
            body->AddForce(engine::math::kUp * rampForce, engine::ForceMode::VelocityChange);
}

void NPC::OnTriggerEnter(engine::Collider& other) {
    if (isBoss || isKnockedDown) return;
    if (!other.CompareTag(playerTag) && !other.CompareTag(npcTag)) return;
    ActivateRagdoll(other);
    if (engine::SplineFollower* follower = splineFollower.Get()) follower->SetEnabled(false);
}

void NPC::ActivateRagdoll(engine::Collider& other) {
    if (isKnockedDown) return;
    isKnockedDown = true;
    const bool byPlayer = other.CompareTag(playerTag);
    const Vector3 behind = transform().position() - transform().forward();
    const Vector3 forward = transform().forward();

    if (engine::GameObject* alive = aliveBody.Get()) alive->SetActive(false);
    engine::Collider* cycle = cycleBody.Get();
    engine::Rigidbody* cycleRb = nullptr;
    if (cycle) {
        cycleRb = &cycle->gameObject().AddComponent<engine::Rigidbody>();
        cycleRb->mass = cycleBodyMass;
    }
    engine::GameObject* dead = deadBody.Get();
    if (dead) dead->SetActive(true);
    if (cycle) {
        // A solid flying bicycle now: it knocks down whoever it reaches.
        cycle->gameObject().SetTag(npcTag);
        const int layer = engine::Layers::NameToLayer(npcLayer);
        if (layer >= 0) cycle->gameObject().SetLayer(layer);
        cycle->isTrigger = false;
    }
    if (dead) dead->transform().SetParent(nullptr, true);
    if (cycle) cycle->transform().SetParent(nullptr, true);

    if (byPlayer) PlayHitFeedback();

    if (cycleRb) cycleRb->AddExplosionForce(forceToApply, behind, forceRadius, 0, engine::ForceMode::VelocityChange);
    for (auto& ref : ragdollBodies) {
        engine::Rigidbody* body = ref.Get();
        if (!body) continue;
        body->isKinematic = false;
        body->AddExplosionForce(forceToApply, body->position() - forward, forceRadius, 0,
                                engine::ForceMode::VelocityChange);
    }

    gameObject().SetActive(false);

    engine::Ref<engine::GameObject> fallenBike(cycle ? &cycle->gameObject() : nullptr), ragdoll(dead);
    engine::Tweens().DelayedCall(kFallenLifetime, [fallenBike, ragdoll] {
        if (engine::GameObject* bike = fallenBike.Get()) bike->SetActive(false);
        if (engine::GameObject* body = ragdoll.Get()) body->SetActive(false);
    });
}

void NPC::PlayHitFeedback() {
    EventManager::DoFireNpcHit();
    HapticImpact::SoftImpact();
    SoundsController::PlaySound(SoundType::BikeHit);
    static constexpr SoundType kHits[] = {SoundType::NpcHit1, SoundType::NpcHit2, SoundType::NpcHit3};
    SoundsController::PlaySound(kHits[engine::Random::Range(0, 3)]);
}

void NPC::CacheRagdoll() {
    engine::GameObject* dead = deadBody.Get();
    if (!dead) return;
    dead->SetActive(true);
    std::vector<engine::Rigidbody*> bodies;
    dead->GetComponentsInChildren<engine::Rigidbody>(bodies, true);
    ragdollBodies.clear();
    for (engine::Rigidbody* body : bodies) {
        body->isKinematic = true;
        ragdollBodies.emplace_back(body);
    }
    dead->SetActive(false);
}

size_t NPC::skinCount() const { return skinMats.size(); }

bool NPC::ApplySkin(size_t index) {
    engine::MeshRenderer* riding = cyclistSkin.Get();
    engine::MeshRenderer* fallen = cyclistRagdollSkin.Get();
    if (!riding || !fallen || index >= skinMats.size()) return false;
    // Shared per outfit, so a field of riders costs one material per outfit.
    auto material = skinMats[index].Resolve();
    riding->SetSharedMaterial(material);
    fallen->SetSharedMaterial(material);
    return true;
}

void NPC::CacheSkin() {
    engine::Transform* riding = transform().Find("Enemy/AI");
    engine::Transform* fallen = transform().Find("Enemy_DiedBody/AI_rigged/AI_1");
    cyclistSkin.Reset(riding ? riding->gameObject().GetComponent<engine::MeshRenderer>() : nullptr);
    cyclistRagdollSkin.Reset(fallen ? fallen->gameObject().GetComponent<engine::MeshRenderer>() : nullptr);
}
