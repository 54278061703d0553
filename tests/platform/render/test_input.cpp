// Input: frame state from queued pointer events, the multi-touch switch, keys, and scripted input playback.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/World.h"
#include "platform/render/Input.h"
#include "platform/render/ScriptedInput.h"

using namespace engine;

namespace {

// Checks how queued events become the input state of one frame. Pointer, key and text events wait
// in Input until BeginFrame turns them into touches, mouse buttons, key edges, text and the
// pointer event list, so the tests queue, begin a frame and then look. That state and the
// multi-touch switch are static, so the fixture resets both before and after each test. The script
// tests reach the same state through a World's frames, or work on ScriptedInput directly by
// parsing text and feeding it times.
class InputFrames : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Application::SetMultiTouchEnabled(true);
    }
    void TearDown() override {
        Input::Reset();
        Application::SetMultiTouchEnabled(true);
    }
};

TEST_F(InputFrames, MouseAsOneFingerThroughItsPhases) {
    Input::QueuePointer(PointerEventType::Down, 0, {10, 20});
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    Input::BeginFrame(); // nothing happened
    // A held finger stays in the touch list without new events, but its Down edge lasts a single
    // frame.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));

    Input::QueuePointer(PointerEventType::Move, 0, {15, 20});
    Input::QueuePointer(PointerEventType::Move, 0, {18, 22});
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta spans the whole frame, from (10, 20) to (18, 22), and not just the last move,
    // which alone would give (3, 2). Both moves still appear as separate events.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(8, 2));
    EXPECT_EQ(Input::pointerEvents().size(), 2u);

    Input::QueuePointer(PointerEventType::Up, 0, {18, 22});
    Input::BeginFrame();
    // A lifted finger is reported once more as Ended, and is gone from the list a frame later.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
    // The mouse position outlives the touch and keeps the place of the last event.
    EXPECT_EQ(Input::mousePosition(), Vector2(18, 22));
}

TEST_F(InputFrames, AQuickTapKeepsBothEventsInOneFrame) {
    Input::QueuePointer(PointerEventType::Down, 0, {5, 5});
    Input::QueuePointer(PointerEventType::Up, 0, {5, 5});
    Input::BeginFrame();
    ASSERT_EQ(Input::pointerEvents().size(), 2u);
    EXPECT_EQ(Input::pointerEvents()[0].type, PointerEventType::Down);
    EXPECT_EQ(Input::pointerEvents()[1].type, PointerEventType::Up);
    // Both edges are true in the same frame, so a tap shorter than a frame is not lost to code
    // that polls the buttons. The touch itself shows only its final phase.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputFrames, FingersGetTheLowestFreeIdAndMultiTouchOffKeepsOnlyTheFirst) {
    Input::QueuePointer(PointerEventType::Down, 101, {1, 1});
    Input::QueuePointer(PointerEventType::Down, 102, {2, 2});
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 2);
    // The ids passed in, 101 and 102, are mapped to small finger ids starting at 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    Input::QueuePointer(PointerEventType::Up, 101, {1, 1});
    // This frame reports finger 0 as Ended. Its id is free from the next frame on, so the new
    // finger is queued after it.
    Input::BeginFrame();
    Input::QueuePointer(PointerEventType::Down, 103, {3, 3});
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0) << "the freed id is reused";
    // The new finger comes first in the list although the finger with id 1 has been down longer,
    // so a touch's index says nothing about its age.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(3, 3));

    // Two fingers are still down here; clearing them keeps them out of the single-touch half of
    // the test.
    Input::Reset();
    Application::SetMultiTouchEnabled(false);
    Input::QueuePointer(PointerEventType::Down, 101, {1, 1});
    Input::QueuePointer(PointerEventType::Down, 102, {2, 2});
    Input::QueuePointer(PointerEventType::Move, 102, {9, 9});
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(1, 1));
    // Of the three queued events only the first finger's Down is left: the second finger's events
    // are dropped from the event list too, not just from the touches.
    EXPECT_EQ(Input::pointerEvents().size(), 1u);
    Input::QueuePointer(PointerEventType::Up, 101, {1, 1});
    Input::QueuePointer(PointerEventType::Up, 102, {9, 9});
    Input::BeginFrame();
    // The first frame shows the finger as Ended and the second removes it.
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
    Input::QueuePointer(PointerEventType::Down, 102, {4, 4});
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 1) << "once the first finger lifts, a new first finger counts";
}

// Pointer 7 never went down, so its move and lift must create neither a touch nor an event.
TEST_F(InputFrames, StrayEventsAreIgnored) {
    Input::QueuePointer(PointerEventType::Move, 7, {1, 1});
    Input::QueuePointer(PointerEventType::Up, 7, {1, 1});
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::pointerEvents().empty());
}

TEST_F(InputFrames, KeysHaveDownHeldAndUpEdgesAndTextArrives) {
    Input::QueueKey(Key::Escape, true);
    Input::QueueText("hé");
    Input::BeginFrame();
    // The back action follows the Escape key going down.
    EXPECT_TRUE(Input::backPressed());
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    EXPECT_EQ(Input::inputString(), "hé");
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    // Text belongs to the frame it arrived in, while the key stays held until its release is
    // queued.
    EXPECT_TRUE(Input::inputString().empty());
    Input::QueueKey(Key::Escape, false);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::Escape));
}

TEST_F(InputFrames, ScriptedDragMovesEveryFrameUntilItsTime) {
    World world;
    ScriptedInput script;
    script.Down(0.1, {100, 100}).DragTo(0.5, {300, 100}).Up(0.6);
    world.GetSystem<InputSystem>().SetScript(script);
    std::vector<Vector2> seen;
    std::vector<TouchPhase> phases;
    for (int i = 0; i < 8; ++i) {
        // World::Frame runs the input system, so the test calls neither Feed nor BeginFrame
        // itself.
        world.Frame(0.1);
        if (Input::touchCount()) {
            seen.push_back(Input::GetTouch(0).position);
            phases.push_back(Input::GetTouch(0).phase);
        }
    }
    // Frames at 0.1 .. 0.6 s: down, then a quarter of the drag per frame, then up.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(phases.front(), TouchPhase::Began);
    // The drag covers 200 units between 0.1 and 0.5 s, so at 0.2 s it is a quarter done: 100 + 200
    // / 4 = 150.
    EXPECT_NEAR(seen[1].x, 150, 1e-3);
    EXPECT_NEAR(seen[2].x, 200, 1e-3);
    EXPECT_NEAR(seen[4].x, 300, 1e-3);
    EXPECT_EQ(phases.back(), TouchPhase::Ended);
    EXPECT_NEAR(seen.back().x, 300, 1e-3);
    EXPECT_TRUE(world.GetSystem<InputSystem>().scriptFinished());
}

TEST(ScriptedInputParse, ReadsTheTextFormAndNamesTheBadLine) {
    struct Case {
        const char* text;
        bool ok;
        const char* error;
    };
    // Lines are numbered from 1. The third case fails on its second line because the first is
    // good, and a finger number of 12 is out of range.
    const Case cases[] = {
        {"# a tap and a drag\n0.5 down 270 480\n1.0 drag 300 480\n1.5 up\n2 key escape\n", true, ""},
        {"0.5 down 270\n", false, "line 1: down needs x and y"},
        {"0.5 down 1 2\n1 fly 3 4\n", false, "line 2: unknown action 'fly' (down, drag, up, key, focus, network)"},
        {"1 focus lost\n2 focus gained\n", true, ""},
        {"1 network offline\n2 network online\n3 network auto\n", true, ""},
        {"1 network down\n", false, "line 1: network needs 'online', 'offline' or 'auto'"},
        {"1 focus away\n", false, "line 1: focus needs 'lost' or 'gained'"},
        {"-1 up\n", false, "line 1: expected a time >= 0 and an action"},
        {"1 key hyper\n", false, "line 1: unknown key 'hyper'"},
        {"1 down 1 2 12\n", false, "line 1: finger must be 0..9"},
    };
    for (const auto& c : cases) {
        // A fresh script and error string for each case, so a good text must leave the error
        // empty.
        ScriptedInput s;
        std::string err;
        EXPECT_EQ(ScriptedInput::Parse(c.text, s, err), c.ok) << c.text;
        EXPECT_EQ(err, c.error) << c.text;
    }
}

// A phone losing its connection mid-run: the step sets the reachability the game reads, when due.
TEST(ScriptedInputPlay, NetworkStepsSetTheReachabilityWhenDue) {
    Application::SetReachabilityMode(ReachabilityMode::Auto);
    ScriptedInput s;
    s.Network(1, ReachabilityMode::Offline).Network(2, ReachabilityMode::Online);
    s.Feed(0.5);
    EXPECT_EQ(Application::GetReachabilityMode(), ReachabilityMode::Auto);
    // Feed takes the script's time, not a step length, and a step at exactly that time is already
    // due.
    s.Feed(1.0);
    EXPECT_EQ(Application::GetReachabilityMode(), ReachabilityMode::Offline);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::NotReachable);
    s.Feed(2.5);
    EXPECT_EQ(Application::GetReachabilityMode(), ReachabilityMode::Online);
    EXPECT_TRUE(s.finished());
    // The mode is static and this test has no fixture, so it puts the mode back itself.
    Application::SetReachabilityMode(ReachabilityMode::Auto);
}

} // namespace
