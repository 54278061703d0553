// Display events: window focus to pause notices, mouse and touch to pointers (drawable pixels, y up), F12 shots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL2/SDL.h> // stands in for the operating system, pushing the events a window would get

#include <filesystem>

#include "RenderTestScene.h"
#include "platform/core/Application.h"
#include "platform/render/Input.h"

using namespace engine;
using namespace engine::test;

namespace {

// Pushes SDL events into the queue as a window would and checks what the display makes of them:
// pause notices, touches, a back press, a quit request and a screenshot. Display::PumpEvents takes
// the events in, and Input::BeginFrame must follow before touches can be read. The fixture records
// pause notices through a listener. The last test opens a display without pixels and shows that
// camera hooks still run.
class DisplayEvents : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        Input::Reset();
        pauseId = Application::OnPause([this](bool p) { pauses.push_back(p); });
    }
    void TearDown() override {
        // The listener goes before the pause is cleared, so this closing notice does not reach the
        // fixture's list.
        Application::RemoveListener(pauseId);
        Application::NotifyPause(false);
        Input::Reset();
        OffscreenTest::TearDown();
    }
    // Takes the event by value and SDL copies it into its queue, so callers may reuse or drop
    // theirs. SDL returns 1 when the event is queued, 0 when a filter removes it and a negative
    // number on error.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }
    static void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            // Motion and button events use different members of the SDL_Event union, so the
            // position has to go into the one that matches the type.
            e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
        }
        Push(e);
    }
    std::vector<bool> pauses;
    int pauseId = 0;
};

// The second focus loss in a row adds no notice: three events give just one pause and one resume.
TEST_F(DisplayEvents, FocusLossAndGainBecomePauseAndResumeOnce) {
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(Display::PumpEvents());
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Display::PumpEvents();
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(DisplayEvents, MouseIsTheFingerInDrawablePixelsFromTheBottom) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Mouse(SDL_MOUSEMOTION, 30, 20);
    Display::PumpEvents();
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    // Press and move arrive in one frame and make one touch at the latest position. SDL counts y
    // from the top, so 20 becomes 320 - 20 = 300.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(30, kH - 20));
    Mouse(SDL_MOUSEBUTTONUP, 30, 20);
    Mouse(SDL_MOUSEMOTION, 90, 90); // hovering without a button is not a finger
    Display::PumpEvents();
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The release is the one pointer event of this frame; the later motion to (90, 90) adds none.
    EXPECT_EQ(Input::pointerEvents().size(), 1u);
}

TEST_F(DisplayEvents, TouchFingersMapFromNormalisedCoordinates) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 4;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    Push(e);
    Display::PumpEvents();
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    // The finger that SDL calls 4 is reported as 0, so game code does not see SDL's own ids.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // SDL gives fractions of the window from the top left: x 0.5 * 180 = 90, and y (1 - 0.25) *
    // 320 = 240 from the bottom.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(kW * 0.5f, kH * 0.75f));
}

// Sends F12, Escape and quit in one batch. The quit makes PumpEvents return true, but the keys
// queued before it must still take effect.
TEST_F(DisplayEvents, QuitEscapeAndF12) {
    FlatSky({0, 1, 0});
    MakeCamera("Cam", {0, 0, -5});
    Frame();
    std::string dir = ::testing::TempDir() + "/spokes-f12-" + std::to_string(::getpid());
    // Clears leftovers from an earlier run with the same process id, which would upset the count
    // of files.
    std::filesystem::remove_all(dir);
    std::string oldDir = Application::DataDir();
    Application::SetDataDir(dir);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_F12;
    Push(k);
    k.key.keysym.sym = SDLK_ESCAPE;
    Push(k);
    SDL_Event q{};
    q.type = SDL_QUIT;
    Push(q);
    EXPECT_TRUE(Display::PumpEvents());
    Input::BeginFrame();
    EXPECT_TRUE(Input::backPressed());
    auto pngs = [&] {
        size_t n = 0;
        // The folder may not exist until the first shot is saved, and iterating a missing one
        // would throw.
        if (!std::filesystem::is_directory(dir)) return n;
        for (auto& f : std::filesystem::directory_iterator(dir))
            n += f.path().extension() == ".png";
        return n;
    };
    // F12 keeps the next frame, read before it is shown.
    EXPECT_TRUE(Display::ScreenshotPending());
    EXPECT_EQ(pngs(), 0u);
    Frame();
    EXPECT_FALSE(Display::ScreenshotPending());
    EXPECT_EQ(pngs(), 1u);
    Application::SetDataDir(oldDir);
    std::filesystem::remove_all(dir);
}

// Counts the calls around a camera's drawing; it is added to the same object as the camera.
struct Hooks : Behaviour, CameraRenderListener {
    SPOKES_COMPONENT(Hooks)
public:
    int pre = 0, post = 0;
    void OnPreRender(Camera&) override { ++pre; }
    void OnPostRender(Camera&) override { ++post; }
};

TEST(NullDisplay, DrawsNothingButCamerasStillGetTheirHooks) {
    DisplayOptions o;
    o.headless = true;
    o.needPixels = false;
    ASSERT_TRUE(Display::Open(o));
    EXPECT_EQ(Display::kind(), DisplayKind::Null);
    EXPECT_FALSE(Display::HasPixels());
    // No size was set in the options, so this is the default width.
    EXPECT_EQ(Application::ScreenWidth(), 540);
    {
        // The inner scope destroys the world before Display::Close, the same order as in the
        // off-screen fixture.
        World world;
        auto& go = GameObject::Create("Cam");
        go.AddComponent<Camera>();
        auto& h = go.AddComponent<Hooks>();
        world.Frame(1.0 / 60);
        world.Frame(1.0 / 60);
        EXPECT_EQ(h.pre, 2);
        EXPECT_EQ(h.post, 2);
        // With no pixels to read, saving a shot has to report failure.
        EXPECT_FALSE(Display::SaveScreenshot(::testing::TempDir() + "/none.png"));
    }
    Display::Close();
}

} // namespace
