// RideDriver: rides a level with the bot in an off-screen window and saves pictures (until the app's --autoplay).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "Authoring.h"
#include "bot/RidingBot.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "flow/TimeScaleController.h"
#include "platform/camera/CameraCollider.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScriptedInput.h"
#include "platform/serial/SceneFile.h"
#include "race/NPC.h"
#include "rider/BicycleController.h"
#include "skins/OpponentOutfitter.h"

namespace author {

// Drives a level without a visible window: Ride lets the bot ride for a set number of simulated
// seconds, and TakeLook frames one view of a scene for a picture and optional draw timing. Both
// point the app's data at a folder of their own, open prefs and a headless display, load the scene
// into a local World, and step it by hand at 1/60 s. In Ride, event handlers write the outcome
// that later becomes the exit code, so they must be subscribed before the frame loop and cleared
// before those locals go away.
int Ride(const RideOptions& o) {
    namespace fs = std::filesystem;
    // The process id is part of the folder name, so several rides running at once on one machine
    // do not share a prefs database.
    fs::path data = fs::temp_directory_path() / ("spokes_ride_" + std::to_string(::getpid()));
    fs::create_directories(data);
    engine::Application::SetDataDir(data.string());
    engine::Prefs::Open((data / "prefs.sqlite").string());
    engine::Random::InitState(o.seed);
    engine::Application::SetHeadless(true);
    int code = 0;
    {
        // The world lives in its own block so that, after a full run, its objects are destroyed
        // while the display and prefs are still open; both are closed below the block.
        engine::World world;
        engine::DisplayOptions d;
        d.headless = true;
        // Pixels are requested only when at least one picture was asked for.
        d.needPixels = !o.shots.empty();
        engine::Display::Open(d);
        world.GetSystem<engine::InputSystem>();
        world.GetSystem<engine::RenderSystem>();
        // Gives the camera collider its view of the physics world. A hit on the ignored tag counts
        // as no obstacle, and the distance is written only when the query returns true, so callers
        // must not read it after a false.
        engine::CameraCollider::SetObstacleQuery([](const engine::Vector3& origin, const engine::Vector3& dir,
                                                    float maxDistance, float radius, int mask,
                                                    const std::string& ignoreTag, float& hit) {
            engine::RaycastHit h;
            if (!engine::Physics::SphereCast(origin, radius, dir, h, maxDistance, mask)) return false;
            if (h.transform && h.transform->CompareTag(ignoreTag)) return false;
            hit = h.distance;
            return true;
        });
        if (!engine::SceneFile::Load(o.scene)) {
            engine::Display::Close();
            return 1;
        }
        engine::GameObject::Create("TimeScaleController").AddComponent<TimeScaleController>();
        RidingBot& bot = RidingBot::Attach();
        bot.moveOn = false;
        // Lines are stamped with engine time, not wall time, and nothing is printed unless verbose
        // is set.
        auto say = [&](const std::string& what) {
            if (o.verbose) std::printf("%7.2f  %s\n", engine::Time::time(), what.c_str());
        };
        // The last event to arrive decides: a crash followed by a completion ends as "finished",
        // the reverse as "failed". If neither comes before the frames run out, it stays
        // "unfinished".
        std::string outcome = "unfinished";
        EventManager::OnLevelStarted.Subscribe(
            decltype(EventManager::OnLevelStarted)::Handler::Inline(&bot, [&] { say("started"); }));
        EventManager::OnPerformStunt.Subscribe(decltype(EventManager::OnPerformStunt)::Handler::Inline(
            &bot, [&](float h) { say("stunt at height " + std::to_string(h)); }));
        EventManager::OnFinishLineReached.Subscribe(
            decltype(EventManager::OnFinishLineReached)::Handler::Inline(&bot, [&] { say("finish line"); }));
        // The event's bool is not looked at, so a completion counts as finished with either value.
        EventManager::OnLevelComplete.Subscribe(
            decltype(EventManager::OnLevelComplete)::Handler::Inline(&bot, [&](bool) {
                outcome = "finished";
                say("complete");
            }));
        EventManager::OnPlayerDead.Subscribe(decltype(EventManager::OnPlayerDead)::Handler::Inline(
            &bot, [&](engine::Vector3 p, const EventManager::GameObjectList&) {
                outcome = "failed";
                say("crashed at " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
            }));
        size_t nextShot = 0;
        // Starting from true means a bike that begins on the ground reports nothing until it first
        // leaves it.
        bool wasGrounded = true;
        // The ride's length is fixed in frames, 30 seconds giving 1800; the loop does not stop
        // early on a finish or a crash, so later pictures can still be taken.
        const int frames = static_cast<int>(o.seconds * 60);
        for (int i = 0; i < frames; ++i) {
            world.Frame(1.0 / 60.0);
            if (auto* bike = world.FindObjectOfType<BicycleController>()) {
                if (bike->isActiveAndEnabled() && bike->isGrounded() != wasGrounded) {
                    wasGrounded = bike->isGrounded();
                    engine::Vector3 p = bike->transform().position();
                    char buf[160];
                    std::snprintf(buf, sizeof buf, "%s at (%.1f %.1f %.1f) speed %.1f",
                                  wasGrounded ? "landed" : "airborne", p.x, p.y, p.z, bike->currentSpeed());
                    say(buf);
                }
            }
            // Any value of the variable turns the trace on, but the lines go through say and so
            // need verbose too. Every tenth frame means six lines per 60 frames.
            if (std::getenv("SPOKES_RIDE_TRACE") && i % 10 == 0)
                if (auto* bike = world.FindObjectOfType<BicycleController>()) {
                    engine::Vector3 p = bike->transform().position();
                    char buf[200];
                    std::snprintf(
                        buf, sizeof buf,
                        "pos (%.1f %.1f %.1f) yaw %.0f speed %.1f steer %.2f along %.1f lane %.1f wall %d grounded %d",
                        p.x, p.y, p.z, bike->transform().eulerAngles().y, bike->currentSpeed(), bot.steering(),
                        bot.alongTrack(), bot.lane(), bike->isInCollision(), bike->isGrounded());
                    say(buf);
                }
            // Pictures must be listed in ascending time, since only the next one is checked. The
            // small tolerance catches a sum of 1/60 steps that lands a hair under the requested
            // time, and the while loop lets several pictures due on the same frame all be taken.
            while (nextShot < o.shots.size() && engine::Time::time() + 1e-6 >= o.shots[nextShot].first) {
                if (engine::Display::SaveScreenshot(o.shots[nextShot].second))
                    say("picture " + o.shots[nextShot].second);
                // Advances even when saving failed, so a bad path is tried once and does not hold
                // up the pictures after it.
                ++nextShot;
            }
        }
        std::printf("outcome: %s after %.2f s, multiplier x%d\n", outcome.c_str(), engine::Time::time(),
                    Keldrin::Tools::GlobalPrefs::FinishMultiplier());
        // Exit codes: 0 for a finished level, 2 for a crash or running out of time, 1 above for a
        // scene that did not load.
        code = outcome == "finished" ? 0 : 2;
        // The handlers hold references to outcome and say, which are destroyed before the world
        // because they were declared after it. Clearing here keeps an event raised during teardown
        // from reaching them.
        EventManager::ClearAll();
    }
    engine::Display::Close();
    engine::Prefs::Close();
    // Comes after Prefs::Close because the database file is inside this folder.
    fs::remove_all(data);
    return code;
}

// Returns 1 if the scene does not load or the picture cannot be saved, otherwise 0. The seed is
// fixed at 1, unlike Ride, which takes it from its options.
int TakeLook(const LookOptions& o) {
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("spokes_look_" + std::to_string(::getpid()));
    fs::create_directories(data);
    engine::Application::SetDataDir(data.string());
    engine::Prefs::Open((data / "prefs.sqlite").string());
    engine::Random::InitState(1);
    engine::Application::SetHeadless(true);
    int code = 0;
    {
        engine::World world;
        engine::DisplayOptions d;
        d.headless = true;
        d.needPixels = true;
        engine::Display::Open(d);
        world.GetSystem<engine::RenderSystem>();
        if (!engine::SceneFile::Load(o.scene)) {
            engine::Display::Close();
            return 1;
        }
        world.Frame(1.0 / 60.0);
        engine::GameObject::Create("Outfitter").AddComponent<OpponentOutfitter>().DressRiders();
        // Gathered before LookCamera is created, so the loop switches off the scene's own cameras
        // and leaves the new one on.
        std::vector<engine::Camera*> cameras;
        world.FindObjectsOfType(cameras, true);
        for (engine::Camera* c : cameras)
            c->SetEnabled(false);
        const engine::Vector3 from(o.from[0], o.from[1], o.from[2]), at(o.at[0], o.at[1], o.at[2]);
        engine::GameObject& eye = engine::GameObject::Create("LookCamera");
        eye.transform().SetPosition(from);
        eye.transform().SetRotation(engine::math::LookRotation(at - from));
        auto& cam = eye.AddComponent<engine::Camera>();
        cam.fieldOfView = o.fieldOfView;
        cam.farClipPlane = 1200;
        cam.depth = 100;
        if (o.knockDown) {
            std::vector<NPC*> riders;
            world.FindObjectsOfType(riders);
            // Nearest to the point looked at, not to the camera; on a tie the first one found is
            // kept.
            NPC* nearest = nullptr;
            for (NPC* n : riders)
                if (!nearest ||
                    glm::length(n->transform().position() - at) < glm::length(nearest->transform().position() - at))
                    nearest = n;
            auto* bike = world.FindObjectOfType<BicycleController>(true);
            // The player's bike stands in as the thing that struck the rider. Without a rider, a
            // bike or a collider on it, nobody is knocked down and the picture is still taken.
            auto* hitter = bike ? bike->GetComponent<engine::Collider>() : nullptr;
            if (nearest && hitter) nearest->ActivateRagdoll(*hitter);
        }
        // The extra frame guarantees that the new camera is stepped at least once: 0 seconds runs
        // 1 frame, 2 seconds runs 121. After a knock-down this is also the time the body has to
        // fall.
        for (int i = 0; i < static_cast<int>(o.seconds * 60) + 1; ++i)
            world.Frame(1.0 / 60.0);
        if (!engine::Display::SaveScreenshot(o.shot)) code = 1;
        if (o.timedFrames > 0) {
            // The drawing of this view, frame by frame (the scene stands still, so this is the draw cost).
            std::vector<double> ms;
            for (int i = 0; i < o.timedFrames; ++i) {
                auto t0 = std::chrono::steady_clock::now();
                world.Frame(1.0 / 60.0);
                // Waiting inside the timed span makes the figure include the GPU's work, not just
                // the time to submit it.
                engine::Display::WaitForGpu();
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            // Sorting lets the median and p95 be read by index: with 100 frames they are entries
            // 50 and 95, and with a single frame both are entry 0.
            std::sort(ms.begin(), ms.end());
            // These counts come from the last frame drawn, while the times cover all the timed
            // frames.
            const auto& st = world.GetSystem<engine::RenderSystem>().lastStats();
            std::printf("frame %dx%d: median %.2f ms, p95 %.2f ms; draw calls %d, instances %d, triangles %d\n",
                        engine::Display::width(), engine::Display::height(), ms[ms.size() / 2],
                        ms[ms.size() * 95 / 100], st.drawCalls, st.instances, st.triangles);
        }
        EventManager::ClearAll();
    }
    engine::Display::Close();
    engine::Prefs::Close();
    fs::remove_all(data);
    return code;
}

} // namespace author
