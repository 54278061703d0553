// SplashController: the first scene's one job besides holding the persistent managers.
#include "startup/SplashController.h"

#include "ads/AdsManager.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "startup/StartupWaits.h"

// Initialises the advertising manager if there is one, fills the splash bar and then loads the
// scene at build index 1. With or without a bar, the wait ends in the same callback, which starts
// OpenLoadingScene as a routine on this component.
void SplashController::Visit(engine::FieldVisitor& v) { v("LoadingBarFill", LoadingBarFill); }

void SplashController::Start() {
    // Unconditional: on a capable device the manager has initialised itself already and does it again.
    if (AdsManager* ads = AdsManager::Instance()) ads->Initialize();
    engine::Ref<engine::Slider> bar = LoadingBarFill;
    // The callback fires seconds later, so it checks that the controller still exists before
    // starting a routine on it.
    engine::Ref<SplashController> self(this);
    auto done = [self] {
        if (self) self->StartRoutine(self->OpenLoadingScene());
    };
    const float seconds = startup_waits::Seconds(kBarSeconds);
    if (!bar) {
        engine::Tweens().DelayedCall(seconds, done, engine::TimeMode::Game);
        return;
    }
    // The early return above guarantees a bar here, which dereferencing it for SetTarget requires.
    engine::Tweens()
        .To<float>([bar] { return bar ? bar->value() : 1.0f; },
                   [bar](const float& v) {
                       if (bar) bar->SetValue(v, false);
                   },
                   1.0f, seconds)
        .SetTarget(*bar)
        .OnComplete(done);
}

engine::Routine SplashController::OpenLoadingScene() {
    // Skipping the waits drops the hold but not the frame below, so the load still starts at least
    // one frame later.
    if (!startup_waits::Skipped()) co_await engine::WaitForRealSeconds(kHoldSeconds);
    co_await engine::NextFrame();
    engine::Scenes().LoadSceneAsync(1, engine::LoadSceneMode::Single);
}
