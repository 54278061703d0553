// Settings panel: each switch flips its face and its stored key, twice is back where it started, and the
// privacy policy goes to the application's URL opener.
#include "ScreensTestKit.h"

#include "flow/GlobalPrefs.h"
#include "platform/core/Application.h"
#include "platform/core/Prefs.h"

using Keldrin::Tools::GlobalPrefs;

namespace {

class SettingsPanel : public screenstest::ScreensWorld {
protected:
    // The URL opener belongs to the application, not to one test, so it is dropped here; the
    // policy test's handler refers to a local vector that is already gone by now.
    void TearDown() override {
        engine::Application::SetOpenURLHandler(nullptr);
        screenstest::ScreensWorld::TearDown();
    }
    // Loads a level first, so the panel opens over the riding views. A failed assertion in here
    // leaves only this helper, and the calling test runs on.
    void Open() {
        EventManager::DoFireLoadLevel();
        Run(0.1);
        ASSERT_TRUE(Press("SettingsButton"));
        Run(0.1);
        ASSERT_TRUE(ui->IsShown(View::Setting));
    }
    bool Shown(const std::string& path) { return Find(path) != nullptr; }
};

// Both faces sit below the button's own path; the key is the name under which the state is stored
// as 1 or 0.
struct SwitchCase {
    const char* button;
    const char* key;
    const char* onFace;
    const char* offFace;
};
class SettingsSwitch : public SettingsPanel, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsSwitch, FlipsItsFaceAndItsStoredKey) {
    const SwitchCase c = GetParam();
    MakeScreens();
    Open();
    EXPECT_FALSE(engine::Prefs::HasKey(c.key)) << "a first start stores nothing";
    EXPECT_TRUE(Shown(c.onFace)) << "absent keys read as on";
    EXPECT_FALSE(Shown(c.offFace));
    ASSERT_TRUE(Press(c.button));
    // The default of -1 tells a stored 0 from a key that was not written at all.
    EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), 0);
    EXPECT_TRUE(Shown(c.offFace));
    EXPECT_FALSE(Shown(c.onFace));
    ASSERT_TRUE(Press(c.button));
    EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), 1);
    EXPECT_TRUE(Shown(c.onFace));
    // Shown again, the panel reads the store.
    engine::Prefs::SetInt(c.key, 0);
    // The second press left 1 in the store and the On face showing, so the 0 written directly to
    // the store can only appear if reopening reads the key again.
    ASSERT_TRUE(Press("Setting/Panel/CloseButton"));
    ASSERT_TRUE(Press("SettingsButton"));
    EXPECT_TRUE(Shown(c.offFace));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsSwitch,
    ::testing::Values(SwitchCase{"Sound/Switch", "SoundState", "Sound/Switch/On", "Sound/Switch/Off"},
                      SwitchCase{"Music/Switch", "MusicState", "Music/Switch/On", "Music/Switch/Off"},
                      SwitchCase{"Vibration/Switch", "HapticsState", "Vibration/Switch/On", "Vibration/Switch/Off"}));

TEST_F(SettingsPanel, SwitchingSoundOffSilencesTheListener) {
    MakeScreens();
    Open();
    ASSERT_TRUE(Press("Sound/Switch"));
    EXPECT_EQ(GlobalPrefs::Sound(), 0);
    ASSERT_TRUE(Press("Sound/Switch"));
    EXPECT_EQ(GlobalPrefs::Sound(), 1);
}

TEST_F(SettingsPanel, ThePrivacyPolicyOpensThroughTheUrlOpener) {
    std::vector<std::string> opened;
    engine::Application::SetOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The address is in place before the screens are made, so it is there whenever the panel comes
    // to read it.
    engine::Settings::SetJson({{"urls", {{"privacy_policy", "https://spokes.example/privacy"}}}});
    MakeScreens();
    Open();
    ASSERT_TRUE(Press("PolicyButton"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://spokes.example/privacy"});
    // Closing must bring back both views of the ride, the joystick as well as the level's
    // interface.
    ASSERT_TRUE(Press("Setting/Panel/CloseButton"));
    EXPECT_FALSE(ui->IsShown(View::Setting));
    EXPECT_TRUE(ui->IsShown(View::Joystick));
    EXPECT_TRUE(ui->IsShown(View::InGame));
}

} // namespace
