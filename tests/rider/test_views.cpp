// The rider's screen-side pieces: the complete screen's multiplier label, per-camera fog, the arrow and the storm.
#include <gtest/gtest.h>

#include "flow/GlobalPrefs.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Text.h"
#include "rider/CameraFogSetting.h"
#include "rider/FinishMuliplierSetter.h"
#include "rider/Rain.h"

#include <filesystem>
#include <unistd.h>

using namespace engine;
using Keldrin::Tools::GlobalPrefs;

namespace {

// Gives the components a bare world with a preference store of its own. RenderSettings is static,
// so it is reset both before and after each test to keep fog and sky from leaking between them.
class RiderViews : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side from sharing one
        // store.
        dir = std::filesystem::temp_directory_path() / ("spokes_rider_views_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(Prefs::Open((dir / "prefs.sqlite").string()));
        RenderSettings::Reset();
    }
    void TearDown() override {
        RenderSettings::Reset();
        // The store is closed before its directory is deleted, so no file is removed while still
        // open.
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    void Seconds(double s) {
        // Rounded to whole frames of 1/60 s, so a product that lands a hair under a whole number
        // doesn't lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(s * 60)); ++i)
            world.Frame(1.0 / 60);
    }
    std::filesystem::path dir;
    World world;
};

TEST_F(RiderViews, MultiplierLabelShowsTheStoredMultiplierEachTimeItIsEnabled) {
    GameObject& go = GameObject::Create("Label");
    auto& text = go.AddComponent<Text>();
    // Stored before the component is added, because the label is filled in as soon as it becomes
    // enabled.
    GlobalPrefs::SetFinishMultiplier(3);
    go.AddComponent<FinishMuliplierSetter>();
    EXPECT_EQ(text.text(), "x3");
    GlobalPrefs::SetFinishMultiplier(0);
    // Switching the object off and on enables the component again, which makes it reread the
    // store. Zero is shown as "x0" and not hidden.
    go.SetActive(false);
    go.SetActive(true);
    EXPECT_EQ(text.text(), "x0");
}

TEST_F(RiderViews, FogFollowsTheCameraWhileItDrawsAndIsRestoredAfter) {
    RenderSettings::SetFog(true);
    GameObject& go = GameObject::Create("Cam");
    auto& cam = go.AddComponent<Camera>();
    auto& fog = go.AddComponent<CameraFogSetting>();
    fog.canEnableFog = false;
    // The two camera hooks are called by hand in drawing order: the first applies this camera's
    // choice, the second brings back the global fog that was on before.
    fog.OnPreRender(cam);
    EXPECT_FALSE(RenderSettings::fog());
    fog.OnPostRender(cam);
    EXPECT_TRUE(RenderSettings::fog());
}

TEST_F(RiderViews, LightningFlashesTheSkyAtOnceAndEveryThunderDelay) {
    // The flash is read from the sky material's exposure, so a skybox must exist before the storm
    // starts.
    RenderSettings::SetSkybox(RenderSettings::MakeSkyMaterial(Color(0, 0, 1), Color(1, 1, 1), Color(0, 1, 0)));
    auto exposure = [] { return RenderSettings::skybox()->GetFloat("_Exposure"); };
    GameObject& effect = GameObject::Create("RainVfx");
    // Starts inactive so that the later check proves the storm turned the effect on.
    effect.SetActive(false);
    auto& rain = GameObject::Create("Storm").AddComponent<Rain>();
    rain.vfx.Reset(&effect);
    rain.thunderDelay = 3;
    Seconds(0.5);
    EXPECT_TRUE(effect.activeSelf());
    EXPECT_NEAR(exposure(), 2, 0.05f);
    Seconds(0.6);
    EXPECT_NEAR(exposure(), 1, 0.05f);
    // The waits add up to 0.5, 1.1, 3.0 and 3.5 s. The last reading is thus 0.5 s after the second
    // flash, the same distance as the first reading from the first one.
    Seconds(1.9); // the second flash at 3 s
    Seconds(0.5);
    EXPECT_NEAR(exposure(), 2, 0.05f);
}

} // namespace
