// RenderSettings: process-wide look values, read by the render system each frame.
#include "platform/render/RenderSettings.h"

#include <algorithm>

namespace engine {

namespace {
// Holds the current look in one process-wide state that setters write and BeginView in the render
// system reads for each camera. The defaults are built on first use. The sky is a shared material,
// so whoever holds it can change its colours in place.
struct State {
    bool fog = false;
    FogMode mode = FogMode::Linear;
    Color fogColor{0.78f, 0.86f, 0.95f, 1};
    float fogStart = 30, fogEnd = 250, fogDensity = 0.01f;
    Color ambientSky{0.55f, 0.6f, 0.7f, 1}, ambientGround{0.35f, 0.32f, 0.3f, 1};
    std::shared_ptr<Material> sky;
};
State& S() {
    // Built by a lambda because the sky needs a call; MakeSkyMaterial must not use S() itself, or
    // this initialisation would re-enter.
    static State s = [] {
        State d;
        d.sky = RenderSettings::MakeSkyMaterial({0.28f, 0.52f, 0.9f}, {0.78f, 0.86f, 0.95f}, {0.45f, 0.45f, 0.48f});
        return d;
    }();
    return s;
}
} // namespace

bool RenderSettings::fog() { return S().fog; }
void RenderSettings::SetFog(bool on) { S().fog = on; }
FogMode RenderSettings::fogMode() { return S().mode; }
void RenderSettings::SetFogMode(FogMode mode) { S().mode = mode; }
Color RenderSettings::fogColor() { return S().fogColor; }
void RenderSettings::SetFogColor(Color c) { S().fogColor = c; }
float RenderSettings::fogStartDistance() { return S().fogStart; }
float RenderSettings::fogEndDistance() { return S().fogEnd; }
void RenderSettings::SetFogDistances(float start, float end) {
    S().fogStart = start;
    // Keeps the end beyond the start: 50 and 50 are stored as 50 and about 50.001.
    S().fogEnd = std::max(end, start + 1e-3f);
}
float RenderSettings::fogDensity() { return S().fogDensity; }
void RenderSettings::SetFogDensity(float density) { S().fogDensity = std::max(density, 0.0f); }
Color RenderSettings::ambientSkyColor() { return S().ambientSky; }
Color RenderSettings::ambientGroundColor() { return S().ambientGround; }
void RenderSettings::SetAmbient(Color sky, Color ground) {
    S().ambientSky = sky;
    S().ambientGround = ground;
}
std::shared_ptr<Material> RenderSettings::skybox() { return S().sky; }
// Null is allowed: a skybox camera then clears to its own background colour and draws no sky.
void RenderSettings::SetSkybox(std::shared_ptr<Material> material) { S().sky = std::move(material); }

std::shared_ptr<Material> RenderSettings::MakeSkyMaterial(Color top, Color horizon, Color bottom, float exposure) {
    auto m = std::make_shared<Material>();
    m->name = "Sky";
    m->shading = Shading::Unlit;
    m->SetColor("_SkyTop", top);
    m->SetColor("_SkyHorizon", horizon);
    m->SetColor("_SkyBottom", bottom);
    m->SetFloat("_Exposure", exposure);
    return m;
}

void RenderSettings::Reset() {
    // Only the sky is named, the other fields take their defaults from State. These colours repeat
    // those in S(), so change both together.
    S() = State{.sky = MakeSkyMaterial({0.28f, 0.52f, 0.9f}, {0.78f, 0.86f, 0.95f}, {0.45f, 0.45f, 0.48f})};
}

} // namespace engine
