// CompetitiveNPC: about three riders in four adapt their speed to the player once the race is on.
#include "race/CompetitiveNPC.h"

#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/spline/SplineFollower.h"
#include "rider/BicycleController.h"

// Awake decides by a random draw whether the component stays on its rider, then picks the rider's
// speed range. The level-start event begins a delay, and once it has passed Update moves the
// follower's speed a fraction of the way to a goal each frame.
void CompetitiveNPC::Visit(engine::FieldVisitor& v) {
    v("maxSpeed", maxSpeed)("minSpeed", minSpeed)("timeToReachMaxSpeed", timeToReachMaxSpeed);
    v("maxDistanceToPlayer", maxDistanceToPlayer)("spline", spline);
}

void CompetitiveNPC::Awake() {
    // A draw of 0.8 removes the component and 0.6 keeps it.
    if (!RemoteConfig::enableCompetitiveNpcs || engine::Random::Value() > kShareOfCompetitors) {
        engine::Destroy(*this); // an ordinary rider
        return;
    }
    FindPlayer();
    if (spline) return; // authored speeds stay
    engine::SplineFollower* own = GetComponent<engine::SplineFollower>();
    if (!own) return;
    spline.Reset(own);
    minSpeed = own->followSpeed;
    // minSpeed has to be set first, as it is the lower bound here: a follower at 12 with maxSpeed
    // 30 gets a top speed between 12 and 30.
    maxSpeed = engine::Random::Range(minSpeed, maxSpeed);
}

void CompetitiveNPC::FindPlayer() {
    auto* bike = engine::World::Current().FindObjectOfType<BicycleController>();
    // With no bicycle found the reference becomes null, and Update searches again on its next
    // frame.
    player.Reset(bike ? &bike->transform() : nullptr);
}

void CompetitiveNPC::OnEnable() {
    EventManager::OnLevelStarted.Subscribe(EventHandler<void()>(this, &CompetitiveNPC::StartNpcBike));
}

void CompetitiveNPC::OnDisable() {
    EventManager::OnLevelStarted.Unsubscribe(EventHandler<void()>(this, &CompetitiveNPC::StartNpcBike));
}

void CompetitiveNPC::StartNpcBike() { StartRoutine(BeginSpeedControl()); }

engine::Routine CompetitiveNPC::BeginSpeedControl() {
    co_await engine::WaitForSeconds(timeToReachMaxSpeed);
    canStartLoop = true;
}

void CompetitiveNPC::Update() {
    engine::SplineFollower* follower = spline.Get();
    if (!canStartLoop || !follower) return;
    // A revived player is a new bicycle; the dead one stays behind, inactive.
    if (!player || !player->gameObject().activeInHierarchy()) FindPlayer();
    // Clamping keeps a long frame from overshooting the goal: 3 times 0.02 s gives 0.06, while 3
    // times 0.5 s would give 1.5 and is cut to 1.
    const float k = engine::math::Clamp01(timeToReachMaxSpeed * engine::Time::deltaTime());
    float& speed = follower->followSpeed;
    // Tested before the player is looked at, so easing off works at any distance and with no
    // player.
    if (follower->progress() >= kEaseOffProgress) {
        speed += (minSpeed - speed) * k; // riders ease off near the end
        return;
    }
    engine::Transform* target = player.Get();
    if (!target) return;
    const engine::Vector3 toPlayer = target->position() - transform().position();
    // With a limit of zero or more this also stops a zero vector from reaching normalize.
    if (glm::length(toPlayer) <= maxDistanceToPlayer) return;
    dir = glm::normalize(toPlayer);
    dot = glm::dot(transform().forward(), dir);
    // A player exactly level with the rider gives 0 and counts as behind.
    isPlayerAhead = dot > 0;
    // From 10 towards 30 with k at 0.06 the speed becomes 11.2.
    speed += ((isPlayerAhead ? maxSpeed : minSpeed) - speed) * k;
}
