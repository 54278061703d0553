// RankManager: re-ranks the field on every racer's report and throttles what the player sees.
#include "race/RankManager.h"

#include <algorithm>

#include "flow/EventManager.h"
#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"

void RankManager::Visit(engine::FieldVisitor& v) {
    v("refreshDuration", refreshDuration);
}

void RankManager::Awake() { instance.Reset(this); }

void RankManager::Start() { refreshDuration = 0.2f; }

void RankManager::OnEnable() {
    EventManager::OnFinishLineReached.Subscribe(EventHandler<void()>(this, &RankManager::StopUpdating));
}

void RankManager::OnDisable() {
    EventManager::OnFinishLineReached.Unsubscribe(EventHandler<void()>(this, &RankManager::StopUpdating));
}

void RankManager::SetRank(const Player& player) {
    players[player.name] = player;
    order_.clear(); // keeps its capacity: no allocation once the field is known
    for (const auto& [name, record] : players) order_.push_back(&record);
    // One sort by (segment descending, remaining distance ascending) orders the field exactly
    // as a distance sort followed by a stable segment sort does.
    std::sort(order_.begin(), order_.end(), [](const Player* a, const Player* b) {
        if (a->activeWaypointIndex != b->activeWaypointIndex) return a->activeWaypointIndex > b->activeWaypointIndex;
        return a->distanceToWaypoint < b->distanceToWaypoint;
    });
    if (!canRefresh || canStopUpdating) return;
    for (size_t i = 0; i < order_.size(); ++i) {
        if (!order_[i]->isPlayer) continue;
        playerPlace = static_cast<int>(i) + 1;
        canRefresh = false;
        refreshCounter = 0;
        if (playerPlace == 1) {
            canCheckFirstPlace = true;
        } else {
            canCheckFirstPlace = false;
            firstPlaceCounter = 0;
        }
        break;
    }
}

void RankManager::LateUpdate() {
    // Every racer re-ranks the field each frame; the copy for readers is made once, after them all.
    dummyPlayers.clear();
    for (const Player* p : order_) dummyPlayers.push_back(*p);
}

void RankManager::Update() {
    const float dt = engine::Time::deltaTime();
    if (canCheckFirstPlace) {
        // A new lead shows only once it has lasted; until then label and crown stay as they were.
        firstPlaceCounter += dt;
        if (firstPlaceCounter >= kFirstPlaceDelay) {
            EventManager::DoFireToggleCurrentPosition(1);
            EventManager::DoFireToggleFirstPosition(true);
        }
    } else {
        EventManager::DoFireToggleCurrentPosition(playerPlace);
        EventManager::DoFireToggleFirstPosition(false);
    }
    refreshCounter += dt;
    if (refreshCounter >= refreshDuration) canRefresh = true;
}
