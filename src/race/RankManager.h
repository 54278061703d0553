// RankManager: orders the racers along the centre-line and publishes the player's place and lead.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "race/Player.h"

class RankManager : public engine::Behaviour {
    SPOKES_COMPONENT(RankManager)
public:
    float refreshDuration = 0.2f; // minimum time between two updates of the place
    float refreshCounter = 0;
    bool canRefresh = true;
    bool canStopUpdating = false; // the finish line froze the place
    bool canCheckFirstPlace = false;
    float firstPlaceCounter = 0;
    std::map<std::string, Player> players; // latest record of every racer, by name
    std::vector<Player> dummyPlayers;      // the last ranking, leader first (copied out after every frame's racers)

    static inline int playerPlace = 0; // 1 = leader; carried into the next level until its first update
    static inline engine::Ref<RankManager> instance;
    static inline std::string playerName;

    static constexpr float kFirstPlaceDelay = 0.5f;

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    void SetRank(const Player& player);

    // The last ranking as SetRank left it (records live in `players`); sorted when first read.
    const std::vector<const Player*>& order() const;

private:
    void StopUpdating() { canStopUpdating = true; }
    // The player's place among the records now: one pass, no sort (each racer reports every frame).
    int PlaceOfPlayer() const;
    mutable std::vector<const Player*> order_;
    mutable bool orderStale_ = true;
};
