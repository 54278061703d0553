// CameraFogSetting: per-camera fog.
#include "rider/CameraFogSetting.h"

#include "platform/render/RenderSettings.h"
#include "platform/serial/FieldVisitor.h"

// Saves the global fog flag before the camera draws, sets it to canEnableFog, and puts the saved
// value back afterwards, so the two callbacks must run as a pair.
void CameraFogSetting::Visit(engine::FieldVisitor& v) { v("canEnableFog", canEnableFog); }

void CameraFogSetting::OnPreRender(engine::Camera&) {
    previousFogState = engine::RenderSettings::fog();
    engine::RenderSettings::SetFog(canEnableFog);
}

void CameraFogSetting::OnPostRender(engine::Camera&) { engine::RenderSettings::SetFog(previousFogState); }
