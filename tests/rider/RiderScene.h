// Shared fixture of the rider tests: a fresh store, a physics world with the game's layers, track and bicycle builders.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Layers.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/serial/Resources.h"
#include "platform/services/Haptics.h"
#include "platform/tween/TweenSystem.h"
#include "rider/BicycleController.h"
#include "rider/CameraShake.h"
#include "rider/StuntController.h"
#include "sound/SoundsController.h"

namespace engine {
class Camera;
class Rigidbody;
class TextMesh;
} // namespace engine

// Physics and render headers cannot meet in one file yet, so the builders that need the
// render side (cameras, labels) live in RiderViews.cpp behind these.
namespace rider_test {
engine::Camera& AddFirstPersonCamera(engine::GameObject& on, float fov);
void UseFirstPersonCamera(BicycleController& bike, engine::Camera& camera);
float FieldOfView(engine::Camera& camera);
// The main camera with its brain.
engine::GameObject& AddMainCamera();
// The bicycle's third-person rig (virtual camera with offset and collider), inactive.
engine::GameObject& AddRotatingCam(engine::Transform& parent);
engine::TextMesh& AddLabel(engine::GameObject& on);
// The objects whose enabled cameras draw this frame; the screen is black when it is empty.
std::vector<std::string> DrawingCameras();
const std::string& LabelText(engine::TextMesh& label);
} // namespace rider_test

namespace rider_test {
constexpr int kGround = 6, kRamp = 7, kPlayer = 8, kObstacle = 11, kWall = 12, kRagdoll = 14, kTrigger = 15;
}

class RiderScene : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int kGround = rider_test::kGround, kRamp = rider_test::kRamp, kPlayer = rider_test::kPlayer;

    void SetUp() override;
    void TearDown() override;

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(kFrame);
    }
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
    // Runs frames until pred holds (true) or the limit passes (false).
    bool RunUntil(const std::function<bool()>& pred, double limitSeconds = 10) {
        for (int i = 0; i < static_cast<int>(limitSeconds / kFrame); ++i) {
            if (pred()) return true;
            world.Frame(kFrame);
        }
        return pred();
    }

    // A static box tagged and layered as the track's pieces are.
    engine::GameObject& Box(const std::string& name, const engine::Vector3& at, const engine::Vector3& size,
                            const std::string& tag, int layer, const engine::Vector3& euler = {0, 0, 0});
    engine::GameObject& Ground(const engine::Vector3& at, const engine::Vector3& size,
                               const engine::Vector3& euler = {0, 0, 0}) {
        return Box("Ground", at, size, "Ground", kGround, euler);
    }
    engine::GameObject& Trigger(const std::string& name, const engine::Vector3& at, const engine::Vector3& size,
                                const std::string& tag = "Untagged");

    // The player's bicycle with its rig, standing at `at` facing +z; started in the next frame.
    struct Bike {
        engine::GameObject* root;
        BicycleController* controller;
        engine::Rigidbody* rb;
        engine::Transform *body, *handle, *hand, *bikeParent, *handleParent, *bodyParent;
        engine::Camera* camera;
        CameraShake* shake;
        StuntController* stunts;
        engine::GameObject *aliveBody, *fullBody, *deadBody, *rotatingCam, *sprintVfx;
    };
    // beforeController adds components that should hear the physics callbacks first.
    Bike MakeBike(const engine::Vector3& at, const engine::Vector3& euler = {0, 0, 0},
                  const std::function<void(engine::GameObject&)>& beforeController = {});

    // Every raise of a few channels, as text ("dead", "failed", "complete:true", ...), with real time.
    struct HubEvent {
        std::string what;
        double realTime;
    };
    void RecordHub();
    std::vector<std::string> Events() const;
    int Count(const std::string& what) const;
    size_t Voices(const std::string& clip);

    std::filesystem::path dataDir;
    engine::World world;
    std::vector<HubEvent> hub;
    bool bossAnswer = false;
};
