// RateUsBot: one answer per opening of the panel; on the store's sheet it gives the same stars and submits.
#include "bot/RateUsBot.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/ReviewSheet.h"
#include "platform/ui/UiAutomation.h"

void RateUsBot::Visit(engine::FieldVisitor& v) { v("answerDelay", answerDelay); }

void RateUsBot::Update() {
    using engine::UiAutomation;
    const bool panelUp = UiAutomation::Find(kPanelPath) != nullptr;
    const bool sheetUp = engine::ReviewSheet::Instance().ReviewSheetShowing();
    const float dt = engine::Time::unscaledDeltaTime();
    switch (step_) {
    case Step::Watching:
    case Step::Rated:
        if (sheetUp) {
            step_ = Step::SheetUp, waited_ = 0;
        } else if (panelUp && step_ == Step::Watching) {
            step_ = Step::PanelUp, waited_ = 0;
        } else if (!panelUp) {
            step_ = Step::Watching;
        }
        return;
    case Step::PanelUp:
        if (!panelUp) {
            step_ = Step::Watching;
            return;
        }
        if ((waited_ += dt) < answerDelay) return;
        rating_ = std::uniform_int_distribution<int>(1, 5)(rng_);
        engine::Log::Info("bot", "rates the game " + std::to_string(rating_) + " stars");
        UiAutomation::Press(kStarsPath + std::to_string(rating_));
        step_ = Step::Rated; // the panel closes a second later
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
