// HapticsController: keeps throttled vibrations (button taps, camera shake) at least hapticsDelay apart.
#pragma once
#include "platform/core/Component.h"

class HapticsController : public engine::Behaviour {
    SPOKES_COMPONENT(HapticsController)
public:
    float hapticsDelay = 0.1f; // game seconds between throttled vibrations
    float hapticsTimer = 0;    // game seconds since the last one

    // Recomputed once a frame: every call in the frame of an accepted one is accepted too.
    static bool canVibrate;

    // Nothing without a controller or while canVibrate is false; an accepted call restarts the timer.
    static void MediumHapticImpact();
    static void LowHapticImpact();
    // The registered controller, else the first one in the loaded scenes (then remembered).
    static HapticsController* _hapticController();
    // How often the loaded scenes were searched for a controller: once, not on every call, while there is none.
    static unsigned lookupSearches();

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    template <class Play> static void Throttled(Play play);
};
