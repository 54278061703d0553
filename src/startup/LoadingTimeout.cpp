// LoadingTimeout: the loading scene's hand-over, independent of the configuration's progress.
#include "startup/LoadingTimeout.h"

#include "analytics/AnalyticsManager.h"
#include "config/LocalConfigs.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "startup/StartupWaits.h"

namespace launch_events {

// Runs a countdown on frame time and, when it expires, hands the game over from the loading scene.
// Update adds up delta time and calls Finish one time, guarded by isTimeOut. Finish schedules a
// hold, then logs the launch events, moves the slider to full and opens the next scene in build
// order. The scheduled callbacks capture the slider reference and not the component.
void Log() {
    AnalyticsManager::LogFirstLaunchEvent();
    AnalyticsManager::LogSessionStartEvent();
    AnalyticsManager::SetUserPropertiesEvent(Keldrin::Tools::PlusOne(Keldrin::Tools::GlobalPrefs::LevelNo()));
}

void OpenNextScene() {
    engine::Scene* active = engine::Scenes().GetActiveScene();
    // No active scene counts as index 0, so the next is 1; with scene 1 active, scene 2 is opened.
    const int next = (active ? active->buildIndex() : 0) + 1;
    engine::Scenes().LoadSceneAsync(next, engine::LoadSceneMode::Single);
}

} // namespace launch_events

void LoadingTimeout::Visit(engine::FieldVisitor& v) {
    v("slider", slider);
    v("TIME_OUT", TIME_OUT);
    v("timeoutCounter", timeoutCounter);
    v("isTimeOut", isTimeOut);
}

// The limit passes through startup_waits, so with waits skipped it is 0 and the first Update
// already finishes.
void LoadingTimeout::Update() {
    if (isTimeOut) return;
    timeoutCounter += engine::Time::deltaTime();
    if (timeoutCounter < startup_waits::Seconds(TIME_OUT)) return;
    engine::Log::Info("config", ">>> Loading timeout, loading default values");
    // Set before Finish so later frames return at the top; otherwise each frame would schedule
    // another hand-over.
    isTimeOut = true;
    Finish();
}

void LoadingTimeout::Finish() {
    engine::Log::Info("config", local_configs::Summary(false));
    engine::Ref<engine::Slider> bar = slider;
    // Neither step is tied to this component: the hand-over goes on whatever happens to the scene.
    engine::Tweens().DelayedCall(startup_waits::Seconds(kHoldSeconds), [bar] {
        launch_events::Log();
        const float seconds = startup_waits::Seconds(kSliderSeconds);
        // Without a slider there is nothing to tween, so a plain delay of the same length keeps
        // the scene change on time.
        if (!bar) {
            engine::Tweens().DelayedCall(
                seconds, [] { launch_events::OpenNextScene(); }, engine::TimeMode::Game);
            return;
        }
        engine::Tweens()
            .To<float>([bar] { return bar ? bar->value() : 1.0f; },
                       [bar](const float& v) {
                           // The slider can go away while the tween runs, so it is checked at each
                           // step.
                           if (bar) bar->SetValue(v, false);
                       },
                       1.0f, seconds)
            .OnComplete([] { launch_events::OpenNextScene(); });
    });
}
