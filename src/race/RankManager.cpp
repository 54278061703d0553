// RankManager: re-ranks the field on every racer's report and throttles what the player sees.
#include "race/RankManager.h"

#include <algorithm>

#include "flow/EventManager.h"
#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"

void RankManager::Visit(engine::FieldVisitor& v) { v("refreshDuration", refreshDuration); }

void RankManager::Awake() { instance.Reset(this); }

void RankManager::Start() { refreshDuration = 0.2f; }

void RankManager::OnEnable() {
    EventManager::OnFinishLineReached.Subscribe(EventHandler<void()>(this, &RankManager::StopUpdating));
}

void RankManager::OnDisable() {
    EventManager::OnFinishLineReached.Unsubscribe(EventHandler<void()>(this, &RankManager::StopUpdating));
}

namespace {
// Segment descending, then remaining distance ascending: the order a distance sort followed by a
// stable segment sort gives.
bool RanksAhead(const Player& a, const Player& b) {
    if (a.activeWaypointIndex != b.activeWaypointIndex) return a.activeWaypointIndex > b.activeWaypointIndex;
    return a.distanceToWaypoint < b.distanceToWaypoint;
}
} // namespace

void RankManager::SetRank(const Player& player) {
    players[player.name] = player;
    orderStale_ = true;
    if (!canRefresh || canStopUpdating) return;
    const int place = PlaceOfPlayer();
    if (place <= 0) return;
    playerPlace = place;
    canRefresh = false;
    refreshCounter = 0;
    if (playerPlace == 1) {
        canCheckFirstPlace = true;
    } else {
        canCheckFirstPlace = false;
        firstPlaceCounter = 0;
    }
}

int RankManager::PlaceOfPlayer() const {
    const Player* me = nullptr;
    for (const auto& [name, record] : players)
        if (record.isPlayer) {
            me = &record;
            break;
        }
    if (!me) return 0;
    // Equal records have no defined order; the player is put ahead of those it ties with.
    int ahead = 0;
    for (const auto& [name, record] : players)
        if (&record != me && RanksAhead(record, *me)) ++ahead;
    return ahead + 1;
}

const std::vector<const Player*>& RankManager::order() const {
    if (!orderStale_) return order_;
    orderStale_ = false;
    order_.clear(); // keeps its capacity: no allocation once the field is known
    for (const auto& [name, record] : players)
        order_.push_back(&record);
    std::sort(order_.begin(), order_.end(), [](const Player* a, const Player* b) { return RanksAhead(*a, *b); });
    return order_;
}

void RankManager::LateUpdate() {
    // Every racer re-ranks the field each frame; it is sorted and copied for readers once, after them all.
    dummyPlayers.clear();
    for (const Player* p : order())
        dummyPlayers.push_back(*p);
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
