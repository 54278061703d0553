// FacebookObject: a placeholder component for a service the game does not use; it does nothing.
#pragma once
#include "platform/core/Component.h"

class FacebookObject : public engine::Behaviour {
    SPOKES_COMPONENT(FacebookObject)
};
