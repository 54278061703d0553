// StatsHolder: one statistic bar of the shop. Its fill is the bar image's horizontal scale, approached at
// fillSpeed units a second; every new value starts another fill, and all of them steer to the latest.
#pragma once
#include "flow/ScopedSubscription.h"
#include "flow/SkinEnums.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {
class RectTransform;
}

class StatsHolder : public engine::Behaviour {
    SPOKES_COMPONENT(StatsHolder)
public:
    static constexpr float kCloseEnough = 0.01f;

    engine::Ref<engine::RectTransform> sliderFill;
    ShopSliderType sliderType = ShopSliderType::Speed;
    float fillSpeed = 1;
    float targetFillAmount = 0;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void UpdateSliderValue(int value, ShopSliderType _sliderType);
    float Fill() const;

private:
    engine::Routine FillTowardTarget();
    ScopedSubscriptions subscriptions_;
};
