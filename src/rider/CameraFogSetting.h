// CameraFogSetting: on a camera, switches the global fog for that camera's drawing only.
#pragma once
#include "platform/core/Component.h"
#include "platform/render/Camera.h" // CameraRenderListener

class CameraFogSetting : public engine::Behaviour, public engine::CameraRenderListener {
    SPOKES_COMPONENT(CameraFogSetting)
public:
    bool canEnableFog = true;
    bool previousFogState = false;

    void Visit(engine::FieldVisitor& v) override;
    void OnPreRender(engine::Camera& camera) override;
    void OnPostRender(engine::Camera& camera) override;
};
