// Render benchmark: frame time of a level-sized scene (60 riders, 400 track pieces) at 540 x 960 off-screen.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderEnvironment.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextMesh.h"

using namespace engine;

namespace {

MaterialDesc Mat(Color c, Shading s = Shading::Lit) {
    MaterialDesc d;
    d.color = c;
    d.shading = s;
    return d;
}

// Creates one drawn primitive. The parent is set before the local position, angles and scale, so
// these are read in the parent's space; with no parent they are world values.
GameObject& Piece(const char* name, PrimitiveType type, Vector3 pos, Vector3 euler, Vector3 scale,
                  const MaterialDesc& mat, Transform* parent = nullptr) {
    auto& go = GameObject::Create(name);
    if (parent) go.transform().SetParent(parent, false);
    go.transform().SetLocalPosition(pos);
    go.transform().SetLocalEulerAngles(euler);
    go.transform().SetLocalScale(scale);
    auto& r = go.AddComponent<MeshRenderer>();
    r.materialDesc = mat;
    r.SetPrimitive(type);
    r.SetSharedMaterial(mat.Resolve());
    return go;
}

// The course's centre line swings 7 to either side and repeats about every 283 along z (2 * pi *
// 45).
float TrackX(float z) { return 7.0f * std::sin(z / 45.0f); }
float TrackYaw(float z) { return std::atan(7.0f / 45.0f * std::cos(z / 45.0f)) * math::kRad2Deg; }

const char* kNames[] = {"Mia", "Leo", "Ava", "Kai", "Zoe", "Max", "Ivy", "Sam", "Noa", "Eli", "Lua", "Ben"};

// 400 track renderers: road slabs, ramps, walls, posts and obstacles along a winding course.
int BuildTrack() {
    int pieces = 0;
    const Color road(0.36f, 0.38f, 0.45f), lane(0.95f, 0.95f, 0.9f), wallA(0.9f, 0.2f, 0.22f),
        wallB(0.96f, 0.96f, 0.96f);
    const Color ramp(1.0f, 0.72f, 0.12f), block(0.25f, 0.62f, 0.95f);
    // The count is tested between steps, so a step is finished even if it passes 400: the loop
    // ends after 94 steps with 402 pieces, a course about 376 long.
    for (int i = 0; pieces < 400; ++i) {
        float z = static_cast<float>(i) * 4.0f;
        Vector3 c(TrackX(z), 0, z);
        float yaw = TrackYaw(z);
        // Slabs are 4.05 long but placed every 4, and the small overlap covers the joints where
        // the course bends. The top is at -0.25 + 0.25 = 0.
        Piece("Road", PrimitiveType::Cube, c + Vector3(0, -0.25f, 0), {0, yaw, 0}, {7, 0.5f, 4.05f}, Mat(road));
        // Half as long as the spacing, which gives a dashed line, and raised so that it does not
        // share the road's surface.
        Piece("Lane", PrimitiveType::Cube, c + Vector3(0, 0.01f, 0), {0, yaw, 0}, {0.15f, 0.02f, 2}, Mat(lane));
        // The colours swap sides at every step, so facing walls always differ. The side offset is
        // along world x and is not turned with the yaw.
        Piece("WallL", PrimitiveType::Cube, c + Vector3(-3.6f, 0.4f, 0), {0, yaw, 0}, {0.3f, 0.8f, 4},
              Mat(i % 2 ? wallA : wallB));
        Piece("WallR", PrimitiveType::Cube, c + Vector3(3.6f, 0.4f, 0), {0, yaw, 0}, {0.3f, 0.8f, 4},
              Mat(i % 2 ? wallB : wallA));
        pieces += 4;
        // Ramps come at steps 3, 9, 15 and so on, blocks at 5, 14, 23; they stand on opposite
        // sides of the lane.
        if (i % 6 == 3) {
            Piece("Ramp", PrimitiveType::Wedge, c + Vector3(-1.2f, 0.4f, 0), {0, yaw, 0}, {2.4f, 0.8f, 3}, Mat(ramp));
            ++pieces;
        }
        if (i % 9 == 5) {
            Piece("Block", PrimitiveType::Cube, c + Vector3(1.6f, 0.5f, 0), {0, yaw + 20, 0}, {1, 1, 1}, Mat(block));
            ++pieces;
        }
    }
    return pieces;
}

// One rider: bicycle (wheels, frame, bars) and body (legs, torso, head, helmet), and a name.
int BuildRider(int index, Vector3 at, Color shirt, Color helmet) {
    // The root carries the position and heading alone. The parts hang under it in local space, so
    // one set of offsets serves every rider.
    auto& root = GameObject::Create("Rider");
    root.transform().SetPosition(at);
    root.transform().SetEulerAngles({0, TrackYaw(at.z), 0});
    Transform* t = &root.transform();
    const Color tyre(0.08f, 0.08f, 0.09f), frame(0.85f, 0.85f, 0.88f), skin(0.95f, 0.78f, 0.62f),
        pants(0.15f, 0.2f, 0.35f);
    // The thin axis is local y, and the quarter turn about z lays it sideways like an axle. A
    // centre at 0.35, half of 0.7, puts the bottom of the wheel on the ground.
    Piece("WheelF", PrimitiveType::Cylinder, {0, 0.35f, 0.55f}, {0, 0, 90}, {0.7f, 0.04f, 0.7f}, Mat(tyre), t);
    Piece("WheelB", PrimitiveType::Cylinder, {0, 0.35f, -0.55f}, {0, 0, 90}, {0.7f, 0.04f, 0.7f}, Mat(tyre), t);
    Piece("Frame", PrimitiveType::Cube, {0, 0.55f, 0}, {-12, 0, 0}, {0.06f, 0.08f, 1.05f}, Mat(frame), t);
    Piece("Bars", PrimitiveType::Cube, {0, 0.95f, 0.45f}, {0, 0, 0}, {0.55f, 0.05f, 0.05f}, Mat(frame), t);
    Piece("Legs", PrimitiveType::Capsule, {0, 0.75f, -0.1f}, {20, 0, 0}, {0.28f, 0.3f, 0.28f}, Mat(pants), t);
    Piece("Torso", PrimitiveType::Capsule, {0, 1.2f, 0.1f}, {35, 0, 0}, {0.4f, 0.32f, 0.3f}, Mat(shirt), t);
    Piece("Head", PrimitiveType::Sphere, {0, 1.6f, 0.3f}, {0, 0, 0}, {0.26f, 0.26f, 0.26f}, Mat(skin), t);
    Piece("Helmet", PrimitiveType::Sphere, {0, 1.68f, 0.28f}, {0, 0, 0}, {0.3f, 0.2f, 0.34f}, Mat(helmet), t);
    auto& label = GameObject::Create("Name");
    label.transform().SetParent(t, false);
    label.transform().SetLocalPosition({0, 2.15f, 0});
    auto& text = label.AddComponent<TextMesh>();
    // Twelve names for 60 riders, so each name appears five times.
    text.text = kNames[index % 12];
    text.characterSize = 0.35f;
    text.color = index == 0 ? Color(1, 0.85f, 0.2f) : Color::White();
    // Counts the mesh parts; the name label is not included.
    return 8;
}

// Fills the current World, so one must exist before the call. Without particles the dust, confetti
// and speed lines are left out and the rest of the scene is the same.
void BuildScene(bool withParticles) {
    auto& env = GameObject::Create("Environment").AddComponent<RenderEnvironment>();
    env.fog = true;
    env.fogStart = 40;
    env.fogEnd = 220;
    // Same colour as the sky's horizon, so distant pieces fade into the sky. The fog ends at 220,
    // well inside the camera's far plane at 400.
    env.fogColor = {0.8f, 0.87f, 0.95f};
    env.skyHorizon = {0.8f, 0.87f, 0.95f};
    // Called after the fields are set, so that it sees the new values.
    env.Apply();
    auto& sun = GameObject::Create("Sun");
    sun.transform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Light>().intensity = 1.05f;
    Piece("Ground", PrimitiveType::Plane, {0, -0.6f, 300}, {0, 0, 0}, {80, 1, 80}, Mat({0.42f, 0.68f, 0.34f}));
    BuildTrack();
    const Color shirts[] = {
        {0.9f, 0.2f, 0.2f}, {0.2f, 0.5f, 0.95f}, {0.2f, 0.8f, 0.35f}, {0.95f, 0.6f, 0.1f}, {0.7f, 0.3f, 0.85f}};
    for (int i = 0; i < 60; ++i) {
        const int row = i / 3; // rows of three
        // Twenty rows, from z = 6 to 6 + 19 * 5.5 = 110.5.
        float z = 6.0f + static_cast<float>(row) * 5.5f;
        // Three lanes 1.9 apart with a small shift by odd and even, so the rows are not in
        // straight files: riders 0, 1 and 2 stand at -2.1, 0.3 and 1.7 from the centre line.
        float lane = static_cast<float>(i % 3 - 1) * 1.9f + (i % 2 ? 0.3f : -0.2f);
        // The helmet index is two ahead of the shirt's among five colours, so a rider's two
        // colours never match.
        BuildRider(i, {TrackX(z) + lane, 0, z}, shirts[i % 5], shirts[(i + 2) % 5]);
    }
    if (withParticles) {
        auto& dust = GameObject::Create("Dust");
        dust.transform().SetPosition({TrackX(12), 0.1f, 12});
        auto& d = dust.AddComponent<ParticleSystem>();
        d.ApplyPreset(ParticlePreset::Dust);
        d.looping = true;
        d.rate = 30;
        d.Play();
        auto& confetti = GameObject::Create("Confetti");
        confetti.transform().SetPosition({TrackX(30), 0.5f, 30});
        auto& c = confetti.AddComponent<ParticleSystem>();
        c.ApplyPreset(ParticlePreset::Confetti);
        c.looping = true;
        c.Play();
    }
    auto& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({TrackX(0) - 0.5f, 2.6f, -4.5f});
    cam.transform().SetEulerAngles({12, TrackYaw(0), 0});
    auto& camera = cam.AddComponent<Camera>();
    camera.fieldOfView = 70;
    camera.farClipPlane = 400;
    // Kept apart from the other particles because these hang on the camera, which has to exist
    // first.
    if (withParticles) {
        auto& lines = GameObject::Create("SpeedLines");
        lines.transform().SetParent(&cam.transform(), false);
        lines.transform().SetLocalPosition({0, 0, 6});
        lines.AddComponent<ParticleSystem>().ApplyPreset(ParticlePreset::SpeedLines);
    }
}

} // namespace

// Reads the options, opens the off-screen display, warms up, times the frames and prints the
// figures. Returns 2 for bad arguments and 1 when no display opens. Missing the budget is printed
// but does not change the exit code.
int main(int argc, char** argv) {
    int frames = 300;
    std::string shot;
    bool particles = true;
    DisplayOptions o;
    // Negative means not given; a scale of zero or less leaves the quality setting alone.
    float scale = -1;
    for (int i = 1; i < argc; ++i) {
        // An option without its value, or a --size that does not give two numbers, fails its test
        // and drops through to the usage text.
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc &&
                 std::sscanf(argv[i + 1], "%dx%d", &o.width, &o.height) == 2)
            ++i;
        else if (!std::strcmp(argv[i], "--scale") && i + 1 < argc)
            scale = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
            shot = argv[++i];
        else if (!std::strcmp(argv[i], "--no-particles"))
            particles = false;
        else {
            std::printf(
                "usage: bench_render [--frames N] [--size WxH] [--scale S] [--screenshot FILE] [--no-particles]\n");
            return 2;
        }
    }
    if (scale > 0) QualitySettings::SetRenderScale(scale);
    o.headless = true;
    // Waiting for the screen's refresh would hide the real frame time.
    o.vsync = false;
    if (!Display::Open(o)) {
        std::printf("bench_render: no off-screen display (SDL offscreen driver / EGL)\n");
        return 1;
    }
    {
        // The inner block destroys the World and its render objects before Display::Close runs.
        World world;
        BuildScene(particles);
        auto& rs = world.GetSystem<RenderSystem>();
        for (int i = 0; i < 10; ++i)
            world.Frame(1.0 / 60.0); // uploads, first-frame work
        std::vector<double> ms;
        ms.reserve(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            world.Frame(1.0 / 60.0);
            Display::WaitForGpu(); // count the drawing, not just its submission
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        // Sorted, so median, p95 and maximum are read by position: 150, 285 and 299 for 300
        // frames. The list is never empty, because --frames is raised to at least 1.
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double m : ms)
            sum += m;
        // Read after the loop, so these counts are not averaged over the run.
        const auto& s = rs.lastStats();
        std::printf("render frame, 60 riders + 400 track pieces, %dx%d off-screen, 3D view at %.2f, %d frames\n",
                    Display::width(), Display::height(), static_cast<double>(QualitySettings::renderScale()), frames);
        std::printf("  mean %.2f ms  median %.2f ms  p95 %.2f ms  max %.2f ms\n", sum / static_cast<double>(ms.size()),
                    ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
        std::printf("  draw calls %d  instances %d  triangles %d\n", s.drawCalls, s.instances, s.triangles);
        std::printf("  budget 8.00 ms per frame (Release, median): %s\n", ms[ms.size() / 2] < 8.0 ? "within" : "OVER");
        // Pushes the figures out before the screenshot is written, so they are not held in the
        // buffer if that step goes wrong.
        std::fflush(stdout);
        if (!shot.empty()) Display::SaveScreenshot(shot);
    }
    Display::Close();
    return 0;
}
