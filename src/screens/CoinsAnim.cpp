// CoinsAnim: the coin queue, the burst, the curved flights and the target's pulse.
#include "screens/CoinsAnim.h"

#include <algorithm>

#include "platform/serial/FieldVisitor.h"
#include "platform/serial/SceneFile.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Canvas.h"

using engine::GameObject;
using engine::Vector3;

// Flies pooled coins from a start point to a destination and pulses the target as each one lands.
// Coins are instantiated once and then circulate: Animate takes them from the idle ring and bursts
// them outwards, FlyAll sends them off along curves, and Arrive hides them and puts them back.
// coins_ keeps the full set, while coinTrans_ lists just the latest animation, which an earlier
// FlyAll may outlive. OnDisable cuts all of this short and refills the ring.
void CoinsAnim::Visit(engine::FieldVisitor& v) {
    v("animatedCoinPrefab", animatedCoinPrefab)("target", target)("maxCoins", maxCoins);
    engine::VisitEase(v, "easeType", easeType);
    v("spread", spread)("curve", curve)("coinAnimStart", coinAnimStart.persistentCalls);
}

void CoinsAnim::Start() { MakeCoins(); }

void CoinsAnim::MakeCoins() {
    // A second call does nothing once coins exist, so Start and a first Animate may come in either
    // order.
    if (animatedCoinPrefab.empty() || !coins_.empty()) return;
    const int n = std::max(maxCoins, 0);
    coins_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        GameObject* coin = engine::Instantiate(animatedCoinPrefab, &transform());
        if (!coin) break;
        coin->SetActive(false);
        coins_.emplace_back(coin);
    }
    // The ring must have its size before the loop below, because ReturnCoin refuses coins while
    // queue_ is empty. Sizing by coins_ rather than maxCoins also covers an instantiation that
    // stopped early.
    queue_.assign(coins_.size(), {});
    flights_.assign(coins_.size(), {});
    queueHead_ = queueCount_ = 0;
    for (auto& c : coins_)
        ReturnCoin(*c);
    coinTrans_.reserve(coins_.size());
}

// Takes the oldest idle coin and passes over references whose object is gone; null means no idle
// coin is left.
GameObject* CoinsAnim::TakeCoin() {
    while (queueCount_ > 0) {
        GameObject* c = queue_[queueHead_].Get();
        queue_[queueHead_].Reset();
        queueHead_ = (queueHead_ + 1) % queue_.size();
        --queueCount_;
        if (c) return c;
    }
    return nullptr;
}

void CoinsAnim::ReturnCoin(GameObject& coin) {
    if (queue_.empty() || queueCount_ >= queue_.size()) return;
    for (size_t i = 0; i < queueCount_; ++i)
        if (queue_[(queueHead_ + i) % queue_.size()].Get() == &coin) return; // already idle
    // The free slot follows the last idle coin and wraps round: with 20 slots, head 18 and 3 idle
    // coins, it is slot 1.
    queue_[(queueHead_ + queueCount_) % queue_.size()].Reset(&coin);
    ++queueCount_;
}

size_t CoinsAnim::flyingCoins() const {
    size_t n = 0;
    for (const auto& c : coins_)
        if (c && c->activeSelf()) ++n;
    return n;
}

// Uniform in [-1, 1] from the effect's own stream: scatter never moves the game's shared generator.
float CoinsAnim::Scatter() {
    // A xorshift step; the state must never be zero, or it would stay zero for good.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    // The top 24 bits fit a float exactly. Divided by 2^23 they span 0 to just under 2, so the
    // result runs from -1 to just under 1.
    return static_cast<float>(rng_ >> 40) / static_cast<float>(1ull << 23) - 1.0f;
}

float CoinsAnim::CanvasScale() const {
    const engine::Canvas* canvas = gameObject().GetComponentInParent<engine::Canvas>();
    return canvas ? canvas->scaleFactor() : 1.0f;
}

void CoinsAnim::Animate(const Vector3& startPoint, float amountMultiplier) {
    if (!gameObject().activeInHierarchy()) return;
    for (auto& c : coinTrans_)
        if (GameObject* g = c.Get()) g->SetActive(false); // they still finish their flight
    // The count is truncated: 20 coins at a multiplier of 0.33 give 6.6, so 6 are requested.
    Animate(transform().position(), startPoint, static_cast<int>(static_cast<float>(maxCoins) * amountMultiplier));
}

void CoinsAnim::Animate(const Vector3& endPos, const Vector3& collectedCoinPosition, int amount) {
    coinAnimStart.Invoke();
    if (coins_.empty()) MakeCoins();
    coinTrans_.assign(static_cast<size_t>(std::max(amount, 0)), {});
    const float reach = spread * CanvasScale();
    auto& tweens = engine::Tweens();
    for (auto& entry : coinTrans_) {
        GameObject* coin = TakeCoin();
        if (!coin) continue; // the queue ran out: fewer coins fly
        entry.Reset(coin);
        coin->SetActive(true);
        engine::Transform& t = coin->transform();
        // Tweens left on a reused coin would fight the new burst over its position and scale.
        tweens.KillTweensOf(&t);
        t.SetPosition(collectedCoinPosition);
        const Vector3 scale = engine::Vector3(1);
        t.SetLocalScale(engine::Vector3(0));
        tweens.Move(t, collectedCoinPosition + Vector3(Scatter() * reach, Scatter() * reach, 0), kBurstSeconds)
            .SetEase(engine::Ease::OutQuad);
        tweens.Scale(t, scale, kBurstSeconds).SetEase(engine::Ease::OutBack);
    }
    // Entries that got no coin stay empty, and FlyAll skips them without waiting.
    StartRoutine(FlyAll(coinTrans_, endPos));
}

// Both parameters are taken by value: the routine outlives the call, and a later Animate
// overwrites coinTrans_ while it is suspended.
engine::Routine CoinsAnim::FlyAll(std::vector<engine::Ref<GameObject>> coins, Vector3 endPos) {
    co_await engine::WaitForSeconds(kBurstSeconds);
    auto& tweens = engine::Tweens();
    for (auto& ref : coins) {
        GameObject* coin = ref.Get();
        if (!coin) continue;
        engine::Transform& t = coin->transform();
        tweens.KillTweensOf(&t);
        // A bowed path: the control point sits off the straight line, to a side drawn per coin.
        const size_t slot = static_cast<size_t>(std::find(coins_.begin(), coins_.end(), ref) - coins_.begin());
        // The index in coins_ picks the coin's own curve. A coin that is not found yields
        // coins_.size(), which is past the end of flights_, so no curve is written.
        if (slot < flights_.size()) {
            Flight& f = flights_[slot];
            f.from = t.position();
            f.to = endPos;
            const Vector3 d = f.to - f.from;
            const Vector3 side(-d.y, d.x, 0);
            // side is the path turned a quarter left at full length, and the random factor runs
            // from 0 to 1, so with a positive curve the bow stays on that side and only its depth
            // varies. From (0,0) to (100,0) with curve 0.25 and a scatter of 0, the control point
            // is (50,12.5).
            f.control = (f.from + f.to) * 0.5f + side * (curve * (0.5f + 0.5f * Scatter()));
        }
        engine::Ref<GameObject> keep(coin);
        engine::Ref<CoinsAnim> self(this);
        engine::Transform* tp = &t;
        tweens
            .FromTo<float>(
                [self, tp, slot](const float& u) {
                    CoinsAnim* me = self.Get();
                    if (!me || slot >= me->flights_.size()) return;
                    const Flight& f = me->flights_[slot];
                    const float v = 1 - u;
                    // Quadratic Bezier: u = 0 gives from, u = 1 gives to, and control only pulls
                    // the path towards itself.
                    tp->SetPosition(f.from * (v * v) + f.control * (2 * v * u) + f.to * (u * u));
                },
                0.0f, 1.0f, kFlightSeconds)
            .SetEase(easeType)
            .SetTarget(tp)
            .OnComplete([self, keep] {
                CoinsAnim* me = self.Get();
                GameObject* c = keep.Get();
                if (me && c) me->Arrive(*c);
            });
        co_await engine::WaitForSeconds(kCoinGapSeconds);
    }
}

void CoinsAnim::Arrive(GameObject& coin) {
    coin.SetActive(false);
    ReturnCoin(coin);
    for (auto& c : coinTrans_)
        if (c.Get() == &coin) c.Reset(); // back in the queue: a later disable must not return it twice
    ++arrivals_;
    if (engine::Transform* t = target.Get()) {
        auto& tweens = engine::Tweens();
        // Coins can land faster than a pulse lasts, so the old pulse is dropped and the scale
        // reset; otherwise the next one would start from a shrunken size.
        tweens.KillTweensOf(t);
        t->SetLocalScale(Vector3(1));
        tweens.Scale(*t, 0.8f, 0.1f).SetLoops(2, engine::LoopType::Yoyo);
    }
}

void CoinsAnim::OnDisable() {
    auto& tweens = engine::Tweens();
    // Goes through every owned coin, not just coinTrans_, to catch those of an earlier animation
    // too; ReturnCoin ignores the ones already idle.
    for (auto& c : coins_) {
        GameObject* coin = c.Get();
        if (!coin) continue;
        tweens.KillTweensOf(&coin->transform());
        coin->transform().SetLocalScale(Vector3(1));
        coin->SetActive(false);
        ReturnCoin(*coin);
    }
    coinTrans_.clear();
    if (engine::Transform* t = target.Get()) {
        tweens.KillTweensOf(t);
        t->SetLocalScale(Vector3(1));
    }
}
