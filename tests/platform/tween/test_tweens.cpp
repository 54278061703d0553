// Tweens: loops, clocks, callbacks, controls, transform tweens, ids and targets, and safety.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"

using namespace engine;

namespace {

// Four steps make one second, so Frames(2) is the halfway point of the one-second tweens used in
// most tests here.
constexpr double kStep = 0.25; // exact in binary, so sampled values are exact too

// Gives each test a World to step and one float to animate. FloatTo's tween reads and writes
// `value` through lambdas that capture the fixture, so it must not run once the fixture is gone.
struct Fixture : ::testing::Test {
    World world;
    float value = 0;
    Tween FloatTo(float end, float duration) {
        return Tweens().To<float>([this] { return value; }, [this](const float& v) { value = v; }, end, duration);
    }
    void Frames(int n, double dt = kStep) {
        for (int i = 0; i < n; ++i)
            world.Frame(dt);
    }
};

// ---- loops ---------------------------------------------------------------------------------

struct LoopCase {
    // Expected values a quarter of the way into the second and third passes, and after the last
    // one.
    const char* name;
    LoopType type;
    float at1_25, at2_25, atEnd; // 0 -> 10 over 1 s, 3 passes, linear
};

class Loops : public Fixture, public ::testing::WithParamInterface<LoopCase> {};

// At 1.25 s the second pass is at 0.25: Restart gives 2.5 again, Yoyo is coming back from 10 and
// gives 7.5, and Incremental adds the finished pass for 12.5. At 2.25 s the same reasoning gives
// 2.5, 2.5 and 22.5. With three passes Yoyo's last one runs forwards, so it ends at 10 and not at
// 0.
TEST_P(Loops, ValuesAcrossPassesAndOneCompletion) {
    const auto& c = GetParam();
    int completes = 0;
    FloatTo(10, 1).SetEase(Ease::Linear).SetLoops(3, c.type).OnComplete([&] { ++completes; });
    Frames(5); // 1.25 s
    EXPECT_FLOAT_EQ(value, c.at1_25);
    Frames(4); // 2.25 s
    EXPECT_FLOAT_EQ(value, c.at2_25);
    Frames(8); // well past 3 s
    EXPECT_FLOAT_EQ(value, c.atEnd);
    // Completion belongs to the whole tween and not to each pass, so three passes give one call,
    // after which the tween leaves the active list.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(Tweens().activeCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, Loops,
                         ::testing::Values(LoopCase{"Restart", LoopType::Restart, 2.5f, 2.5f, 10},
                                           LoopCase{"Yoyo", LoopType::Yoyo, 7.5f, 2.5f, 10},
                                           LoopCase{"Incremental", LoopType::Incremental, 12.5f, 22.5f, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fixture, YoyoMirrorsTheEaseOnTheWayBack) {
    FloatTo(1, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    Frames(1);
    EXPECT_FLOAT_EQ(value, 0.0625f); // out: InQuad(0.25)
    // At 1.25 s the way back stands at position 0.75 of the same curve, and 0.75 squared is
    // 0.5625. Easing the return as a fresh InQuad from 1 to 0 would give 0.9375 instead.
    Frames(4);
    EXPECT_FLOAT_EQ(value, 0.5625f); // back at 1.25 s: InQuad(0.75)
}

TEST_F(Fixture, EndlessLoopsNeverCompleteAndCompleteDoesNothing) {
    bool completed = false;
    Tween t = FloatTo(1, 1).SetLoops(-1).OnComplete([&] { completed = true; });
    // Forty frames are 10 s, which is ten whole passes. With -1 loops there is no final value to
    // jump to, so Complete must leave the tween running.
    Frames(40);
    t.Complete();
    EXPECT_FALSE(completed);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(t.CompletedLoops(), 10);
}

// ---- clocks --------------------------------------------------------------------------------

TEST_F(Fixture, RealTimeRunsUnderTimeScaleZeroGameTimeWaits) {
    float game = 0, real = 0;
    int realCalls = 0, gameCalls = 0;
    // No SetUpdate here, so this tween shows the default clock, which is game time.
    Tweens().To<float>([&] { return game; }, [&](const float& v) { game = v; }, 1, 1).SetEase(Ease::Linear);
    Tweens()
        .To<float>([&] { return real; }, [&](const float& v) { real = v; }, 1, 1)
        .SetEase(Ease::Linear)
        .SetUpdate(TimeMode::Real);
    // No clock is named, and the call still fires at time scale 0: DelayedCall defaults to real
    // time, unlike the value tweens above.
    Tweens().DelayedCall(0.5f, [&] { ++realCalls; });
    Tweens().DelayedCall(
        0.5f, [&] { ++gameCalls; }, TimeMode::Game);
    Time::SetTimeScale(0);
    Frames(2);
    EXPECT_FLOAT_EQ(real, 0.5f);
    EXPECT_EQ(realCalls, 1);
    Frames(4);
    EXPECT_FLOAT_EQ(real, 1);
    EXPECT_FLOAT_EQ(game, 0);
    EXPECT_EQ(gameCalls, 0);
    Time::SetTimeScale(0.5f); // slow motion: half speed
    // Two frames at half speed are 0.25 s of game time: a quarter of the game tween, but only half
    // of the 0.5 s delay. The next two frames complete the delay.
    Frames(2);
    EXPECT_FLOAT_EQ(game, 0.25f);
    EXPECT_EQ(gameCalls, 0);
    Frames(2);
    EXPECT_EQ(gameCalls, 1);
}

TEST_F(Fixture, DelayWaitsAndStartValueIsReadWhenTheTweenStarts) {
    std::vector<std::string> seen;
    Tween t = FloatTo(10, 1)
                  .SetEase(Ease::Linear)
                  .SetDelay(0.5f)
                  .OnStart([&] { seen.push_back("start@" + std::to_string(static_cast<int>(value))); })
                  .OnUpdate([&] { seen.push_back("update"); });
    Frames(1);
    value = 6; // changed during the delay: the tween starts from here
    Frames(2); // the delay ends exactly at the second frame: it starts there, unmoved
    // OnStart comes before the first OnUpdate, and the frame that ends the delay sends an update
    // even though no tween time has passed yet.
    EXPECT_EQ(seen, (std::vector<std::string>{"start@6", "update", "update"}));
    EXPECT_FLOAT_EQ(value, 7); // 6 + 4 * 0.25
    // Elapsed leaves the delay out: three frames are 0.75 s, less the 0.5 s wait.
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.25f);
}

// ---- callbacks and controls ----------------------------------------------------------------

struct EndCase {
    // One way of ending a tween and what should follow. `act` is a plain function pointer, so its
    // lambdas cannot capture and have to reach the tween through the handle, its id or its target.
    const char* name;
    void (*act)(Tween&);
    bool completeCalled;
    float value; // 0 -> 8 linear over 1 s, acted on at 0.5 s
};

class Ending : public Fixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Ending, KillVersusComplete) {
    const auto& c = GetParam();
    int completes = 0;
    // The tween carries both an id and a target so that every row can find it; the address of
    // `value` serves as the key that KillTweensOf matches.
    Tween t = FloatTo(8, 1).SetEase(Ease::Linear).SetId("row").SetTarget(&value).OnComplete([&] { ++completes; });
    Frames(2);
    c.act(t);
    // The extra frames run past the tween's natural end, which shows that a killed value stays at
    // 4 and that completion is not reported a second time.
    Frames(4);
    EXPECT_EQ(completes, c.completeCalled ? 1 : 0);
    EXPECT_FLOAT_EQ(value, c.value);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens().activeCount(), 0u);
}

// Acting at 0.5 s finds the value at 4. A plain kill freezes it there without OnComplete, while
// completing, or killing with true, moves it to 8 and calls OnComplete once.
INSTANTIATE_TEST_SUITE_P(
    Table, Ending,
    ::testing::Values(EndCase{"Kill", [](Tween& t) { t.Kill(); }, false, 4},
                      EndCase{"KillCompleting", [](Tween& t) { t.Kill(true); }, true, 8},
                      EndCase{"Complete", [](Tween& t) { t.Complete(); }, true, 8},
                      EndCase{"KillTweensOf", [](Tween& t) { Tweens().KillTweensOf(t.target()); }, false, 4},
                      EndCase{"KillById", [](Tween& t) { Tweens().KillById(t.id()); }, false, 4},
                      EndCase{"CompleteById", [](Tween& t) { Tweens().CompleteById(t.id()); }, true, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fixture, PauseRewindPlayBackwardsAndIsPlaying) {
    int completes = 0;
    // Without SetAutoKill(false) the tween would be dropped on completion, and the backwards,
    // rewind and restart steps below would have nothing to act on.
    Tween t = FloatTo(8, 1).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] { ++completes; });
    Frames(2);
    t.Pause();
    Frames(2);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_FLOAT_EQ(value, 4);
    t.Play();
    Frames(4);
    EXPECT_FLOAT_EQ(value, 8);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive()); // auto-kill off: it stays
    EXPECT_EQ(completes, 1);
    t.PlayBackwards();
    Frames(1);
    EXPECT_FLOAT_EQ(value, 6);
    EXPECT_TRUE(t.IsPlaying());
    // From 6 the value needs three frames to reach 0; the two left over show that it stops there
    // instead of running on.
    Frames(5);
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_FALSE(t.IsPlaying()); // back at the start it waits
    t.PlayForward();
    Frames(2);
    EXPECT_FLOAT_EQ(value, 4);
    t.Rewind();
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_FALSE(t.IsPlaying());
    t.Restart();
    Frames(8);
    // The second completion comes from the restarted run. Arriving back at the start and rewinding
    // do not count as completing.
    EXPECT_EQ(completes, 2);
}

// Three tweens share two ids and two targets, crossed so that selecting by id gives x and y while
// selecting by target &b gives y and z.
TEST_F(Fixture, IdsAndTargetsSelectTheirTweensOnly) {
    int a = 0, b = 0;
    float x = 0, y = 0, z = 0;
    auto make = [&](float& slot) {
        return Tweens().To<float>([&slot] { return slot; }, [&slot](const float& v) { slot = v; }, 1, 1);
    };
    make(x).SetId("End").SetTarget(&a);
    make(y).SetId("End").SetTarget(&b);
    make(z).SetId("Other").SetTarget(&b);
    // The by-id and by-target calls return how many tweens they selected.
    EXPECT_EQ(Tweens().PauseById("End"), 2);
    Frames(1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_GT(z, 0);
    EXPECT_TRUE(Tweens().IsTweening(&b));
    EXPECT_FALSE(Tweens().IsTweening(&a)); // paused
    EXPECT_EQ(Tweens().PlayById("End"), 2);
    EXPECT_EQ(Tweens().KillTweensOf(&b), 2);
    // Killing by target &b removed y and z, so x is the one left, although y had the same id.
    EXPECT_EQ(Tweens().activeCount(), 1u);
    EXPECT_EQ(Tweens().KillById(""), 0); // no id selects nothing
}

// ---- transforms ----------------------------------------------------------------------------

TEST_F(Fixture, WorldAndLocalMovesAndScale) {
    auto& parent = GameObject::Create("Parent");
    parent.transform().SetPosition({10, 0, 0});
    auto& child = GameObject::Create("Child");
    // Passing false keeps the child's local position, so it moves with the parent to world x = 10.
    // The Move below then changes only y, and local x stays at 0.
    child.transform().SetParent(&parent.transform(), false);
    Tweens().Move(child.transform(), {10, 4, 0}, 1).SetEase(Ease::Linear);
    Tweens().Scale(child.transform(), 3, 1).SetEase(Ease::Linear);
    // Halfway, y is at 2 of 4 and the scale has gone from 1 to 2 on its way to 3.
    Frames(2);
    EXPECT_NEAR(child.transform().position().y, 2, 1e-5);
    EXPECT_NEAR(child.transform().localPosition().x, 0, 1e-5);
    EXPECT_NEAR(child.transform().localScale().x, 2, 1e-5);
    Frames(2);
    // Axis 1 is y. As a relative move, -1 is added to the current 4 and gives 3; without
    // SetRelative the tween would head for y = -1.
    Tweens().LocalMoveAxis(child.transform(), 1, -1, 0.5f).SetRelative();
    Frames(2);
    EXPECT_NEAR(child.transform().localPosition().y, 3, 1e-5);
    EXPECT_NEAR(child.transform().position().x, 10, 1e-5);
}

// One rotate mode and the yaw it should show at the halfway point.
struct TurnCase {
    const char* name;
    RotateMode mode;
    float halfwayYaw; // 0 -> 270 about y; Fast goes the short way round
};

class Turns : public Fixture, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turns, FastTakesTheShortWayBeyond360FollowsTheAngles) {
    const auto& c = GetParam();
    auto& go = GameObject::Create("Spinner");
    Tweens().LocalRotate(go.transform(), {0, 270, 0}, 1, c.mode).SetEase(Ease::Linear);
    Frames(2);
    // Angle compares orientations and not the written angles, so -90 and 270 count as the same
    // turn. Both modes therefore share the final check, and only the halfway one tells them apart:
    // half of -90 is -45, half of 270 is 135.
    EXPECT_NEAR(math::Angle(go.transform().localRotation(), math::Euler(0, c.halfwayYaw, 0)), 0, 0.01);
    Frames(2);
    EXPECT_NEAR(math::Angle(go.transform().localRotation(), math::Euler(0, 270, 0)), 0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Table, Turns,
                         ::testing::Values(TurnCase{"Fast", RotateMode::Fast, -45},
                                           TurnCase{"FastBeyond360", RotateMode::FastBeyond360, 135}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fixture, SteadyTurnIncrementsPastFullCircles) {
    auto& go = GameObject::Create("Holder");
    go.transform().SetLocalEulerAngles({0, 0, 0});
    // 360 degrees is the same orientation as 0, so the short way round would not turn at all;
    // following the written angles is what makes this spin.
    Tweens()
        .LocalRotate(go.transform(), {0, 360, 0}, 1, RotateMode::FastBeyond360)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    // Each frame adds 90 degrees. Seven of them reach 630, which crosses the loop boundary at 360
    // and shows no jump or pause there.
    for (int quarter = 1; quarter <= 7; ++quarter) {
        Frames(1);
        EXPECT_NEAR(math::Angle(go.transform().localRotation(), math::Euler(0, 90.0f * quarter, 0)), 0, 0.01)
            << quarter;
    }
}

TEST_F(Fixture, ColourAndFadeTweens) {
    Color c{1, 0, 0, 1};
    Tweens().ColorTo([&] { return c; }, [&](const Color& v) { c = v; }, Color{0, 0, 1, 1}, 1).SetEase(Ease::Linear);
    // Both tweens write the whole colour, so the one-second delay starts the fade just as the
    // colour change ends.
    Tweens().Fade([&] { return c; }, [&](const Color& v) { c = v; }, 0, 1).SetEase(Ease::Linear).SetDelay(1);
    Frames(2);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.5f);
    // Six frames are 1.5 s: the colour change is finished and the fade is halfway. Blue staying at
    // 1 shows that Fade alters alpha alone.
    Frames(4);
    EXPECT_FLOAT_EQ(c.b, 1);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
}

// ---- safety --------------------------------------------------------------------------------

TEST_F(Fixture, DestroyedTargetStopsItsTweensQuietly) {
    auto& go = GameObject::Create("Coin");
    bool completed = false;
    Tween t = Tweens().LocalMove(go.transform(), {0, 5, 0}, 1).OnComplete([&] { completed = true; });
    Frames(1);
    // Destroying the object ends the tween as a plain kill would, without OnComplete; `go` must
    // not be used from here on.
    Destroy(go);
    Frames(1);
    t.Complete(); // late control on a dead target
    Frames(5);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens().activeCount(), 0u);
}

TEST_F(Fixture, CallbacksMayControlTweensMidPass) {
    float other = 0;
    std::vector<Tween> made;
    FloatTo(1, 0.25f).OnComplete([&] {
        // Runs while the system is in the middle of its pass, so killing every tween and adding
        // one must not upset that pass.
        Tweens().KillAll();
        made.push_back(Tweens().To<float>([&] { return other; }, [&](const float& v) { other = v; }, 1, 0.25f));
    });
    FloatTo(2, 1);
    // The new tween must not advance in the frame that created it: its whole duration is one step,
    // so it would already have finished and the count would be 0.
    Frames(1);
    EXPECT_EQ(Tweens().activeCount(), 1u); // only the one made in the callback
    Frames(1);
    EXPECT_FLOAT_EQ(other, 1);
}

TEST_F(Fixture, ThrowingCallbackIsLoggedAndTheRestRuns) {
    std::vector<std::string> errors;
    // The sink writes into a local vector by reference, so it is removed before the test returns.
    int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    int completes = 0;
    // Both this tween and the delayed call below fall due in the same frame, so an exception that
    // escaped the callback could stop the other from running.
    FloatTo(1, 0.25f).SetId("bad").OnComplete([] { throw std::runtime_error("boom"); });
    Tweens().DelayedCall(0.25f, [&] { ++completes; });
    Frames(1);
    Log::RemoveSink(sink);
    EXPECT_EQ(completes, 1);
    ASSERT_EQ(errors.size(), 1u);
    // The log entry has to identify the tween by its id and carry the exception's own text.
    EXPECT_NE(errors[0].find("'bad'"), std::string::npos);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST_F(Fixture, HandleOutlivesItsTween) {
    // Lasts a single step, so it finishes and is dropped by default while the handle `t` is still
    // held. Calls through such a handle must do nothing.
    Tween t = FloatTo(1, 0.25f);
    Frames(2);
    EXPECT_FALSE(t.IsActive());
    t.Play();
    t.Rewind();
    t.Kill(true);
    EXPECT_FALSE(t.IsPlaying());
    // A default-made handle refers to no tween: it tests as false and accepts calls without
    // effect.
    Tween none;
    none.Complete();
    EXPECT_FALSE(none);
}

} // namespace
