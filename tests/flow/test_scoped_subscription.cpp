// Scoped subscriptions: a handler leaves the hub with its holder, whatever the holder forgot to do.
#include <gtest/gtest.h>

#include <utility>

#include "flow/EventManager.h"
#include "flow/ScopedSubscription.h"
#include "platform/core/World.h"

namespace {

// Subscribes while enabled and has no OnDisable: only its subscriptions' lifetime takes it off.
struct Toucher : engine::Behaviour {
    SPOKES_COMPONENT(Toucher)
public:
    int* touches = nullptr;
    void OnEnable() override { subscriptions_.Add(EventManager::OnPointerDown, {this, &Toucher::Touch}); }
    void Touch() { ++*touches; }

private:
    ScopedSubscriptions subscriptions_;
};

class Scoped : public ::testing::Test {
protected:
    void SetUp() override { EventManager::ClearAll(); }
    void TearDown() override { EventManager::ClearAll(); }
};

TEST_F(Scoped, ADestroyedOwnersHandlerIsGone) {
    engine::World world;
    int touches = 0;
    auto& go = engine::GameObject::Create("Bike");
    go.AddComponent<Toucher>().touches = &touches;
    EventManager::DoFirePointerDown();
    EXPECT_EQ(touches, 1);

    engine::Destroy(go);
    world.Frame(1.0 / 60); // frees the object at the frame's end
    ASSERT_FALSE(EventManager::OnPointerDown.HasSubscribers());
    EventManager::DoFirePointerDown(); // would call into the freed component
    EXPECT_EQ(touches, 1);
}

TEST_F(Scoped, AMoveCarriesTheSubscriptionAndAnAssignmentEndsTheOldOne) {
    int hits = 0, plainHits = 0;
    auto hit = EventHandler<void()>::Inline(&hits, [&hits] { ++hits; });
    auto plainHit = EventHandler<void()>::Inline(&plainHits, [&plainHits] { ++plainHits; });
    EventChannel<void()> channel;
    PlainEventChannel<void()> plain;
    {
        ScopedSubscription first(channel, hit);
        ScopedSubscription kept(std::move(first));
        first.Reset(); // NOLINT(bugprone-use-after-move): moved from, it owns nothing
        ScopedSubscription plainOne(plain, plainHit);
        ScopedSubscription plainKept;
        plainKept = std::move(plainOne);
        RaiseEvent(channel.Snapshot());
        RaiseEvent(plain.Snapshot());
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(plainHits, 1);

        kept = ScopedSubscription(plain, hit); // ends the channel subscription
        EXPECT_FALSE(channel.HasSubscribers());
        EXPECT_EQ(plain.Snapshot()->size(), 2u);
    }
    EXPECT_FALSE(plain.HasSubscribers());
}

} // namespace
