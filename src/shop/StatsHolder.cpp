// StatsHolder: the bar's fill routine, one frame at a time, in game time.
#include "shop/StatsHolder.h"

#include <cmath>

#include "flow/EventManager.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

// Animates one statistic bar from slider events. While enabled, the bar hears the values of every
// statistic, keeps those of its own type as a target fraction, and starts a routine that moves the
// horizontal scale there. The target is shared by all running routines and is not part of the
// visited data.
void StatsHolder::Visit(engine::FieldVisitor& v) {
    v("sliderFill", sliderFill);
    v.Enum("sliderType", sliderType,
           {{ShopSliderType::Speed, "Speed"},
            {ShopSliderType::Handling, "Handling"},
            {ShopSliderType::Coins, "Coins"},
            {ShopSliderType::Merge, "Merge"}});
    v("fillSpeed", fillSpeed);
}

void StatsHolder::OnEnable() {
    subscriptions_.Add(EventManager::OnChangeSliderValue, {this, &StatsHolder::UpdateSliderValue});
}

void StatsHolder::OnDisable() { subscriptions_.Clear(); }

float StatsHolder::Fill() const { return sliderFill ? sliderFill->transform().localScale().x : 0; }

void StatsHolder::UpdateSliderValue(int value, ShopSliderType _sliderType) {
    if (_sliderType != sliderType) return;
    targetFillAmount = static_cast<float>(value) / 100.0f;
    StartRoutine(FillTowardTarget());
}

engine::Routine StatsHolder::FillTowardTarget() {
    if (!sliderFill) co_return;
    float c = Fill();
    for (;;) {
        // Checked again after each wait, because the bar image may have gone while the routine was
        // suspended.
        if (!sliderFill) co_return;
        const float t = targetFillAmount;
        engine::Transform& bar = sliderFill->transform();
        if (std::abs(c - t) <= kCloseEnough) {
            bar.SetLocalScale({t, 1, 1});
            co_return;
        }
        const float d = engine::Time::deltaTime() * fillSpeed;
        // A step never overshoots: with d = 0.1, a fill from 0.5 to 0.75 goes 0.6, 0.7, 0.75.
        c = std::abs(t - c) <= d ? t : c + (t > c ? d : -d);
        bar.SetLocalScale({c, 1, 1});
        co_await engine::NextFrame();
    }
}
