// GamePlayUI: swaps the in-game widgets: the group shown before the first touch (tap to start) and the
// group shown during the ride.
#pragma once
#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class GamePlayUI : public engine::Behaviour {
    SPOKES_COMPONENT(GamePlayUI)
public:
    static constexpr float kHideLoadGroupDelay = 1.0f;
    engine::Ref<engine::GameObject> showOnGameLoad;
    engine::Ref<engine::GameObject> showOnGameStart;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void GameStarted();

private:
    ScopedSubscriptions subscriptions_;
};
