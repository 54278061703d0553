// LoadingScreen: a fake progress bar that opens the next scene of the build list once it is full.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace engine {
class Image;
}

class LoadingScreen : public engine::Behaviour {
    SPOKES_COMPONENT(LoadingScreen)
public:
    engine::Ref<engine::Image> imgLoadingBar;
    bool fakeLoading = true;
    bool loadNextScene = true;
    engine::Ease easeLoading = engine::Ease::Linear;
    float loadTime = 3;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;

private:
    void Filled();
    engine::Tween tween_;
};
