// Event hub: handler identity, the list a raise reads, the boss check's answer and the plain channel.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "flow/EventManager.h"

namespace {

// Subscriber whose methods append its name to a log it shares with other recorders, so a single
// vector shows the order across them. A handler is matched by the recorder's address and the
// method, so a copy of a recorder writes to the same log but counts as a different handler.
struct Recorder {
    std::vector<std::string>* log;
    std::string name;
    void Hit() { log->push_back(name); }
    // The cast drops the fraction, so 7.9 is logged as 7.
    void Height(float h) { log->push_back(name + ":" + std::to_string(static_cast<int>(h))); }
    bool Yes() {
        log->push_back(name);
        return true;
    }
    bool No() {
        log->push_back(name);
        return false;
    }
};

int freeCalls = 0;
void FreeHandler() { ++freeCalls; }

// The channels are static and hold the address of a and b, so they are emptied on both sides of a
// test. A handler left behind would write through a dead fixture in the next raise.
class Hub : public ::testing::Test {
protected:
    void SetUp() override { EventManager::ClearAll(); }
    void TearDown() override { EventManager::ClearAll(); }
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
};

TEST_F(Hub, RaisingWithoutSubscribersDoesNothing) {
    EventManager::DoFireLoadLevel();
    EventManager::DoFirePerformStunt(3);
    EventManager::DoFirePlayerDied({1, 2, 3}, {});
    EventManager::DoFireOnAdmobAdClosed();
    // With nobody to answer, the boss check must still return a value, and that value is false.
    EXPECT_FALSE(EventManager::DoFireCheckIfNextLevelIsBoss());
}

TEST_F(Hub, SubscriptionOrderDuplicatesAndLastEqualRemoval) {
    auto& ch = EventManager::OnLevelLoaded;
    ch.Subscribe({&a, &Recorder::Hit});
    ch.Subscribe({&b, &Recorder::Hit});
    ch.Subscribe({&a, &Recorder::Hit}); // twice: runs twice
    EventManager::DoFireLoadLevel();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

    log.clear();
    // From a, b, a the last a is dropped, leaving a, b. Removing the first match instead would
    // leave b, a, which the next check tells apart.
    ch.Unsubscribe({&a, &Recorder::Hit}); // the last copy goes
    EventManager::DoFireLoadLevel();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    // Absent handlers (other target, other method, never subscribed) leave the list alone.
    auto before = ch.Snapshot();
    // Same log and same method as a subscribed handler, but another address, so it must not match.
    Recorder c{&log, "c"};
    ch.Unsubscribe({&c, &Recorder::Hit});
    ch.Unsubscribe({&a, &Recorder::Yes});
    ch.Unsubscribe(&FreeHandler);
    // The snapshots themselves are compared, not their contents: a removal that finds nothing must
    // not even replace the list.
    EXPECT_EQ(ch.Snapshot(), before);

    ch.Unsubscribe({&a, &Recorder::Hit});
    ch.Unsubscribe({&b, &Recorder::Hit});
    EXPECT_FALSE(ch.HasSubscribers());
}

TEST_F(Hub, HandlersCarryTheFireArguments) {
    EventManager::OnPerformStunt.Subscribe({&a, &Recorder::Height});
    engine::Vector2 seen{};
    int owner = 0;
    // A lambda has no target object of its own, so Inline takes an owner address to stand for it.
    EventManager::OnPointerDrag.Subscribe(
        EventHandler<void(engine::Vector2)>::Inline(&owner, [&](engine::Vector2 v) { seen = v; }));
    EventManager::DoFirePerformStunt(7.9f);
    EventManager::DoFirePointerDrag({0.5f, -1});
    EXPECT_EQ(log, (std::vector<std::string>{"a:7"}));
    EXPECT_EQ(seen, engine::Vector2(0.5f, -1));
}

TEST_F(Hub, ARaiseUsesTheListItReadAtItsStart) {
    auto& ch = EventManager::OnLevelStarted;
    Recorder late{&log, "late"};
    // Edits the channel while it is being raised. The running raise keeps the list it began with,
    // self then a, so late stays silent; the second raise reads the new list, a then late.
    struct SelfRemover {
        std::vector<std::string>* log;
        Recorder* late;
        void Run() {
            log->push_back("self");
            EventManager::OnLevelStarted.Unsubscribe({this, &SelfRemover::Run});
            EventManager::OnLevelStarted.Subscribe({late, &Recorder::Hit});
        }
    } self{&log, &late};
    ch.Subscribe({&self, &SelfRemover::Run});
    ch.Subscribe({&a, &Recorder::Hit});
    EventManager::DoFireStartLevel();
    EXPECT_EQ(log, (std::vector<std::string>{"self", "a"}));
    log.clear();
    EventManager::DoFireStartLevel();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "late"}));
}

// The middle handler throws, so a has already run, b is never reached and the exception comes out
// of the DoFire call.
TEST_F(Hub, AThrowingHandlerStopsTheRaiseAndReachesTheRaiser) {
    int owner = 0;
    EventManager::OnNpcHit.Subscribe({&a, &Recorder::Hit});
    EventManager::OnNpcHit.Subscribe(
        EventHandler<void()>::Inline(&owner, [] { throw std::runtime_error("handler failed"); }));
    EventManager::OnNpcHit.Subscribe({&b, &Recorder::Hit});
    EXPECT_THROW(EventManager::DoFireNpcHit(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

// The mixed cases rule out combining answers: Yes then No gives false, so it is not an "or", and
// No then Yes gives true, so it is not an "and". The log size shows that no handler is skipped
// once an answer is known.
TEST_F(Hub, BossCheckRunsEverySubscriberAndAnswersWithTheLast) {
    struct Case {
        std::vector<bool (Recorder::*)()> handlers;
        bool answer;
    } cases[] = {
        {{&Recorder::Yes}, true},
        {{&Recorder::No}, false},
        {{&Recorder::Yes, &Recorder::No}, false},
        {{&Recorder::No, &Recorder::Yes}, true},
    };
    for (auto& c : cases) {
        // Without this the handlers of the previous case would still run and be counted.
        EventManager::ClearAll();
        log.clear();
        for (auto h : c.handlers)
            EventManager::OnCheckIfNextLevelIsBoss.Subscribe({&a, h});
        EXPECT_EQ(EventManager::DoFireCheckIfNextLevelIsBoss(), c.answer);
        EXPECT_EQ(log.size(), c.handlers.size());
    }
}

TEST_F(Hub, FreeAndInlineHandlersHaveIdentityToo) {
    freeCalls = 0;
    int ownerA = 0, ownerB = 0;
    // The lambda has one type however often inlineFor is called, so two handlers built for the
    // same owner compare equal while different owners stay apart.
    auto inlineFor = [](int* owner) { return EventHandler<void()>::Inline(owner, [] { ++freeCalls; }); };
    EventManager::OnPauseGame.Subscribe(&FreeHandler);
    EventManager::OnPauseGame.Subscribe(inlineFor(&ownerA));
    EventManager::OnPauseGame.Subscribe(inlineFor(&ownerB));
    EventManager::OnPauseGame.Unsubscribe(inlineFor(&ownerA)); // same lambda, same owner
    EventManager::DoFirePauseGame();
    // FreeHandler and the handler of ownerB remain, one call each.
    EXPECT_EQ(freeCalls, 2);
    EventManager::OnPauseGame.Unsubscribe(&FreeHandler);
    EventManager::OnPauseGame.Unsubscribe(inlineFor(&ownerB));
    EXPECT_FALSE(EventManager::OnPauseGame.HasSubscribers());
}

TEST_F(Hub, ThePlainChannelIsChangedByReadAndWriteBack) {
    EventManager::OnAdmobAdClosed += {&a, &Recorder::Hit};
    EventManager::OnAdmobAdClosed += {&b, &Recorder::Hit};
    EventManager::OnAdmobAdClosed -= {&a, &Recorder::Hit};
    EventManager::DoFireOnAdmobAdClosed();
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}

// Each thread adds 200 handlers and takes back 100 of its own, so 8 * 100 = 800 must remain. An
// update overwritten by another thread would change that count. The channel is never raised here,
// so the threads do not touch the shared log.
TEST_F(Hub, SubscriptionsFromManyThreadsAreNeverLost) {
    constexpr int kThreads = 8, kEach = 200;
    // Sized before the threads start, since handlers keep the address of an element and growth
    // would move it.
    std::vector<Recorder> recorders(kThreads, Recorder{&log, "x"});
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                EventManager::OnBoundaryHit.Subscribe({&recorders[t], &Recorder::Hit});
            for (int i = 0; i < kEach / 2; ++i)
                EventManager::OnBoundaryHit.Unsubscribe({&recorders[t], &Recorder::Hit});
        });
    // The count is final only once the threads are joined.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(EventManager::OnBoundaryHit.Snapshot()->size(), static_cast<size_t>(kThreads * kEach / 2));
}

} // namespace
