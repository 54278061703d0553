// Boss: ramps up at the start, then presses on while the player is first.
#include "race/Boss.h"

#include "flow/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/spline/SplineFollower.h"
#include "platform/tween/TweenSystem.h"
#include "rider/BicycleController.h"

// On level start this launches a tween that ramps the follower's speed up from zero and a routine
// that waits the same timeToReachMaxSpeed. Update leaves the speed alone until that routine sets
// canStartBossLoop, so the ramp has the speed to itself. From then on Update eases the speed
// towards a goal chosen by the last position the event manager reported.
void Boss::Visit(engine::FieldVisitor& v) {
    v("player", player)("maxSpeed", maxSpeed)("minSpeed", minSpeed)("timeToReachMaxSpeed", timeToReachMaxSpeed);
    v("maxDistanceToPlayer", maxDistanceToPlayer)("bossSpline", bossSpline);
}

void Boss::Awake() {
    // A template cannot point at the level's bicycle; the level's own one is the player.
    if (!player)
        if (auto* bike = engine::World::Current().FindObjectOfType<BicycleController>())
            player.Reset(&bike->transform());
    if (!bossSpline) bossSpline.Reset(GetComponent<engine::SplineFollower>());
}

void Boss::OnEnable() {
    EventManager::OnToggleCurrentPosition.Subscribe(EventHandler<void(int)>(this, &Boss::SetCurrentPlayerPosition));
    EventManager::OnLevelStarted.Subscribe(EventHandler<void()>(this, &Boss::StartBossBike));
}

// Each handler is rebuilt from the same object and method as in OnEnable, so the two lists must
// change together.
void Boss::OnDisable() {
    EventManager::OnToggleCurrentPosition.Unsubscribe(EventHandler<void(int)>(this, &Boss::SetCurrentPlayerPosition));
    EventManager::OnLevelStarted.Unsubscribe(EventHandler<void()>(this, &Boss::StartBossBike));
}

void Boss::SetCurrentPlayerPosition(int currentPos) { currentPlayerPos = currentPos; }

void Boss::StartBossBike() {
    StartRoutine(BeginSpeedControl());
    // The tween's lambda runs on later frames, so it captures its own Ref and tests it at each
    // step in case the follower has gone.
    engine::Ref<engine::SplineFollower> follower = bossSpline;
    if (!follower) return;
    engine::Tweens()
        .FromTo<float>(
            [follower](const float& s) {
                if (follower) follower->followSpeed = s;
            },
            0.0f, maxSpeed, timeToReachMaxSpeed)
        .SetUpdate(engine::TimeMode::Game)
        .SetTarget(*this);
    follower->followSpeed = 0; // the ramp starts from standstill
}

engine::Routine Boss::BeginSpeedControl() {
    co_await engine::WaitForSeconds(timeToReachMaxSpeed);
    canStartBossLoop = true;
}

void Boss::Update() {
    engine::SplineFollower* follower = bossSpline.Get();
    engine::Transform* target = player.Get();
    if (!canStartBossLoop || !follower || !target) return;
    // Within this distance the boss keeps whatever speed it last had.
    if (glm::length(target->position() - transform().position()) <= maxDistanceToPlayer) return;
    // currentPlayerPos starts at 0, so until a first position arrives the goal is minSpeed.
    const float goal = currentPlayerPos == 1 ? maxSpeed : minSpeed;
    // The product is a fraction of the remaining gap, so a larger timeToReachMaxSpeed changes
    // speed faster here: 5 with a 0.02 s frame gives 0.1, taking 20 towards a goal of 10 down to
    // 19.
    follower->followSpeed =
        engine::math::Lerp(follower->followSpeed, goal, timeToReachMaxSpeed * engine::Time::deltaTime());
}
