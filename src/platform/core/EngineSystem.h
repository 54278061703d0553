// EngineSystem: a world-wide service (physics, rendering, tweens, cameras) hooked into the frame.
#pragma once

namespace engine {

class Scene;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Lower runs first within each phase.
    virtual int Order() const { return 0; }
    virtual void OnInput() {}
    virtual void OnPhysicsStep(float /*fixedDeltaTime*/) {}
    virtual void OnAfterUpdate() {}     // tweens
    virtual void OnAfterLateUpdate() {} // camera brain
    virtual void OnRender() {}
    virtual void OnEndFrame() {}
    virtual void OnSceneUnloading(Scene&) {}
};

} // namespace engine
