// Rain: the storm effect and its lightning.
#include "rider/Rain.h"

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"

using namespace engine;

void Rain::Visit(FieldVisitor& v) {
    v("vfx", vfx);
    v("thunderDelay", thunderDelay);
}

void Rain::Start() {
    if (vfx) vfx->SetActive(true);
    StartRoutine(Thunder());
}

Routine Rain::Thunder() {
    while (true) {
        Flash();
        // A zero delay would flash every frame without yielding time; keep at least a frame.
        if (thunderDelay > 0)
            co_await WaitForSeconds(thunderDelay);
        else
            co_await NextFrame();
    }
}

// Exposure up to 2 and back to 1, half a second each, on game time.
void Rain::Flash() {
    std::shared_ptr<Material> sky = RenderSettings::skybox();
    if (!sky) return;
    std::weak_ptr<Material> weak = sky;
    auto get = [weak] {
        auto m = weak.lock();
        return m ? m->GetFloat("_Exposure", 1) : 1.0f;
    };
    auto set = [weak](const float& value) {
        if (auto m = weak.lock()) m->SetFloat("_Exposure", value);
    };
    Tweens().To<float>(get, set, 2.0f, 0.5f).SetUpdate(TimeMode::Game).SetTarget(*this).OnComplete([get, set] {
        Tweens().To<float>(get, set, 1.0f, 0.5f).SetUpdate(TimeMode::Game);
    });
}
