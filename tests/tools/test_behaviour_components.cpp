// The tool library's behaviour components: delayed actions, event assets, the timer, quality by
// memory, the screen-edge marker and the single-instance base.
#include <cmath>
#include <optional>

#include "ToolsTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tools/CanvasExtensions.h"
#include "tools/DeviceComponents.h"
#include "tools/EventWithDelay.h"
#include "tools/GameEvent.h"
#include "tools/Singleton.h"
#include "tools/Timer.h"
#include "tools/UIIndicatorPosition.h"

using namespace engine;
using namespace Keldrin::Tools;
using Keldrin::Events::GameEvent;
using Keldrin::Events::GameEventListener;

namespace {

// Drives the tool components through a stepped world and checks what listeners, labels, settings
// and positions show afterwards. The fixtures build their scene in Make or SetUp, and the tests
// move the game clock with Frames or Seconds, so delays are measured in game time and not in real
// waiting. Some state outlives a single world, such as the quality settings, the memory override
// and the singleton, and the tests that touch it put it back before they end.
class DelayedEvents : public ToolWorld {
protected:
    // Three entries, 0, 1 and 2 s; each records the game time it ran at.
    EventWithDelay& Make(bool all, bool onStart) {
        GameObject& go = GameObject::Create("Events");
        auto& e = go.AddComponent<EventWithDelay>();
        e.all = all;
        e.triggerOnStart = onStart;
        const char* names[] = {"first", "second", "third"};
        // The list gets its full size before the listeners are attached, so no entry moves
        // afterwards.
        e.events.resize(3);
        for (size_t i = 0; i < 3; ++i) {
            e.events[i].name = names[i];
            e.events[i].delay = static_cast<float>(i);
        }
        // i is captured by value, so each listener keeps its own index. t0 is read through this
        // when the entry runs, which is why it can be set after the listeners are added.
        for (size_t i = 0; i < 3; ++i)
            e.events[i].onDoEvent.AddListener([this, i] { ran.push_back({i, Time::time() - t0}); });
        t0 = Time::time();
        return e;
    }
    struct Run {
        // index is the position in the events list, and at is in game seconds since Make returned.
        size_t index;
        double at;
    };
    std::vector<Run> ran;
    double t0 = 0;
};

TEST_F(DelayedEvents, AllEntriesRunAtTheirDelaysAndDisablingCancelsThePendingOne) {
    // Switching the object off, or only the component.
    for (bool wholeObject : {true, false}) {
        ran.clear();
        EventWithDelay& e = Make(true, true);
        // 1.5 seconds lies between the second delay (1 s) and the third (2 s), so exactly one
        // entry is still pending when the component is switched off.
        Seconds(1.5);
        if (wholeObject)
            e.gameObject().SetActive(false);
        else
            e.SetEnabled(false);
        EXPECT_EQ(e.pendingCount(), 0);
        // This takes the clock to 3.5 seconds, well past the third delay, so an entry that was not
        // really cancelled would show up as a third run.
        Seconds(2);
        ASSERT_EQ(ran.size(), 2u) << wholeObject;
        // An entry can only run on a frame, so it may be late by up to one frame. The small extra
        // absorbs rounding.
        const double frame = kFrame + 1e-6;
        EXPECT_EQ(ran[0].index, 0u);
        EXPECT_NEAR(ran[0].at, 0, frame);
        EXPECT_EQ(ran[1].index, 1u);
        EXPECT_NEAR(ran[1].at, 1, frame);
        Destroy(e.gameObject());
    }
}

TEST_F(DelayedEvents, OneEntryByIndexOrNameAndNothingOutsideTheList) {
    struct Case {
        std::optional<int> index;
        // Used only when index is empty.
        std::string name;
        std::vector<size_t> expected;
    } cases[] = {
        {1, "", {1}}, {3, "", {}}, {-1, "", {}}, {std::nullopt, "third", {2}}, {std::nullopt, "Third", {}},
    };
    for (const Case& c : cases) {
        ran.clear();
        // With triggerOnStart off, whatever runs comes from the DoEvent call below.
        EventWithDelay& e = Make(false, false);
        if (c.index)
            e.DoEvent(*c.index);
        else
            e.DoEvent(c.name);
        // Longer than the longest delay of 2 seconds, so an entry that should not have started
        // would be seen as well.
        Seconds(2.5);
        std::vector<size_t> got;
        for (const Run& r : ran)
            got.push_back(r.index);
        EXPECT_EQ(got, c.expected) << (c.index ? std::to_string(*c.index) : c.name);
        Destroy(e.gameObject());
    }
}

TEST_F(DelayedEvents, ADisabledComponentStartsNothing) {
    // triggerOnStart is off so that the three calls below are the only possible triggers: the
    // whole list, one by index and one by name.
    EventWithDelay& e = Make(true, false);
    e.SetEnabled(false);
    e.DoEvents();
    e.DoEvent(0);
    e.DoEvent("first");
    Seconds(2.5);
    EXPECT_TRUE(ran.empty());
}

TEST_F(ToolWorld, GameEventKeepsOneEntryPerListenerAndPassesNoSenderForDataOnly) {
    auto event = std::make_shared<GameEvent>();
    GameObject& go = GameObject::Create("Listener");
    auto& listener = go.AddComponent<GameEventListener>();
    listener.SetGameEvent(event);
    event->RegisterListener(&listener);
    event->RegisterListener(&listener);
    ASSERT_EQ(event->listeners.size(), 1u);

    int calls = 0;
    // Starts as a real pointer, so the null check below passes only if the listener was really
    // handed a null sender.
    Component* sender = &listener;
    std::any data;
    listener.response.AddListener([&](Component* s, const std::any& d) {
        ++calls;
        sender = s;
        data = d;
    });
    event->Invoke(std::any(42));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, nullptr);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::any_cast<int>(data), 42);

    // Disabled, it hears nothing; a destroyed listener leaves the shared asset.
    listener.SetEnabled(false);
    event->Invoke();
    EXPECT_EQ(calls, 1);
    // Switched on again so that the destruction is tried on an enabled listener.
    listener.SetEnabled(true);
    DestroyImmediate(go);
    EXPECT_TRUE(event->listeners.empty());
}

TEST_F(ToolWorld, TimerShowsWholeSecondsAndCompletesTheFrameAfterReachingZero) {
    GameObject& go = GameObject::Create("Timer");
    auto& text = go.AddComponent<Text>();
    auto& timer = go.AddComponent<Timer>();
    timer.timerText.Reset(&text);
    std::vector<float> ticks;
    int completions = 0;
    // Both callbacks note the frame and the tick count, so the test can tell whether completion
    // came in the same frame as the last tick or in the one after.
    size_t ticksAtCompletion = 0;
    uint64_t lastTickFrame = 0, completionFrame = 0;
    timer.timerTick.AddListener([&](float left) {
        ticks.push_back(left);
        lastTickFrame = Time::frameCount();
    });
    timer.timerComplete.AddListener([&] {
        ++completions;
        ticksAtCompletion = ticks.size();
        completionFrame = Time::frameCount();
    });
    timer.StartTimer();
    world.Frame(0.001);
    EXPECT_EQ(text.text(), "00:59");
    // 125.7 seconds are 2 minutes and 5.7 seconds. The fraction is cut off, as rounding would give
    // 02:06.
    EXPECT_EQ(Timer::Format(125.7f), "02:05");

    timer.timeRemaining = 0.03f;
    // Drops the tick from the 1 ms frame above, so only the final countdown is counted.
    ticks.clear();
    // One frame more than the countdown needs: two count, the third completes, and the fourth
    // would reveal a second completion.
    Frames(4);
    EXPECT_EQ(completions, 1);
    // Two counting frames (0.03 -> 0.013 -> -0.003), then the completion frame, then nothing.
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticksAtCompletion, 2u);
    EXPECT_EQ(completionFrame, lastTickFrame + 1);
    // The last tick passes on the value below zero as it is, while the label still reads 00:00.
    EXPECT_LE(ticks.back(), 0);
    EXPECT_EQ(text.text(), "00:00");
    EXPECT_FALSE(timer.timerIsRunning);
}

TEST(AutoQualitySetting, TextureSizeAndSyncFollowTheDeviceMemory) {
    // Each row gives the memory figures first and then the expected settings. The rows sit on both
    // sides of each limit: 1499, 1500 and 1501 expect texture limits of 2, 0 and 1. Sync with two
    // bones needs memory above 3200 and graphics memory above 900 together, so 3200 with 2000 and
    // 3201 with 900 both leave it off.
    struct Case {
        int memory, graphics;
        int textureLimit, vsync, bones;
    } cases[] = {
        {1499, 0, 2, 0, 4}, {1500, 0, 0, 0, 4},    {1501, 0, 1, 0, 4},   {2499, 0, 1, 0, 4},
        {2500, 0, 0, 0, 4}, {3200, 2000, 0, 0, 4}, {3201, 900, 0, 0, 4}, {3201, 901, 0, 1, 2},
    };
    for (const Case& c : cases) {
        // The settings are static, so each row starts from a reset. Sync is set to 0 so that a 1
        // can only come from Apply.
        QualitySettings::Reset();
        QualitySettings::SetVSyncCount(0);
        AutoQualitySetting::Apply(c.memory, c.graphics);
        EXPECT_EQ(QualitySettings::globalTextureMipmapLimit(), c.textureLimit) << c.memory;
        EXPECT_EQ(QualitySettings::vSyncCount(), c.vsync) << c.memory << "/" << c.graphics;
        EXPECT_EQ(QualitySettings::skinWeights(), c.bones) << c.memory << "/" << c.graphics;
    }
    // The component reads the device's figures when it starts.
    QualitySettings::Reset();
    Application::OverrideMemoryMB(1501, 1000);
    {
        // The inner scope ends this world before the override and the settings are put back below.
        World world;
        GameObject::Create("Quality").AddComponent<AutoQualitySetting>();
        world.Frame(1.0 / 60);
        EXPECT_EQ(QualitySettings::globalTextureMipmapLimit(), 1);
    }
    // Both are shared by the whole test program, and later tests would otherwise see this device's
    // figures.
    Application::OverrideMemoryMB(-1, -1);
    QualitySettings::Reset();
}

class Indicator : public ToolWorld {
protected:
    void SetUp() override {
        // The screen size is fixed before the camera and canvas exist, so the projections do not
        // depend on the machine running the test.
        Application::SetScreenSize(540, 960);
        GameObject& camObj = GameObject::Create("Camera");
        camObj.SetTag("MainCamera");
        camera = &camObj.AddComponent<Camera>();
        GameObject& canvasObj = GameObject::Create("Canvas");
        canvas = &canvasObj.AddComponent<Canvas>();
        GameObject& marker = GameObject::Create("Marker");
        marker.transform().SetParent(&canvasObj.transform(), false);
        rect = &marker.AddComponent<RectTransform>();
        // The expected edge positions below use these two numbers as margins, 100 across and 80
        // down.
        rect->sizeDelta = {100, 80};
        indicator = &marker.AddComponent<UIIndicatorPosition>();
        indicator->container.Reset(canvasObj.GetComponent<RectTransform>());
        target = &GameObject::Create("Target").transform();
        indicator->referencePosition.Reset(target);
        // Lets the canvas be laid out before a test reads the container's size.
        Frames(2);
    }
    // The canvas is laid out again between frames, so the check reads the position where it is made.
    Vector2 MarkerFor(Vector3 at) {
        target->SetPosition(at);
        return indicator->ClampToWindow();
    }
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* rect = nullptr;
    UIIndicatorPosition* indicator = nullptr;
    Transform* target = nullptr;
};

TEST_F(Indicator, AheadTheMarkerSitsOnTheTargetBehindItIsSwungRoundAndPinnedToTheEdge) {
    // Positions are measured from the middle of the container, so its edges lie at plus and minus
    // half its size.
    const Vector2 half = indicator->container->size() * 0.5f;
    // Within 60 degrees of the view: the target's own projection.
    for (Vector3 at : {Vector3(0, 0, 10), Vector3(2, 1, 10)}) {
        const Vector2 expected = CanvasExtensions::WorldToCanvas(*canvas, at, camera);
        const Vector2 got = MarkerFor(at);
        EXPECT_NEAR(got.x, expected.x, 0.5f);
        EXPECT_NEAR(got.y, expected.y, 0.5f);
    }
    // Behind and to the right: swung round in front, off to the right, held a marker's width inside.
    Vector2 behindRight = MarkerFor({5, 0, -10});
    // The margin is the full marker width, not half of it. In a container 540 wide, half.x is 270
    // and the marker stops at 170, or at -170 for the mirrored target below.
    EXPECT_NEAR(behindRight.x, half.x - 100, 0.5f);
    EXPECT_NEAR(behindRight.y, 0, 0.5f);
    Vector2 behindLeft = MarkerFor({-5, 0, -10});
    EXPECT_NEAR(behindLeft.x, 100 - half.x, 0.5f);
    // Far above and behind: pinned at the top edge too.
    Vector2 above = MarkerFor({5, 200, -10});
    EXPECT_NEAR(above.y, half.y - 80, 0.5f);
    // Every frame moves the marker there.
    Frames(1);
    // The target is still where the last MarkerFor call put it, to the right of the camera, so the
    // frame has to leave the marker on the right-hand side.
    EXPECT_GT(rect->anchoredPosition().x, 100);
}

// Adds nothing of its own, so what the test below sees is the behaviour of the base. Its class
// name matters, as the object made on demand is expected to carry it.
class Announcer : public Singleton<Announcer> {
    SPOKES_COMPONENT(Announcer)
};

TEST_F(ToolWorld, SingletonFindsCreatesKeepsOneAndForgetsTheDestroyedOne) {
    GameObject& first = GameObject::Create("First");
    auto& a = first.AddComponent<Announcer>();
    EXPECT_EQ(Announcer::Ins(), &a);
    GameObject& second = GameObject::Create("Second");
    second.AddComponent<Announcer>();
    // The Ref turns false once its object is destroyed, whereas the plain reference above could
    // not be checked after that.
    Ref<GameObject> secondRef(&second);
    Frames(1);
    EXPECT_FALSE(secondRef); // a second instance takes its whole object with it
    DestroyImmediate(first);
    // Asked before Ins(), because Ins() makes a new instance when there is none.
    EXPECT_FALSE(Announcer::HasInstance());
    Announcer* made = Announcer::Ins();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->gameObject().name(), "Announcer");
    // Removes the instance made on demand, so that it is not left behind for a later test.
    DestroyImmediate(made->gameObject());
}

} // namespace
