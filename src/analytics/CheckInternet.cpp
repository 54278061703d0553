// CheckInternet: the repeating check runs in game time, so the frozen game stops it until Try Again.
#include "analytics/CheckInternet.h"

#include "config/RemoteConfig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "tools/Utility.h"

// Polls for a network and freezes game time when there is none. Start begins polling if the remote
// switch allows it, and the button enters through InvokeInternet as well. The loop in Checks lasts
// while CheckForInternet returns true; the first false ends it, so play resumes through a new
// InvokeInternet.
void CheckInternet::Visit(engine::FieldVisitor& v) {
    v("internetNotAvailableCanvas", internetNotAvailableCanvas);
    v("tryAgainButton", tryAgainButton);
}

void CheckInternet::OnEnable() {
    if (tryAgainButton) tryAgainButton->onClick.AddListener(this, [this] { InvokeInternet(); });
}

void CheckInternet::OnDisable() {
    if (tryAgainButton) tryAgainButton->onClick.RemoveListenersOf(this);
}

void CheckInternet::Start() {
    if (RemoteConfig::enableNoInternet) InvokeInternet();
}

void CheckInternet::InvokeInternet() {
    // Must come before the check, which may set the scale to 0 again.
    engine::Time::SetTimeScale(1);
    // Without this, a second call would leave two loops polling side by side.
    if (checks_) StopRoutine(checks_);
    checks_ = StartRoutine(Checks());
}

engine::Routine CheckInternet::Checks() {
    while (CheckForInternet())
        co_await engine::WaitForSeconds(kCheckSeconds);
    checks_ = {};
}

bool CheckInternet::CheckForInternet() {
    if (Utility::IsInternetAvailable()) {
        if (internetNotAvailableCanvas && internetNotAvailableCanvas->activeSelf())
            internetNotAvailableCanvas->SetActive(false);
        return true;
    }
    engine::Time::SetTimeScale(0);
    if (internetNotAvailableCanvas && !internetNotAvailableCanvas->activeSelf()) {
        engine::Log::Info("analytics", "no internet: the game waits under the panel");
        internetNotAvailableCanvas->SetActive(true);
    }
    return false;
}
