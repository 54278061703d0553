// CoinsAnim: the flying-coins effect: a burst of coins scattered around a start point that then fly, one
// after another along a curve, to this object (the balance icon), which pulses at each arrival.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/Ease.h"
#include "platform/ui/UiEvent.h"

class CoinsAnim : public engine::Behaviour {
    SPOKES_COMPONENT(CoinsAnim)
public:
    static constexpr float kBurstSeconds = 0.5f;
    static constexpr float kFlightSeconds = 0.35f;
    static constexpr float kCoinGapSeconds = 0.01f;

    // Scene data.
    engine::PrefabRef animatedCoinPrefab; // one flying coin
    engine::Ref<engine::Transform> target;
    int maxCoins = 20;
    engine::Ease easeType = engine::Ease::InQuad;
    float spread = 60; // canvas units
    // How far the flight bows sideways, as a share of its length.
    float curve = 0.25f;
    engine::UiEvent<> coinAnimStart;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDisable() override;

    // Coins for maxCoins × amountMultiplier from startPoint to this object; nothing while inactive.
    void Animate(const engine::Vector3& startPoint, float amountMultiplier);
    void Animate(const engine::Vector3& endPos, const engine::Vector3& collectedCoinPosition, int amount);

    size_t idleCoins() const { return queueCount_; }
    size_t flyingCoins() const;
    int arrivals() const { return arrivals_; }

private:
    struct Flight {
        engine::Vector3 from, control, to;
    };
    void MakeCoins();
    engine::GameObject* TakeCoin();
    void ReturnCoin(engine::GameObject& coin);
    void Arrive(engine::GameObject& coin);
    float Scatter();
    float CanvasScale() const;
    engine::Routine FlyAll(std::vector<engine::Ref<engine::GameObject>> coins, engine::Vector3 endPos);

    std::vector<engine::Ref<engine::GameObject>> coins_; // every coin this effect owns
    std::vector<engine::Ref<engine::GameObject>> queue_; // idle coins, a ring of coins_.size()
    size_t queueHead_ = 0, queueCount_ = 0;
    std::vector<engine::Ref<engine::GameObject>> coinTrans_; // the coins of the animation in progress
    std::vector<Flight> flights_;                            // per owned coin, its curve
    uint64_t rng_ = 0x2545f4914f6cdd1dull;
    int arrivals_ = 0;
};
