// CanvasGroup: fades, disables or lets input through a whole subtree; nested groups multiply.
#pragma once
#include "platform/core/Component.h"

namespace engine {

class CanvasGroup : public Behaviour {
    SPOKES_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    // False lets the pointer pass through everything below to what lies behind.
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
    void Visit(FieldVisitor& v) override;
};

} // namespace engine
