// PartsRender: meshes, labels, cameras, light, sky and effects for the generated scenes.
#include "SceneParts.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderEnvironment.h"
#include "platform/render/TextMesh.h"
#include "rider/BicycleController.h"

namespace author {

namespace {
// Turns plain descriptions (a look, a theme name, a preset name) into configured render components
// on a scene object. The mesh helpers share one conversion from Look to material and finish by
// rebuilding the mesh from the fields just filled in. Sky and effects are picked by comparing
// names with small tables. The two link helpers look up components already on an object, so they
// run after the helpers that add them.
engine::MaterialDesc Desc(const Look& look) {
    engine::MaterialDesc d;
    d.color = look.color;
    d.emission = look.emission;
    d.shading = look.unlit ? engine::Shading::Unlit : engine::Shading::Lit;
    d.blend = look.transparent ? engine::BlendMode::Transparent : engine::BlendMode::Opaque;
    d.doubleSided = look.doubleSided;
    d.texture = look.texture;
    return d;
}
} // namespace

void AddPrimitive(GameObject& go, const char* mesh, const Look& look) {
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.meshName = mesh;
    r.materialDesc = Desc(look);
    r.RebuildMesh();
}

// Leaves the renderer's normals unset; AddMeshSet is the variant that supplies them.
void AddMesh(GameObject& go, const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
             const Look& look) {
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.vertices = vertices;
    r.triangles = triangles;
    r.materialDesc = Desc(look);
    // Has to come last, since the rebuild works from the fields assigned above.
    r.RebuildMesh();
}

void AddMeshSet(GameObject& go, const MeshSet& set, const Look& look) {
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.vertices = set.vertices;
    r.triangles = set.triangles;
    r.normals = set.normals;
    r.materialDesc = Desc(look);
    r.RebuildMesh();
}

void AddLabel(GameObject& go, const std::string& text, float size, Color color, bool bold) {
    auto& t = go.AddComponent<engine::TextMesh>();
    t.text = text;
    t.characterSize = size;
    t.color = color;
    t.bold = bold;
}

void AddCamera(GameObject& go, float fov, float nearClip, float farClip, float depth, bool enabled) {
    auto& c = go.AddComponent<engine::Camera>();
    c.fieldOfView = fov;
    c.nearClipPlane = nearClip;
    c.farClipPlane = farClip;
    c.depth = depth;
    c.SetEnabled(enabled);
}

void AddLight(GameObject& go, Color color, float intensity) {
    auto& l = go.AddComponent<engine::Light>();
    l.color = color;
    l.intensity = intensity;
}

namespace {
// Sky, fog and ambient light of each track theme; "day" keeps the environment's own ambient.
struct Theme {
    const char* name;
    Color fog, skyTop, skyHorizon, skyBottom;
    // When true, the two ambient colours below replace the component's values; when false they are
    // never read, so a row may leave them empty.
    bool ownAmbient;
    Color ambientSky, ambientGround;
    // Distances for linear fog: with 60 and 420, fog starts at 60, is half strength at 240 and
    // complete at 420.
    float fogStart, fogEnd;
};
// Row order matters: AddEnvironment falls back to index 2, so "day" has to stay third.
const Theme kThemes[] = {
    {"afternoon", Color(0.93f, 0.82f, 0.68f, 1), Color(0.25f, 0.45f, 0.82f, 1), Color(0.98f, 0.84f, 0.62f, 1),
     Color(0.62f, 0.5f, 0.4f, 1), true, Color(0.62f, 0.6f, 0.62f, 1), Color(0.42f, 0.34f, 0.28f, 1), 60, 420},
    {"dusk", Color(0.55f, 0.5f, 0.66f, 1), Color(0.13f, 0.16f, 0.38f, 1), Color(0.95f, 0.55f, 0.45f, 1),
     Color(0.35f, 0.3f, 0.4f, 1), true, Color(0.5f, 0.48f, 0.62f, 1), Color(0.3f, 0.26f, 0.3f, 1), 40, 320},
    {"day",
     Color(0.74f, 0.85f, 0.96f, 1),
     Color(0.2f, 0.46f, 0.9f, 1),
     Color(0.78f, 0.88f, 0.98f, 1),
     Color(0.5f, 0.6f, 0.55f, 1),
     false,
     {},
     {},
     70,
     480},
};
} // namespace

const SkyTheme& SkyThemeOf(const std::string& theme) {
    // Static, because the function returns a reference into this table that must outlive the call.
    // The fallback index 2 relies on "day" being third here too.
    static const std::pair<const char*, SkyTheme> kSkies[] = {
        {"afternoon", {{40, 60, 0}, Color(1.0f, 0.9f, 0.75f, 1), 1.1f, 14, Color(1.0f, 0.95f, 0.88f, 1)}},
        {"dusk", {{22, 40, 0}, Color(1.0f, 0.72f, 0.55f, 1), 0.95f, 10, Color(0.98f, 0.72f, 0.7f, 1)}},
        {"day", {{48, 35, 0}, Color(1.0f, 0.96f, 0.88f, 1), 1.1f, 16, Color(1.0f, 1.0f, 1.0f, 1)}},
    };
    // An exact, case-sensitive match: "dusk" finds its row, "Dusk" falls through to day.
    for (const auto& [name, sky] : kSkies)
        if (theme == name) return sky;
    return kSkies[2].second; // unknown themes ride by day
}

void AddEnvironment(GameObject& go, const std::string& theme) {
    auto& e = go.AddComponent<engine::RenderEnvironment>();
    e.fogMode = engine::FogMode::Linear;
    // Starting on the fallback means the loop only has to overwrite it on a match, and the pointer
    // is never null.
    const Theme* t = &kThemes[2]; // unknown themes ride by day
    for (const Theme& candidate : kThemes)
        if (theme == candidate.name) t = &candidate;
    e.fogColor = t->fog;
    e.skyTop = t->skyTop;
    e.skyHorizon = t->skyHorizon;
    e.skyBottom = t->skyBottom;
    if (t->ownAmbient) {
        e.ambientSky = t->ambientSky;
        e.ambientGround = t->ambientGround;
    }
    e.fogStart = t->fogStart;
    e.fogEnd = t->fogEnd;
}

void AddParticles(GameObject& go, const char* preset, bool playOnAwake, bool looping) {
    auto& p = go.AddComponent<engine::ParticleSystem>();
    static const std::pair<const char*, engine::ParticlePreset> kPresets[] = {
        {"Confetti", engine::ParticlePreset::Confetti},
        {"Dust", engine::ParticlePreset::Dust},
        {"SpeedLines", engine::ParticlePreset::SpeedLines},
        {"Rain", engine::ParticlePreset::Rain}};
    // An unknown name matches no row, so no preset is applied, yet the two flags below are still
    // set.
    for (auto& [name, value] : kPresets)
        if (std::string(preset) == name) p.ApplyPreset(value);
    // Set after the preset so that the caller's arguments have the last word.
    p.playOnAwake = playOnAwake;
    p.looping = looping;
}

// Call after AddCamera on the same object, because the link is to the Camera component found
// there.
void LinkFirstPersonCam(BicycleController& bike, GameObject& camera) {
    bike.settings.cameras.firstPersonCam.Reset(camera.GetComponent<engine::Camera>());
}

// Likewise needs AddParticles to have run on the dust object first.
void LinkDust(BicycleController& bike, GameObject& dust) {
    bike.settings.dustVfx.Reset(dust.GetComponent<engine::ParticleSystem>());
}

} // namespace author
