// RenderSettings: the scene-wide look: fog and its global switch, ambient light, the sky material.
#pragma once
#include <memory>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/RenderBackend.h" // FogMode

namespace engine {

class RenderSettings {
public:
    // The global fog switch; a camera may flip it just before it renders and restore it after.
    static bool fog();
    static void SetFog(bool on);
    static FogMode fogMode();
    static void SetFogMode(FogMode mode);
    static Color fogColor();
    static void SetFogColor(Color c);
    static float fogStartDistance();
    static float fogEndDistance();
    static void SetFogDistances(float start, float end);
    static float fogDensity();
    static void SetFogDensity(float density);

    // Hemisphere ambient: surfaces facing up get the sky colour, facing down the ground colour.
    static Color ambientSkyColor();
    static Color ambientGroundColor();
    static void SetAmbient(Color sky, Color ground);

    // The sky gradient: colours "_SkyTop", "_SkyHorizon", "_SkyBottom" and float "_Exposure".
    static std::shared_ptr<Material> skybox();
    static void SetSkybox(std::shared_ptr<Material> material);
    static std::shared_ptr<Material> MakeSkyMaterial(Color top, Color horizon, Color bottom, float exposure = 1);

    // Back to the defaults (tests and scene changes that bring their own environment).
    static void Reset();
};

} // namespace engine
