// BossScene: one boss scene, two uses. Loaded beside a completed level it is the prompt's still preview:
// the player's camera and bicycle go, the boss camera frames the boss under its prompt name plate. Loaded
// to be played it is a level: the player's camera comes back and the entrance animations jump to their end.
#pragma once
#include <vector>

#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {
class TweenAnimation;
}

class BossScene : public engine::Behaviour {
    SPOKES_COMPONENT(BossScene)
public:
    engine::Ref<engine::GameObject> playerBike;
    std::vector<engine::Ref<engine::TweenAnimation>> bossAnims;
    engine::Ref<engine::GameObject> playerCam;
    engine::Ref<engine::GameObject> bossCam;
    engine::Ref<engine::GameObject> promptName;
    engine::Ref<engine::GameObject> actualName;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowPrompt();
    void PlayLevel();

private:
    ScopedSubscriptions subscriptions_;
};
