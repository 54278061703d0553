// CameraBrain: live-camera changes start blends from the outgoing camera (live, or as last seen).
#include "platform/camera/CameraBrain.h"

#include "platform/camera/CameraSystem.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

void CameraBrain::Visit(FieldVisitor& v) {
    v("defaultBlend", defaultBlend);
    v("ignoreTimeScale", ignoreTimeScale);
}

void CameraBrain::OnEnable() {
    World::Current().GetSystem<CameraSystem>().Add(this);
    // Switched back on, it cuts to the live camera: what it last showed is out of date.
    hasOutput_ = false;
    blending_ = false;
}

void CameraBrain::OnDisable() {
    if (auto* w = World::CurrentOrNull())
        if (auto* sys = w->FindSystem<CameraSystem>()) sys->Remove(this);
}

void CameraBrain::Step(float dt) {
    VirtualCamera* best = World::Current().GetSystem<CameraSystem>().Best();
    if (!best) return;
    if (!hasOutput_) {
        active_.Reset(best);
        blending_ = false;
    } else if (best != active_.Get()) {
        bool cut = defaultBlend.style == BlendStyle::Cut || defaultBlend.time <= 0;
        outgoing_ = active_;
        from_ = output_;
        active_.Reset(best);
        best->ResetDamping();
        blending_ = !cut;
        blendElapsed_ = 0;
    }
    VirtualCamera* live = active_.Get();
    live->UpdateState(dt);
    CameraState out = live->state();
    if (blending_) {
        // An outgoing camera that is still enabled keeps moving during the blend.
        VirtualCamera* old = outgoing_.Get();
        if (old && old != live && old->isActiveAndEnabled()) {
            old->UpdateState(dt);
            from_ = old->state();
        }
        blendElapsed_ += dt;
        out = Lerp(from_, out, defaultBlend.Weight(blendElapsed_));
        if (blendElapsed_ >= defaultBlend.time) blending_ = false;
    }
    output_ = out;
    hasOutput_ = true;
    transform().SetPositionAndRotation(out.position, out.rotation);
    if (auto* cam = GetComponent<Camera>()) {
        cam->fieldOfView = out.lens.fieldOfView;
        cam->nearClipPlane = out.lens.nearClipPlane;
        cam->farClipPlane = out.lens.farClipPlane;
    }
}

} // namespace engine
