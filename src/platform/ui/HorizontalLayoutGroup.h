// HorizontalLayoutGroup: places the active children in a row (card lists), optionally sizing itself to them.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class HorizontalLayoutGroup : public Behaviour {
    SPOKES_COMPONENT(HorizontalLayoutGroup)
public:
    enum class VerticalAlign { Top, Middle, Bottom };
    float spacing = 0;
    Vector4 padding{0, 0, 0, 0}; // left, right, top, bottom
    VerticalAlign childAlignment = VerticalAlign::Middle;
    // Sets its own width to the row's (a scroll view's content).
    bool fitWidth = true;

    void Visit(FieldVisitor& v) override;
    // The ui system arranges the row before it lays out the children.
    void Arrange();
};

} // namespace engine
