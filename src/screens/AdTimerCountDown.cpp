// AdTimerCountDown: game-time countdown, its label, and the interstitial at zero.
#include "screens/AdTimerCountDown.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ads/AdsManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"

// Runs a countdown each time the object is enabled, redraws the label on every counting frame, and
// at zero asks AdsManager for an interstitial and hides its own object. OnEnable arms the timer
// that Update consumes, so showing the object again starts a fresh count.
void AdTimerCountDown::Visit(engine::FieldVisitor& v) {
    v("TimerTxt", TimerTxt)("seconds", seconds);
    v.Enum("adsPlacement", adsPlacement,
           {{AdsPlacement::level_complete, "level_complete"},
            {AdsPlacement::level_restart, "level_restart"},
            {AdsPlacement::level_fail, "level_fail"},
            {AdsPlacement::int_app_open, "int_app_open"}});
}

void AdTimerCountDown::OnEnable() {
    TimerOn = true;
    TimeLeft = seconds;
    UpdateTimer(TimeLeft);
}

void AdTimerCountDown::Update() {
    if (!TimerOn) return;
    if (TimeLeft > 0) {
        TimeLeft -= engine::Time::deltaTime();
        // fmod keeps the sign of TimeLeft: a frame that takes it from 0.01 to -0.006 gives t =
        // -0.006, and the request goes out on that frame.
        const float t = std::fmod(TimeLeft, 60.0f);
        UpdateTimer(TimeLeft);
        if (t <= 0) {
            // Counts requests, so it rises even when there is no ads manager to take one.
            ++asked_;
            if (AdsManager* ads = AdsManager::Instance()) ads->CallInterstitial(adsPlacement, nullptr, false);
        }
    }
    if (TimeLeft <= 0) {
        TimeLeft = 0;
        TimerOn = false;
        gameObject().SetActive(false);
    }
}

void AdTimerCountDown::UpdateTimer(float currentTime) {
    engine::Text* label = TimerTxt.Get();
    if (!label) return;
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "Ad in <color=green>%.1fs</color>", static_cast<double>(currentTime));
    label->SetText(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0));
}
