// Scripted focus loss and regain travel the display's event path and become the app's pause and
// resume notices; a full-screen cover keeps the app paused through a regained focus.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/World.h"
#include "platform/render/Display.h"
#include "platform/render/ScriptedInput.h"

using namespace engine;

namespace {

class FocusScript : public ::testing::Test {
protected:
    void SetUp() override {
        DisplayOptions o;
        o.headless = true;
        o.needPixels = false; // the null display
        ASSERT_TRUE(Display::Open(o));
        listener = Application::OnPause([this](bool p) { notices.emplace_back(p, world->time().unscaledTime); });
    }
    void TearDown() override {
        Application::RemoveListener(listener);
        Application::NotifyPause(false);
        Display::Close();
    }
    // One frame as the game loop runs it: the display's events first, then the world.
    void Frame() {
        Display::PumpEvents();
        world->Frame(1.0 / 60.0);
    }
    void RunTo(double t) {
        while (world->time().unscaledTime < t - 1e-9)
            Frame();
    }
    std::unique_ptr<World> world = std::make_unique<World>();
    std::vector<std::pair<bool, double>> notices;
    int listener = 0;
};

TEST_F(FocusScript, ALossAndARegainAtGivenSecondsArePauseAndResume) {
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(ScriptedInput::Parse("1.0 focus lost\n2.5 focus gained\n", script, error)) << error;
    world->GetSystem<InputSystem>().SetScript(std::move(script));
    RunTo(4);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(notices[0].first);
    EXPECT_NEAR(notices[0].second, 1.0, 2.5 / 60); // the next frame's events, as a window's would be
    EXPECT_FALSE(notices[1].first);
    EXPECT_NEAR(notices[1].second, 2.5, 2.5 / 60);
    EXPECT_FALSE(Application::IsPaused());
}

TEST_F(FocusScript, FocusRegainedUnderAFullScreenCoverResumesNothingUntilItGoes) {
    ScriptedInput script;
    script.Focus(1, false).Focus(2, true);
    world->GetSystem<InputSystem>().SetScript(std::move(script));
    RunTo(0.5);
    Application::SetPaused(Application::PauseCause::Covered, true);
    RunTo(3);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(Application::IsPaused());
    Application::SetPaused(Application::PauseCause::Covered, false);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_FALSE(notices[1].first);
}

} // namespace
