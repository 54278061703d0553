// ScreensTestKit: the game's interface (the Screens template) in a world with a fresh store, optionally with
// the ads manager over the simulated mediation service; buttons are pressed as a finger would.
#pragma once
#include "../ads/AdsTestKit.h"

#include <string>

#include "Authoring.h"
#include "flow/EventManager.h"
#include "platform/serial/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiAutomation.h"
#include "screens/UIController.h"

namespace screenstest {

// SetUp prepares the store and the engine and subscribes a recorder to the button events. A test
// then stores its values, calls MakeScreens, and presses or finds controls by path. The world is
// created in MakeScreens and not in SetUp, so preferences can be set before the interface exists.
class ScreensWorld : public adstest::AdsWorld {
protected:
    void SetUp() override {
        adstest::AdsWorld::SetUp();
        std::string error;
        ASSERT_TRUE(author::SetUpEngine(std::string(SPOKES_SOURCE_DIR) + "/assets", error)) << error;
        Keldrin::Tools::GlobalPrefs::SetLevelNo(0);
        using Plain = EventHandler<void()>;
        // Makes a handler that appends its label to events. It keeps the bare pointer, so the
        // label must outlive the subscription, as the string literals below do.
        auto note = [this](const char* what) {
            return Plain::Inline(&events, [this, what] { events.push_back(what); });
        };
        using EM = EventManager;
        EM::OnClickNext.Subscribe(note("next"));
        EM::OnClickRetry.Subscribe(note("retry"));
        EM::OnClickPlayBossLevel.Subscribe(note("play boss"));
        EM::OnClickHideBossLevelPrompt.Subscribe(note("hide boss"));
        EM::OnClickRevivePlayer.Subscribe(note("revive"));
        EM::OnReviveBtnClick.Subscribe(note("revive button"));
        EM::OnClickClaimOnCompleteScreen.Subscribe(note("claim"));
        EM::OnClickNextOnCompleteScreen.Subscribe(note("next on complete"));
    }
    void TearDown() override {
        // The recorders capture this fixture, so they are dropped before the base is torn down and
        // can't write to events later.
        EventManager::ClearAll();
        adstest::AdsWorld::TearDown();
    }
    // The interface alone (no ads manager), or beside the ads manager when withAds.
    void MakeScreens(bool withAds = false) {
        if (withAds)
            StartAndLoad();
        else {
            world = std::make_unique<engine::World>();
            world->scenes().CreateScene("GameplayUI");
        }
        engine::GameObject* screens = engine::Instantiate(engine::PrefabRef{"Screens"});
        // A failed ASSERT leaves just this function, not the calling test, so ui would still be
        // null there.
        ASSERT_TRUE(screens);
        ui = screens->GetComponent<UIController>();
        ASSERT_TRUE(ui);
        // Gives the new interface a few frames to start before a test touches it.
        Run(0.1);
    }
    // A control that exists but lies under another one is reported as a failure along with what
    // covers it. A path that isn't found merely returns false, so a test can also check that a
    // button is absent.
    bool Press(const std::string& path) {
        engine::UiPressResult r = engine::UiAutomation::Press(path);
        if (r.found && !r.reached) ADD_FAILURE() << path << " is covered by " << r.hitPath;
        return static_cast<bool>(r);
    }
    engine::GameObject* Find(const std::string& path) { return engine::UiAutomation::Find(path); }
    // Counts by the labels given in SetUp, such as "next" or "revive button".
    int Count(const std::string& what) const {
        return static_cast<int>(std::count(events.begin(), events.end(), what));
    }
    static int Cash() { return Keldrin::Tools::GlobalPrefs::TotalCash(); }

    // Null until MakeScreens has succeeded.
    UIController* ui = nullptr;
    std::vector<std::string> events;
};

} // namespace screenstest
