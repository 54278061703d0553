// InternetConnectivityChecker: one probe at creation and a schedule from the start, as the checker always did.
#include "analytics/InternetConnectivityChecker.h"

#include "tools/Utility.h"

void InternetConnectivityChecker::Awake() { CheckInternet(); }

void InternetConnectivityChecker::Start() { StartRoutine(Probes()); }

engine::Routine InternetConnectivityChecker::Probes() {
    for (;;) {
        CheckInternet();
        co_await engine::WaitForSeconds(kProbeSeconds);
    }
}

void InternetConnectivityChecker::CheckInternet() {
    Utility::checkInternetConnection([](bool ok) { Utility::IsInternetConnected = ok; });
}
