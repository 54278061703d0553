// ScreensComponents: registration of every screen component and of the button methods.
#include "screens/ScreensComponents.h"

#include "platform/serial/ComponentRegistry.h"
#include "platform/ui/UiEvent.h"
#include "screens/AdTimerCountDown.h"
#include "screens/BikePreviewStage.h"
#include "screens/CoinsAnim.h"
#include "screens/CoinsBar.h"
#include "screens/DisplayCurrentTime.h"
#include "screens/DoTweenPlayerScript.h"
#include "screens/GamePlayUI.h"
#include "screens/LevelBar.h"
#include "screens/LevelComplete.h"
#include "screens/LevelFail.h"
#include "screens/LevelNumber.h"
#include "screens/LoadingScreen.h"
#include "screens/MultiplierEnabler.h"
#include "screens/NpcHitPopup.h"
#include "screens/RearmOnShow.h"
#include "screens/RevivalManager.h"
#include "screens/SettingsView.h"
#include "screens/Spinner.h"
#include "screens/TimerCountDown.h"
#include "screens/TrackNoBar.h"
#include "screens/UIController.h"

namespace {
// Makes the screen components known to the engine by type, and their button methods known by name.
// RegisterScreensComponents fills the registry it is given, while ScreenAction hands each method
// to UiActions under the component's type name and a string. When an action fires, the stored
// lambda casts the component back to its type and calls the method.
template <class T> void ScreenAction(const char* method, void (T::*fn)()) {
    // The cast is unchecked, so the component passed in must really be a T. The string argument is
    // dropped, which limits actions to methods that take no parameters.
    engine::UiActions::Register(T::kTypeName, method,
                                [fn](engine::Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); });
}
} // namespace

// A new screen component needs its own line here, and a method that buttons call by name needs a
// ScreenAction line as well.
void RegisterScreensComponents(engine::ComponentRegistry& registry) {
    registry.Register<UIController>();
    registry.Register<GamePlayUI>();
    registry.Register<LoadingScreen>();
    registry.Register<LevelComplete>();
    registry.Register<Spinner>();
    registry.Register<MultiplierEnabler>();
    registry.Register<CoinsAnim>();
    registry.Register<CoinsBar>();
    registry.Register<LevelFail>();
    registry.Register<BikePreviewStage>();
    registry.Register<RevivalManager>();
    registry.Register<NpcHitPopup>();
    registry.Register<RearmOnShow>();
    registry.Register<AdTimerCountDown>();
    registry.Register<TimerCountDown>();
    registry.Register<LevelBar>();
    registry.Register<LevelNumber>();
    registry.Register<TrackNoBar>();
    registry.Register<DisplayCurrentTime>();
    registry.Register<DoTweenPlayerScript>();
    registry.Register<SettingsView>();

    // The string is the lookup key, separate from the C++ name: renaming the method alone keeps
    // existing buttons working, while changing the string breaks those that use the old one.
    ScreenAction<UIController>("Retry", &UIController::Retry);
    ScreenAction<UIController>("Next", &UIController::Next);
    ScreenAction<UIController>("RewardMultiplier", &UIController::RewardMultiplier);
    ScreenAction<UIController>("PlayBossLevel", &UIController::PlayBossLevel);
    ScreenAction<UIController>("HideBossPrompt", &UIController::HideBossPrompt);
    ScreenAction<UIController>("UnlockBossBike", &UIController::UnlockBossBike);
    ScreenAction<UIController>("PlayBonusLevel", &UIController::PlayBonusLevel);
    ScreenAction<UIController>("HideBonusLevelScreen", &UIController::HideBonusLevelScreen);
    ScreenAction<UIController>("ViewSetting", &UIController::ViewSetting);
    ScreenAction<UIController>("HideSetting", &UIController::HideSetting);
    ScreenAction<UIController>("ViewShop", &UIController::ViewShop);
    ScreenAction<UIController>("HideShop", &UIController::HideShop);
    // Revive is private and stays unregistered, so the button always passes through the
    // free-revive and advertisement checks in GetBike.
    ScreenAction<LevelFail>("GetBike", &LevelFail::GetBike);
    // SettingsView adds its sound, haptics and policy handlers itself in OnEnable; the music
    // switch has no listener there and relies on this entry.
    ScreenAction<SettingsView>("ChangeMusic", &SettingsView::ChangeMusic);
}
