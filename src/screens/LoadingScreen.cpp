// LoadingScreen: the bar's fill tween and the scene after the active one.
#include "screens/LoadingScreen.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Image.h"

// Fills a bar over a set time and then opens the scene that follows the active one. Start builds
// the tween and its completion calls Filled, so with fakeLoading off neither the bar nor the scene
// change happens. The fill follows the clock, not real loading work.
void LoadingScreen::Visit(engine::FieldVisitor& v) {
    v("imgLoadingBar", imgLoadingBar)("fakeLoading", fakeLoading)("loadNextScene", loadNextScene);
    engine::VisitEase(v, "easeLoading", easeLoading);
    v("loadTime", loadTime);
}

void LoadingScreen::Start() {
    if (!fakeLoading) return;
    engine::Ref<engine::Image> bar = imgLoadingBar;
    engine::Ref<LoadingScreen> self(this);
    tween_ = engine::Tweens()
                 .To<float>([bar] { return bar ? bar->fillAmount : 0.0f; },
                            [bar](const float& f) {
                                if (engine::Image* img = bar.Get()) img->SetFillAmount(f);
                            },
                            1.0f, loadTime)
                 .SetEase(easeLoading)
                 .SetTarget(*this)
                 .OnComplete([self] {
                     if (LoadingScreen* me = self.Get()) me->Filled();
                 });
}

void LoadingScreen::Filled() {
    if (!loadNextScene) return;
    engine::SceneManager& scenes = engine::Scenes();
    engine::Scene* active = scenes.GetActiveScene();
    // From build index 0 this gives 1; with no active scene it gives 0, the first in the list.
    const int next = active ? active->buildIndex() + 1 : 0;
    // An index of -1 would make next 0 and reopen the first scene, so a negative one stops here.
    if (active && active->buildIndex() < 0) {
        engine::Log::Warning("screens", "loading screen: the active scene is not in the build list");
        return;
    }
    scenes.LoadSceneAsync(next);
}
