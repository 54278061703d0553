// SceneParts: small builders the level and player generators share; render and physics parts live in separate files.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace engine {
class Rigidbody;
class Collider;
class Scene;
} // namespace engine

class BicycleController;

namespace author {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// Makes objects with ids that stay the same from run to run ("wall_12").
class SceneBuilder {
public:
    explicit SceneBuilder(engine::Scene& scene) : scene_(scene) {}
    // id: the exact id, or "" for name-based numbering.
    GameObject& Make(const std::string& name, GameObject* parent, const Vector3& localPos = {0, 0, 0},
                     const Vector3& localEuler = {0, 0, 0}, const std::string& id = "");
    engine::Scene& scene() { return scene_; }

private:
    engine::Scene& scene_;
    std::map<std::string, int> counters_;
};

// How a surface looks.
struct Look {
    Color color = Color::White();
    bool unlit = false;
    bool transparent = false;
    bool doubleSided = false;
    Color emission = Color::Black();
    std::string texture; // a texture name or a built-in ("particle": a soft round blob)
};
Look Lit(float r, float g, float b, float a = 1);

// Render side (PartsRender.cpp).
void AddPrimitive(GameObject& go, const char* mesh, const Look& look);
void AddMesh(GameObject& go, const std::vector<Vector3>& vertices, const std::vector<int>& triangles, const Look& look);
void AddLabel(GameObject& go, const std::string& text, float size, Color color, bool bold);
void AddCamera(GameObject& go, float fov, float nearClip, float farClip, float depth, bool enabled);
void AddLight(GameObject& go, Color color, float intensity);
void AddEnvironment(GameObject& go, const std::string& theme);
// The sun and clouds of a track theme (the fog and sky colours go in AddEnvironment).
struct SkyTheme {
    Vector3 sunEuler;
    Color sunColor;
    float sunIntensity;
    int clouds; // over the whole course
    Color cloud;
};
const SkyTheme& SkyThemeOf(const std::string& theme);
// preset: "Confetti", "Dust", "SpeedLines", "Rain".
void AddParticles(GameObject& go, const char* preset, bool playOnAwake, bool looping);
void LinkFirstPersonCam(BicycleController& bike, GameObject& camera);
void LinkDust(BicycleController& bike, GameObject& dust);

// Physics side (PartsPhysics.cpp).
engine::Collider& AddBox(GameObject& go, const Vector3& size, const Vector3& center = {0, 0, 0}, bool trigger = false);
engine::Collider& AddSphere(GameObject& go, float radius, const Vector3& center = {0, 0, 0}, bool trigger = false);
// direction: 0 x, 1 y, 2 z.
engine::Collider& AddCapsule(GameObject& go, float radius, float height, int direction,
                             const Vector3& center = {0, 0, 0});
void AddMeshCollider(GameObject& go, const std::vector<Vector3>& vertices, const std::vector<int>& triangles);
engine::Rigidbody& AddBody(GameObject& go, float mass, bool kinematic, bool gravity);

// A primitive laid between two local points, its long (y) axis along them: frame tubes and limbs.
// mesh "Cylinder" or "Capsule" (both 2 units long at scale 1).
GameObject& Tube(SceneBuilder& b, const std::string& name, GameObject& parent, const Vector3& from, const Vector3& to,
                 float radius, const Look& look, const char* mesh = "Cylinder");
// Primitives merged into one mesh: the parts of a figure or a prop that never move apart are drawn as one.
struct MeshSet {
    std::vector<Vector3> vertices, normals;
    std::vector<int> triangles;
    // A primitive at a pose and scale; detail 0 is the full mesh, 1 the low one.
    void Add(const char* primitive, const Vector3& pos, const Vector3& scale, const Vector3& euler = {0, 0, 0},
             int detail = 1);
    // A ball (an ellipsoid of diameters `scale`) of segments around and rings from pole to pole: rounder than
    // the low sphere, cheaper than the full one.
    void AddBall(const Vector3& pos, const Vector3& scale, int segments = 12, int rings = 6);
    // A capsule (or cylinder) laid between two points, as Tube does.
    void AddTube(const Vector3& from, const Vector3& to, float radius, const char* primitive = "Capsule",
                 int detail = 1);
    // Another set, moved by a pose.
    void Append(const MeshSet& other, const Vector3& pos = {0, 0, 0}, const Vector3& euler = {0, 0, 0});
};
void AddMeshSet(GameObject& go, const MeshSet& set, const Look& look);

// A soft dark blob laid flat on the ground under something, radius x along local x and z along z.
GameObject& BlobShadow(SceneBuilder& b, GameObject& parent, const Vector3& at, float rx, float rz,
                       float strength = 0.6f);

// A primitive at a local pose and scale.
GameObject& Shape(SceneBuilder& b, const std::string& name, GameObject& parent, const char* mesh, const Vector3& pos,
                  const Vector3& scale, const Look& look, const Vector3& euler = {0, 0, 0});

} // namespace author
