// RiderRig: a computer rider's template. The static parts of the person are merged into one mesh per
// material (jersey, skin, dark kit), so a rider costs a handful of draws; the legs are the moving parts.
#include "RiderRig.h"
#include "Authoring.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "TrackLayout.h" // Round3
#include "platform/anim/Animator.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/SerialContext.h"
#include "platform/spline/SplineFollower.h"
#include "platform/ui/ScreenLabel.h"
#include "race/Boss.h"
#include "race/CompetitiveNPC.h"
#include "race/NPC.h"
#include "race/NpcEnabler.h"
#include "race/TrackPoint.h"

namespace author {

// A named namespace: the unity build puts this file beside the other rigs.
namespace rider_rig {

int Layer(const char* name) { return engine::Layers::NameToLayer(name); }

// Where things sit in the rider's frame: the road at y 0, riding towards +z. The catalogue's bicycles
// stand on their axles 0.35 up, so their crank, saddle and grips land on these points.
const Vector3 kCrank{0, 0.37f, 0.01f};
constexpr float kCrankArm = 0.14f;
const Vector3 kHips{0, 0.95f, -0.24f};
const Vector3 kChest{0, 1.42f, 0.04f};
const Vector3 kHead{0, 1.7f, 0.17f};
constexpr float kHeadSize = 0.27f;
constexpr float kLegX = 0.12f;
constexpr float kThigh = 0.42f, kShin = 0.45f;
constexpr float kPedalPeriod = 0.6f; // seconds a turn of the cranks

struct Palette {
    Look jersey, skin, kit, helmet, frame, tyre, metal;
};

Palette PaletteOf(RiderKind kind) {
    if (kind == RiderKind::Boss)
        return {Lit(0.1f, 0.1f, 0.11f), Lit(0.88f, 0.69f, 0.55f), Lit(0.14f, 0.12f, 0.05f), Lit(1.0f, 0.84f, 0.0f),
                Lit(1.0f, 0.84f, 0.0f), Lit(0.07f, 0.07f, 0.08f), Lit(0.9f, 0.9f, 0.92f)};
    return {Lit(0.851f, 0.169f, 0.169f), Lit(0.88f, 0.69f, 0.55f), Lit(0.13f, 0.14f, 0.2f), Lit(0.96f, 0.96f, 0.96f),
            Lit(0.23f, 0.23f, 0.25f),    Lit(0.07f, 0.07f, 0.08f), Lit(0.8f, 0.82f, 0.86f)};
}

// The knee of a leg from hip to foot, bent forwards, in the leg's upright plane.
Vector3 Knee(const Vector3& hip, const Vector3& foot) {
    Vector3 d = foot - hip;
    float len = std::clamp(glm::length(d), std::abs(kThigh - kShin) + 1e-3f, kThigh + kShin - 1e-3f);
    Vector3 u = d / glm::length(d);
    float a = (kThigh * kThigh - kShin * kShin + len * len) / (2 * len);
    float h = std::sqrt(std::max(0.0f, kThigh * kThigh - a * a));
    Vector3 ahead(0, u.z, -u.y); // perpendicular to u, pointing forwards for a leg pointing down
    return hip + u * a + ahead * h;
}

Vector3 PedalAt(int side, float turn) {
    // Right pedal at the top at turn 0, going forwards; the left half a turn behind.
    float a = engine::math::kPi * 0.5f - 2 * engine::math::kPi * turn + (side < 0 ? engine::math::kPi : 0.0f);
    return kCrank + Vector3(kLegX * static_cast<float>(side), std::sin(a) * kCrankArm, std::cos(a) * kCrankArm);
}

Vector3 HipOf(int side) { return kHips + Vector3(kLegX * static_cast<float>(side), 0, 0.02f); }

const Vector3 kDown{0, -1, 0};

// The pedalling clip: each leg's thigh and shin turned so the foot stays on its pedal.
engine::AnimatorState PedalState() {
    engine::AnimatorState s;
    s.name = "Pedal";
    s.loop = true;
    s.interpolation = engine::Interpolation::Smooth;
    constexpr int kKeys = 8;
    for (int side = -1; side <= 1; side += 2) {
        const char* L = side < 0 ? "L" : "R";
        engine::AnimationTrack thigh, shin;
        thigh.node = std::string("Thigh") + L;
        shin.node = std::string("Thigh") + L + "/Shin" + L;
        thigh.property = shin.property = engine::TrackProperty::LocalRotation;
        for (int k = 0; k <= kKeys; ++k) {
            float turn = static_cast<float>(k % kKeys) / kKeys;
            Vector3 hip = HipOf(side), foot = PedalAt(side, turn), knee = Knee(hip, foot);
            engine::Quaternion q1 = engine::math::FromToRotation(kDown, glm::normalize(knee - hip));
            engine::Quaternion q2 = glm::inverse(q1) * engine::math::FromToRotation(kDown, glm::normalize(foot - knee));
            float t = kPedalPeriod * static_cast<float>(k) / kKeys;
            thigh.keys.push_back({t, Round3(engine::math::ToEuler(q1))});
            shin.keys.push_back({t, Round3(engine::math::ToEuler(q2))});
        }
        s.tracks.push_back(thigh);
        s.tracks.push_back(shin);
    }
    return s;
}

// A plain bicycle: shown on the boss and the bonus riders, and under a catalogue one until it is put on.
void PlainBicycle(SceneBuilder& b, GameObject& cycle, const Palette& p) {
    const Vector3 front{0, 0.35f, 0.65f}, rear{0, 0.35f, -0.52f};
    const Vector3 seat{0, 0.83f, -0.23f}, head{0, 0.93f, 0.5f}, headLow{0, 0.77f, 0.53f};
    MeshSet tyres, frame, metal;
    for (const Vector3& axle : {front, rear}) {
        tyres.Add("Cylinder", axle, {0.7f, 0.05f, 0.7f}, {0, 0, 90}, 1);
        metal.Add("Cylinder", axle, {0.14f, 0.07f, 0.14f}, {0, 0, 90}, 1);
    }
    frame.AddTube(seat, head, 0.035f, "Cylinder");
    frame.AddTube(headLow, kCrank, 0.04f, "Cylinder");
    frame.AddTube(kCrank, seat, 0.035f, "Cylinder");
    for (int side = -1; side <= 1; side += 2) {
        float x = 0.06f * static_cast<float>(side);
        frame.AddTube(kCrank + Vector3(x, 0, 0), rear + Vector3(x, 0, 0), 0.022f, "Cylinder");
        frame.AddTube(seat + Vector3(x, 0, 0), rear + Vector3(x, 0, 0), 0.02f, "Cylinder");
        frame.AddTube(headLow + Vector3(x, 0, 0), front + Vector3(x, 0, 0), 0.025f, "Cylinder");
        metal.Add("Cube", PedalAt(side, 0.25f) + Vector3(0.05f * static_cast<float>(side), 0, 0),
                  {0.09f, 0.025f, 0.06f});
    }
    metal.AddTube(head, head + Vector3(0, 0.3f, 0.05f), 0.03f, "Cylinder");
    metal.AddTube({-0.34f, 1.25f, 0.56f}, {0.34f, 1.25f, 0.56f}, 0.022f, "Cylinder");
    metal.Add("Cylinder", kCrank, {0.2f, 0.02f, 0.2f}, {0, 0, 90});
    tyres.Add("Capsule", seat + Vector3(0, 0.05f, 0), {0.13f, 0.07f, 0.13f}, {90, 0, 0});
    AddMeshSet(b.Make("Tyres", &cycle), tyres, p.tyre);
    AddMeshSet(b.Make("FrameTubes", &cycle), frame, p.frame);
    AddMeshSet(b.Make("Fittings", &cycle), metal, p.metal);
}

// The riding person's still parts: torso and upper arms in the jersey, head, neck and forearms in skin,
// hips and gloves in the dark kit. Reaches the bar at the grips.
void RidingFigure(SceneBuilder& b, GameObject& enemy, const Palette& p) {
    MeshSet jersey, skin, kit;
    jersey.AddTube(kHips + Vector3(0, 0.06f, 0.02f), kChest, 0.17f, "Capsule", 1);
    kit.Add("Sphere", kHips, {0.34f, 0.22f, 0.32f}, {-10, 0, 0});
    skin.AddTube(kChest + Vector3(0, 0.05f, 0.02f), kHead + Vector3(0, -0.1f, -0.03f), 0.06f);
    skin.AddBall(kHead, Vector3(kHeadSize, kHeadSize * 1.05f, kHeadSize));
    skin.Add("Sphere", kHead + Vector3(0, -0.01f, kHeadSize * 0.48f), {0.05f, 0.06f, 0.05f}); // nose
    for (int side = -1; side <= 1; side += 2) {
        float x = static_cast<float>(side);
        Vector3 shoulder = kChest + Vector3(0.19f * x, -0.02f, 0.0f);
        Vector3 grip{0.29f * x, 1.26f, 0.57f};
        Vector3 elbow = (shoulder + grip) * 0.5f + Vector3(0.08f * x, -0.07f, -0.03f);
        jersey.Add("Sphere", shoulder, {0.17f, 0.17f, 0.17f});
        jersey.AddTube(shoulder, elbow, 0.068f);
        skin.AddTube(elbow, grip, 0.055f);
        kit.Add("Sphere", grip, {0.1f, 0.09f, 0.12f});
    }
    GameObject& ai = b.Make("AI", &enemy, {0, 0, 0}, {0, 0, 0}, "ai");
    AddMeshSet(ai, jersey, p.jersey);
    AddMeshSet(b.Make("Skin", &enemy), skin, p.skin);
    AddMeshSet(b.Make("Kit", &enemy), kit, p.kit);
    // The plain helmet, which a catalogue helmet replaces: it sits 0.08 above the head's centre.
    GameObject& helmet = b.Make("Helmet", &enemy, kHead + Vector3(0, 0.08f, 0), {0, 0, 0}, "helmet");
    MeshSet shell;
    shell.Add("Sphere", {0, 0, -0.01f}, {0.32f, 0.22f, 0.36f}, {0, 0, 0}, 1);
    shell.Add("Cube", {0, -0.03f, 0.17f}, {0.22f, 0.02f, 0.07f}, {-15, 0, 0});
    AddMeshSet(helmet, shell, p.helmet);
}

// One leg: the thigh turns at the hip, the shin (with the shoe) at the knee; the clip drives both.
void PedallingLeg(SceneBuilder& b, GameObject& enemy, int side, const Palette& p) {
    const char* L = side < 0 ? "L" : "R";
    GameObject& thigh = b.Make(std::string("Thigh") + L, &enemy, HipOf(side));
    MeshSet upper, lower;
    upper.AddTube({0, 0.02f, 0}, {0, -kThigh, 0}, 0.085f);
    lower.AddTube({0, 0, 0}, {0, -kShin, 0}, 0.06f);
    lower.Add("Cube", {0, -kShin - 0.02f, 0.05f}, {0.09f, 0.07f, 0.22f}, {0, 0, 0});
    AddMeshSet(b.Make("Leg", &thigh), upper, p.kit);
    GameObject& shin = b.Make(std::string("Shin") + L, &thigh, {0, -kThigh, 0});
    AddMeshSet(b.Make("Leg", &shin), lower, p.kit);
    // Start on the pose of the clip's first key, so a rider that is not animated yet still reaches the pedals.
    Vector3 hip = HipOf(side), foot = PedalAt(side, 0), knee = Knee(hip, foot);
    engine::Quaternion q1 = engine::math::FromToRotation(kDown, glm::normalize(knee - hip));
    thigh.transform().SetLocalRotation(q1);
    shin.transform().SetLocalRotation(glm::inverse(q1) *
                                      engine::math::FromToRotation(kDown, glm::normalize(foot - knee)));
}

// The fallen person: the same figure, arms flung out and legs loose, on one body. The torso's box
// stays as it was; the legs' box hangs below it on the same body, so the rider falls in one piece.
engine::Rigidbody& FallingFigure(SceneBuilder& b, GameObject& dead, const Palette& p) {
    GameObject& torso = b.Make("AI_rigged", &dead, {0, 1.35f, 0}, {0, 0, 0}, "torso");
    torso.SetLayer(rider_rig::Layer("Ragdoll"));
    auto& body = AddBody(torso, 14, true, true);
    AddBox(torso, {0.45f, 0.9f, 0.35f});
    AddBox(torso, {0.35f, 0.8f, 0.3f}, {0, -0.75f, 0.04f});
    MeshSet jersey, skin, kit;
    const Vector3 hips{0, -0.38f, 0}, chest{0, 0.12f, 0.02f}, head{0, 0.36f, 0.04f};
    jersey.AddTube(hips + Vector3(0, 0.06f, 0), chest, 0.17f, "Capsule", 1);
    skin.AddTube(chest, head + Vector3(0, -0.1f, 0), 0.06f);
    skin.AddBall(head, Vector3(kHeadSize, kHeadSize * 1.05f, kHeadSize));
    skin.Add("Sphere", head + Vector3(0, -0.01f, kHeadSize * 0.48f), {0.05f, 0.06f, 0.05f});
    kit.Add("Sphere", hips, {0.34f, 0.22f, 0.32f});
    for (int side = -1; side <= 1; side += 2) {
        float x = static_cast<float>(side);
        Vector3 shoulder = chest + Vector3(0.19f * x, -0.02f, 0);
        Vector3 elbow = shoulder + Vector3(0.2f * x, 0.14f, 0.06f);
        Vector3 hand = elbow + Vector3(0.12f * x, 0.22f, 0.08f);
        jersey.Add("Sphere", shoulder, {0.17f, 0.17f, 0.17f});
        jersey.AddTube(shoulder, elbow, 0.068f);
        skin.AddTube(elbow, hand, 0.055f);
        kit.Add("Sphere", hand, {0.1f, 0.09f, 0.12f});
        // One leg bent at the knee, the other nearly straight: a body let go, not one standing.
        Vector3 hip = hips + Vector3(0.12f * x, -0.02f, 0.02f);
        Vector3 knee = hip + (side < 0 ? Vector3(-0.06f, -0.36f, 0.18f) : Vector3(0.05f, -0.41f, 0.04f));
        Vector3 foot = knee + (side < 0 ? Vector3(-0.02f, -0.36f, -0.2f) : Vector3(0.03f, -0.43f, -0.08f));
        kit.AddTube(hip, knee, 0.085f);
        kit.AddTube(knee, foot, 0.06f);
        kit.Add("Cube", foot + Vector3(0, -0.02f, 0.05f), {0.09f, 0.07f, 0.22f});
    }
    AddMeshSet(b.Make("AI_1", &torso, {0, 0, 0}, {0, 0, 0}, "torsoSkin"), jersey, p.jersey);
    AddMeshSet(b.Make("Skin", &torso), skin, p.skin);
    AddMeshSet(b.Make("Kit", &torso), kit, p.kit);
    GameObject& helmet = b.Make("Helmet", &torso, head + Vector3(0, 0.08f, 0), {0, 0, 0}, "deadHelmet");
    MeshSet shell;
    shell.Add("Sphere", {0, 0, -0.01f}, {0.32f, 0.22f, 0.36f}, {0, 0, 0}, 1);
    shell.Add("Cube", {0, -0.03f, 0.17f}, {0.22f, 0.02f, 0.07f}, {-15, 0, 0});
    AddMeshSet(helmet, shell, p.helmet);
    return body;
}

// The outfits an ordinary rider draws from (the same list for riding and fallen).
std::vector<engine::MaterialDesc> Outfits() {
    const char* kColours[] = {"#D92B2B", "#2B6FD9", "#2BB34A", "#F2C12E", "#8E3BD9", "#F27A1F", "#1FC7C7", "#E84C9A"};
    std::vector<engine::MaterialDesc> out;
    for (const char* hex : kColours) {
        unsigned r = 0, g = 0, bl = 0;
        std::sscanf(hex, "#%2x%2x%2x", &r, &g, &bl);
        engine::MaterialDesc d;
        d.color = Color(Round3(static_cast<float>(r) / 255), Round3(static_cast<float>(g) / 255),
                        Round3(static_cast<float>(bl) / 255), 1);
        out.push_back(d);
    }
    return out;
}

} // namespace rider_rig

using namespace rider_rig;

const char* RiderTemplateName(RiderKind kind) { return kind == RiderKind::Boss ? "BossRider" : "Rider"; }

GameObject& BuildRiderRig(SceneBuilder& b, RiderKind kind) {
    const bool boss = kind == RiderKind::Boss;
    const Palette p = PaletteOf(kind);
    GameObject& root = b.Make(RiderTemplateName(kind), nullptr, {0, 0, 0}, {0, 0, 0}, "rider");
    auto& follower = root.AddComponent<engine::SplineFollower>();
    follower.followSpeed = 7;
    follower.orient = true;
    follower.SetEnabled(false);

    GameObject& model = b.Make("NPC", &root, {0, 0, 0}, {0, 0, 0}, "model");
    model.SetLayer(rider_rig::Layer("Alive Npc"));
    if (boss) model.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    auto& rb = AddBody(model, 1, false, false);
    rb.constraints = engine::RigidbodyConstraints::FreezeRotation;
    AddSphere(model, 0.35f, {0, 0.35f, 0});

    GameObject& cycle = b.Make("Cycle", &model, {0, 0, 0}, {0, 0, 0}, "cycle");
    auto& cycleBox = AddBox(cycle, {0.7f, 1.4f, 1.8f}, {0, 0.7f, 0}, true);
    PlainBicycle(b, cycle, p);

    GameObject& enemy = b.Make("Enemy", &model, {0, 0, 0}, {0, 0, 0}, "enemy");
    RidingFigure(b, enemy, p);
    for (int side = -1; side <= 1; side += 2)
        PedallingLeg(b, enemy, side, p);
    auto& pedal = enemy.AddComponent<engine::Animator>();
    pedal.AddState(PedalState());
    pedal.defaultState = "Pedal";

    GameObject& dead = b.Make("Enemy_DiedBody", &model, {0, 0, 0}, {0, 0, 0}, "deadBody");
    dead.SetLayer(rider_rig::Layer("Ragdoll"));
    FallingFigure(b, dead, p);
    dead.SetActive(false);

    BlobShadow(b, model, {0, 0.03f, 0.05f}, 0.5f, 1.05f);

    GameObject& label = b.Make("NameLabel", &model, {0, 2.45f, 0}, {0, 0, 0}, "label");
    AddLabel(label, boss ? "BOSS" : "Rider", boss ? 0.45f : 0.32f, boss ? Color(1, 0.843f, 0, 1) : Color::White(),
             true);
    label.AddComponent<engine::ScreenLabel>().group = "names";

    auto& npc = model.AddComponent<NPC>();
    npc.isBoss = boss;
    npc.rampLayer = 1 << rider_rig::Layer("Ramp");
    npc.groundLayer = (1 << rider_rig::Layer("Ground")) | (1 << rider_rig::Layer("Ramp"));
    npc.cycleBody.Reset(&cycleBox);
    npc.aliveBody.Reset(&enemy);
    npc.deadBody.Reset(&dead);
    if (!boss) npc.skinMats = Outfits();

    root.AddComponent<NpcEnabler>().npc.Reset(&follower);
    if (boss) {
        auto& bossLogic = root.AddComponent<Boss>();
        bossLogic.maxSpeed = 24;
        bossLogic.minSpeed = 14;
        bossLogic.bossSpline.Reset(&follower);
    } else {
        root.AddComponent<CompetitiveNPC>();
    }
    root.AddComponent<TrackPoint>();
    npc.CacheRagdoll();
    npc.CacheSkin();
    return root;
}

namespace rider_rig {

struct MeshFile {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::vector<Vector3> normals;
    void Visit(engine::FieldVisitor& v) { v("vertices", vertices)("triangles", triangles)("normals", normals); }
};

// Every merged mesh of the template goes to a mesh file the renderers name, so each copy of the template
// (a level holds dozens, a crowded test a thousand) shares one mesh instead of carrying its own arrays.
bool MoveMeshesToFiles(GameObject& root, const std::string& stem, const std::string& meshDir, std::string& error) {
    std::vector<engine::MeshRenderer*> renderers;
    root.GetComponentsInChildren<engine::MeshRenderer>(renderers, true);
    for (engine::MeshRenderer* r : renderers) {
        if (r->vertices.empty()) continue;
        std::string name = stem + "_";
        for (char c : r->gameObject().id())
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        MeshFile file{r->vertices, r->triangles, r->normals};
        engine::SerialContext ctx;
        engine::Json doc = engine::WriteRecord(ctx, [&](engine::FieldVisitor& v) { file.Visit(v); });
        if (!WriteText(meshDir + "/" + name + ".json", engine::SceneFile::Dump(doc), error)) return false;
        r->meshName = name;
        r->vertices.clear();
        r->triangles.clear();
        r->normals.clear();
    }
    return true;
}

} // namespace rider_rig

bool WriteRiderTemplate(RiderKind kind, const std::string& path, const std::string& meshDir, std::string& error) {
    engine::Scene* scene = engine::Scenes().CreateScene(std::string(RiderTemplateName(kind)) + "Template");
    engine::Scenes().SetActiveScene(scene);
    SceneBuilder b(*scene);
    GameObject& root = BuildRiderRig(b, kind);
    std::error_code ec;
    std::filesystem::create_directories(meshDir, ec);
    if (!MoveMeshesToFiles(root, RiderTemplateName(kind), meshDir, error)) return false;
    std::string text;
    return TemplateText(*scene, text, error) && WriteText(path, text, error);
}

} // namespace author
