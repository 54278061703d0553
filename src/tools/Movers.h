// Constant motion: a rotator, a mover along its own forward axis, and a texture scroller.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class MeshRenderer;
}

namespace Keldrin::Tools {

class RotateObject : public engine::Behaviour {
    SPOKES_COMPONENT(RotateObject)
public:
    engine::Vector3 rotationSpeed{0, 0, 0}; // degrees per second about each local axis
    void Visit(engine::FieldVisitor& v) override;
    void Update() override;
};

class TranslateObject : public engine::Behaviour {
    SPOKES_COMPONENT(TranslateObject)
public:
    float speed = 0; // units per second
    void Visit(engine::FieldVisitor& v) override;
    void Update() override;
};

// Scrolls its renderer's own material instance, so the shared material stays as it is.
class UVScroller : public engine::Behaviour {
    SPOKES_COMPONENT(UVScroller)
public:
    float scrollSpeed = 0.01f;
    bool u = false;
    bool v = false;
    engine::Ref<engine::MeshRenderer> _rend;

    void Visit(engine::FieldVisitor& fv) override;
    void Awake() override;
    void Update() override; // offset from the game time since the run began
};

} // namespace Keldrin::Tools
