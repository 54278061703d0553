// DoTweenPlayerScript: the interface's entrance animations, played when the ride starts, rewound at a load.
#pragma once
#include <vector>

#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class TweenAnimation;
}

class DoTweenPlayerScript : public engine::Behaviour {
    SPOKES_COMPONENT(DoTweenPlayerScript)
public:
    std::vector<engine::Ref<engine::TweenAnimation>> gameplayGameLoadAnims;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void PlayOnGameLoadedAnimations();
    void PlayOnGameStartedAnimations();

private:
    ScopedSubscriptions subscriptions_;
};
