// InternetConnectivityChecker: probes a public web page every 5 s and keeps Utility::IsInternetConnected.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class InternetConnectivityChecker : public engine::Behaviour {
    SPOKES_COMPONENT(InternetConnectivityChecker)
public:
    static constexpr double kProbeSeconds = 5; // game time

    void Awake() override;
    void Start() override;
    // Starts one probe; its answer sets the flag on the main thread.
    void CheckInternet();

private:
    engine::Routine Probes();
};
