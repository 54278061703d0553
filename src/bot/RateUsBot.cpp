// RateUsBot: one answer per opening of the panel; on the store's sheet it gives the same stars and submits.
// Nothing is looked up by path in a frame where nothing is up, so riding frames stay free of allocations.
#include "bot/RateUsBot.h"

#include <string>

#include "flow/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/ReviewSheet.h"
#include "platform/ui/UiAutomation.h"

void RateUsBot::Visit(engine::FieldVisitor& v) { v("answerDelay", answerDelay); }

void RateUsBot::OnEnable() {
    loaded_ = ScopedSubscription(EventManager::OnLevelLoaded, {this, &RateUsBot::OnLevelLoaded});
}

void RateUsBot::OnDisable() { loaded_.Reset(); }

void RateUsBot::Update() {
    using engine::UiAutomation;
    const bool sheetUp = engine::ReviewSheet::Instance().ReviewSheetShowing();
    if (sheetUp && step_ != Step::SheetUp && step_ != Step::SheetStar) step_ = Step::SheetUp, waited_ = 0;
    const float dt = engine::Time::unscaledDeltaTime();
    switch (step_) {
    case Step::Watching:
        if (!lookForPanel_) return;
        lookForPanel_ = false;
        panel_.Reset(UiAutomation::Find(kPanelPath));
        if (panel_) step_ = Step::PanelUp, waited_ = 0;
        return;
    case Step::PanelUp:
        if (!panel_ || !panel_->activeInHierarchy()) {
            step_ = Step::Watching; // closed by something else
            return;
        }
        if ((waited_ += dt) < answerDelay) return;
        rating_ = std::uniform_int_distribution<int>(1, 5)(rng_);
        engine::Log::Info("bot", "rates the game " + std::to_string(rating_) + " stars");
        UiAutomation::Press(kStarsPath + std::to_string(rating_));
        step_ = Step::Watching; // the panel closes a second later; a good rating brings the sheet
        return;
    case Step::SheetUp:
        if (!sheetUp) {
            step_ = Step::Watching;
            return;
        }
        if ((waited_ += dt) < answerDelay) return;
        UiAutomation::Press(kSheetStarsPath + std::to_string(rating_ > 0 ? rating_ : 5));
        step_ = Step::SheetStar, waited_ = 0;
        return;
    case Step::SheetStar:
        if (!sheetUp) {
            step_ = Step::Watching;
            return;
        }
        if ((waited_ += dt) < answerDelay * 0.5f) return;
        UiAutomation::Press(kSheetSubmitPath);
        step_ = Step::Watching;
        return;
    }
}
