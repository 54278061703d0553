// RenderEnvironment: scene-data fields of the look, and their hand-over to RenderSettings.
#include "platform/render/RenderEnvironment.h"

#include "platform/render/RenderSettings.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

// Carries the look of a scene from its data fields into the global settings. Visit names the
// fields for reading and writing, and OnEnable pushes them out through Apply. Later changes to a
// field have no effect until Apply runs again.
void RenderEnvironment::Visit(FieldVisitor& v) {
    v("fog", fog);
    v.Enum("fogMode", fogMode,
           {{FogMode::Linear, "Linear"},
            {FogMode::Exponential, "Exponential"},
            {FogMode::ExponentialSquared, "ExponentialSquared"}});
    v("fogColor", fogColor);
    v("fogStart", fogStart);
    v("fogEnd", fogEnd);
    v("fogDensity", fogDensity);
    v("ambientSky", ambientSky);
    v("ambientGround", ambientGround);
    v("skyTop", skyTop);
    v("skyHorizon", skyHorizon);
    v("skyBottom", skyBottom);
    v("skyExposure", skyExposure);
    // Checked only when reading, once both distances are in; equal values such as 30 and 30 fail
    // too.
    if (v.reading() && fogEnd <= fogStart) v.Fail("fogEnd", "must be greater than fogStart");
}

void RenderEnvironment::OnEnable() { Apply(); }

void RenderEnvironment::Apply() {
    RenderSettings::SetFog(fog);
    RenderSettings::SetFogMode(fogMode);
    RenderSettings::SetFogColor(fogColor);
    RenderSettings::SetFogDistances(fogStart, fogEnd);
    RenderSettings::SetFogDensity(fogDensity);
    RenderSettings::SetAmbient(ambientSky, ambientGround);
    // Replaces the shared sky, so changes made to the previous material do not carry over.
    RenderSettings::SetSkybox(RenderSettings::MakeSkyMaterial(skyTop, skyHorizon, skyBottom, skyExposure));
}

} // namespace engine
