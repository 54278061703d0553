// RectMask2D: clips the drawing and the pointer hits of everything below to its rectangle (scroll viewports).
#pragma once
#include "platform/core/Component.h"

namespace engine {

class RectMask2D : public Behaviour {
    SPOKES_COMPONENT(RectMask2D)
};

} // namespace engine
