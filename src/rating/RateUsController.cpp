// RateUsController: the flag is stored in the step that opens the panel, whatever the player does next.
#include "rating/RateUsController.h"

#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/serial/FieldVisitor.h"
#include "rating/RatingEvents.h"

using Keldrin::Tools::GlobalPrefs;

void RateUsController::Visit(engine::FieldVisitor& v) { v("pnlRateUs", pnlRateUs); }

void RateUsController::OnEnable() {
    loaded_ = ScopedSubscription(EventManager::OnLevelLoaded, {this, &RateUsController::CheckForRateUs});
}

void RateUsController::OnDisable() { loaded_.Reset(); }

void RateUsController::CheckForRateUs() {
    if (GlobalPrefs::HasShownRateus()) return;
    // Wide enough for a store at the highest level number.
    const long long level = static_cast<long long>(GlobalPrefs::LevelNo()) + 1;
    engine::Log::Info("rating", "===> RATE THE GAME! " + std::to_string(level));
    if (level != RemoteConfig::rateus_start_level) return;
    GlobalPrefs::SetHasShownRateus(true);
    if (engine::GameObject* panel = pnlRateUs.Get()) panel->SetActive(true);
    rating_events::Record("rateus_shown", {{"level", level}});
}
