// AmplitudeManager: a placeholder component for a service the game does not use; it does nothing.
#pragma once
#include "platform/core/Component.h"

class AmplitudeManager : public engine::Behaviour {
    SPOKES_COMPONENT(AmplitudeManager)
};
