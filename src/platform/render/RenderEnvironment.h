// RenderEnvironment: a scene's fog, ambient light and sky, applied to RenderSettings when enabled.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderBackend.h"

namespace engine {

class RenderEnvironment : public Behaviour {
    SPOKES_COMPONENT(RenderEnvironment)
public:
    bool fog = true;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.78f, 0.86f, 0.95f, 1};
    float fogStart = 30, fogEnd = 250;
    float fogDensity = 0.01f;
    Color ambientSky{0.55f, 0.6f, 0.7f, 1};
    Color ambientGround{0.35f, 0.32f, 0.3f, 1};
    Color skyTop{0.28f, 0.52f, 0.9f, 1};
    Color skyHorizon{0.78f, 0.86f, 0.95f, 1};
    Color skyBottom{0.45f, 0.45f, 0.48f, 1};
    float skyExposure = 1;

    void Visit(FieldVisitor& v) override;
    void OnEnable() override;
    // Pushes the fields to RenderSettings (a new sky material, so its "_Exposure" starts fresh).
    void Apply();
};

} // namespace engine
