// The rider test fixture: store, layers, sounds, hub recorder, and the track and bicycle builders.
#include "RiderScene.h"
#include "../support/TestDir.h"

#include "platform/camera/CameraCollider.h"
#include "platform/camera/CameraOffset.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace engine;
using Keldrin::Tools::GlobalPrefs;

// Puts the state shared by the whole process back to known values, since earlier tests in the same
// run may have changed it. The store is opened before the preferences are set, and RecordHub comes
// after ClearAll, which would otherwise drop its handlers.
void RiderScene::SetUp() {
    dataDir = testsupport::FreshTestDir("spokes_rider_");
    ASSERT_TRUE(Prefs::Open((dataDir / "prefs.sqlite").string()));
    RemoteConfig::ResetToInitialValues();
    EventManager::ClearAll();
    // A name's place in the list is its layer number, and it must agree with the constants in
    // rider_test: Ground is at 6, Ramp at 7, Trigger at 15. The empty name at 3 keeps the later
    // ones in place.
    Layers::SetNames({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Ground", "Ramp", "Player",
                      "Npc", "Alive Npc", "Obstacle", "Wall", "Boundary", "Ragdoll", "Trigger"});
    // A fixed seed gives every test the same sequence of random numbers.
    Random::InitState(7);
    Application::SetAssetsDir(std::string(SPOKES_SOURCE_DIR) + "/assets");
    Resources::UnloadAll();
    AudioListener::SetVolume(1);
    GlobalPrefs::SetSound(1);
    GlobalPrefs::SetHaptics(1);
    SoundsController::SetSoundEffects(true);
    Haptics::SetBackend(nullptr);
    Haptics::Simulated()->SetLogging(false);
    GameObject::Create("SoundsController").AddComponent<SoundsController>();
    RecordHub();
}

// The hub's handlers hold a pointer to this fixture, so they are cleared before it goes away. The
// world is a member and is destroyed only after this returns, when the store is already closed.
void RiderScene::TearDown() {
    EventManager::ClearAll();
    Haptics::SetBackend(nullptr);
    Resources::UnloadAll();
    Prefs::Close();
    std::filesystem::remove_all(dataDir);
}

// The dimensions go into the collider and the transform's scale is left alone. No Rigidbody is
// added, which keeps the box static.
GameObject& RiderScene::Box(const std::string& name, const Vector3& at, const Vector3& size, const std::string& tag,
                            int layer, const Vector3& euler) {
    GameObject& go = GameObject::Create(name);
    go.SetTag(tag);
    go.SetLayer(layer);
    go.transform().SetPositionAndRotation(at, math::Euler(euler));
    go.AddComponent<BoxCollider>().size = size;
    return go;
}

// Takes any tag but always sits on the trigger layer, so code under test has to tell triggers
// apart by tag or name.
GameObject& RiderScene::Trigger(const std::string& name, const Vector3& at, const Vector3& size,
                                const std::string& tag) {
    GameObject& go = Box(name, at, size, tag, rider_test::kTrigger);
    go.GetComponent<BoxCollider>()->isTrigger = true;
    return go;
}

namespace rider_test {
// Follows the parent it hangs under. The offset and the collider are disabled on their own as
// well, so activating the object does not turn them on.
GameObject& AddRotatingCam(Transform& parent) {
    GameObject& go = GameObject::Create("RotatingCam");
    go.transform().SetParent(&parent, false);
    go.transform().SetLocalPosition({0, 2, -4});
    auto& vcam = go.AddComponent<VirtualCamera>();
    vcam.follow.Reset(&parent);
    go.AddComponent<CameraOffset>().SetEnabled(false);
    go.AddComponent<CameraCollider>().SetEnabled(false);
    go.SetActive(false);
    return go;
}
} // namespace rider_test

namespace {
// The position is set after the parenting, so it is measured from the parent. Hand at {0.2, 0.1,
// 0} under Handle at {0, 0.6, 0.6} ends up at {0.2, 0.7, 0.6} from the bicycle's root.
Transform& Child(Transform& parent, const std::string& name, const Vector3& local) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetParent(&parent, false);
    go.transform().SetLocalPosition(local);
    return go.transform();
}
} // namespace

// Builds the parts first, then runs beforeController, then adds the controller and fills in its
// settings. No frame may run in between, or the controller would start with references unset. The
// pointers in the returned Bike do not own anything.
RiderScene::Bike RiderScene::MakeBike(const Vector3& at, const Vector3& euler,
                                      const std::function<void(GameObject&)>& beforeController) {
    Bike b{};
    GameObject& root = GameObject::Create("Bike");
    root.SetTag("Player");
    root.SetLayer(kPlayer);
    root.transform().SetPositionAndRotation(at, math::Euler(euler));
    b.root = &root;
    // The collider encloses the bicycle's origin, so its own probes never see it.
    // A capsule along the wheels' line: pitching does not dig a corner in, and it is slimmer
    // than the 0.5 wall probe, so walls register before the body touches them.
    auto& shape = root.AddComponent<CapsuleCollider>();
    // Direction 2 is the z axis, the way the bicycle faces.
    shape.direction = 2;
    shape.radius = 0.35f;
    shape.height = 1.6f;
    shape.friction = 0;
    b.rb = &root.AddComponent<Rigidbody>();
    // Contacts cannot tip the body over; its rotation changes only when code sets it.
    b.rb->constraints = RigidbodyConstraints::FreezeRotation;

    Transform& rt = root.transform();
    b.bikeParent = &Child(rt, "BikeParent", {0, 0, 0});
    b.body = &Child(*b.bikeParent, "Body", {0, 0.8f, -0.2f});
    b.handle = &Child(*b.bikeParent, "Handle", {0, 0.6f, 0.6f});
    b.hand = &Child(*b.handle, "Hand", {0.2f, 0.1f, 0});
    Child(*b.hand, "Finger", {0.05f, 0, 0.05f});
    // HandleParent and BodyParent repeat the local positions of Handle and Body, so a part moved
    // under its holder with no offset stays where it was. Change each pair together.
    b.handleParent = &Child(*b.bikeParent, "HandleParent", {0, 0.6f, 0.6f});
    b.bodyParent = &Child(*b.bikeParent, "BodyParent", {0, 0.8f, -0.2f});
    Transform& slope = Child(rt, "SlopeCheck", {0, 0, 0.7f});
    Transform& camNode = Child(rt, "FirstPersonCam", {0, 1.4f, 0});
    b.camera = &rider_test::AddFirstPersonCamera(camNode.gameObject(), 105);
    b.shake = &camNode.gameObject().AddComponent<CameraShake>();
    // Read after Child has placed the node, so the resting position is {0, 1.4, 0} and follows any
    // change made to the node above.
    b.shake->originalPosition = camNode.localPosition();
    b.aliveBody = &Child(rt, "AliveBody", {0, 0.8f, 0}).gameObject();
    b.fullBody = &Child(rt, "FullBody", {0, 0.8f, 0}).gameObject();
    b.fullBody->SetActive(false);
    b.sprintVfx = &Child(rt, "Sprint", {0, 0, 1}).gameObject();
    b.sprintVfx->SetActive(false);

    // The ragdoll: two kinematic parts, hidden until a crash.
    GameObject& dead = Child(rt, "DeadBody", {0, 0.8f, 0}).gameObject();
    for (int i = 0; i < 2; ++i) {
        // The parts are 0.3 apart with a radius of 0.15, so the two spheres just touch instead of
        // overlapping and pushing each other away.
        Transform& part = Child(dead.transform(), "Part" + std::to_string(i), {0, 0.3f * i, 0});
        part.gameObject().SetLayer(rider_test::kRagdoll);
        part.gameObject().AddComponent<SphereCollider>().radius = 0.15f;
        part.gameObject().AddComponent<Rigidbody>();
    }
    dead.SetActive(false);
    b.deadBody = &dead;
    GameObject& bodyCol = Child(rt, "BodyCollider", {0, 1.0f, 0}).gameObject();
    bodyCol.SetLayer(rider_test::kRagdoll);
    auto& bodyBox = bodyCol.AddComponent<BoxCollider>();
    bodyBox.size = {0.4f, 0.6f, 0.3f};
    // The box covers heights 0.7 to 1.3 above the bicycle's origin. While it is disabled and the
    // ragdoll is inactive, the capsule is the rig's only working collider.
    bodyBox.SetEnabled(false);
    bodyCol.AddComponent<Rigidbody>().isKinematic = true;

    GameObject& rider = Child(rt, "Rider", {0, 0, 0}).gameObject();
    b.stunts = &rider.AddComponent<StuntController>();
    b.stunts->bikeParent.Reset(b.bikeParent);
    b.stunts->handle.Reset(b.handle);
    b.stunts->HandleParent.Reset(b.handleParent);
    b.stunts->hand.Reset(b.hand);
    b.stunts->bodyParent.Reset(b.bodyParent);
    b.stunts->body.Reset(b.body);
    b.stunts->firstPersonCam.Reset(&camNode);
    // With a single entry, whatever picks a stunt from the list can only get Spin, so tests need
    // not depend on a random draw.
    b.stunts->stunts = {StuntController::Stunt{"Spin", StuntController::StuntType::SteeringRotate, "Spin", 5, 1}};
    b.stunts->SetEnabled(false);

    // The hook sees the finished parts, but neither the controller nor RotatingCam exists yet, so
    // it cannot look them up.
    if (beforeController) beforeController(root);
    auto& c = root.AddComponent<BicycleController>();
    b.controller = &c;
    // These are masks with one bit per layer, not layer numbers: ground is 1 << 6 = 64 and ramp is
    // 1 << 7 = 128.
    c.settings.groundLayer = 1 << kGround;
    c.settings.rampLayer = 1 << kRamp;
    c.settings.body.Reset(b.body);
    c.settings.handle.Reset(b.handle);
    c.settings.slopeCheckPos.Reset(&slope);
    c.settings.slopeCheckDistance = 2;
    rider_test::UseFirstPersonCamera(c, *b.camera);
    c.settings.cameras.camShake.Reset(b.shake);
    c.settings.stuntController.Reset(b.stunts);
    c.settings.aliveBody.Reset(b.aliveBody);
    c.settings.fullBody.Reset(b.fullBody);
    c.settings.deadBody.Reset(&dead);
    c.settings.sprintVfx.Reset(b.sprintVfx);
    c.settings.bodyChild.Reset(&bodyBox);
    c.settings.minSpeed = 1;
    // Called once settings.deadBody is set and both ragdoll parts exist under it.
    c.CacheRagdoll();
    b.rotatingCam = &rider_test::AddRotatingCam(rt);
    c.settings.cameras.rotatingCam.Reset(b.rotatingCam->GetComponent<VirtualCamera>());
    c.settings.cameras.camOffset.Reset(b.rotatingCam->GetComponent<CameraOffset>());
    c.settings.cameras.deathCamTarget.Reset(b.body);
    return b;
}

// The handlers outlive this call, so each takes its own copy of note. Times are unscaled, so a
// change of time scale does not distort the intervals between events.
void RiderScene::RecordHub() {
    auto note = [this](std::string what) { hub.push_back({std::move(what), Time::unscaledTime()}); };
    using EM = EventManager;
    // The text carries the size of the list, so a raise with two objects is noted as dead:2. Count
    // compares whole texts and would find nothing for plain dead.
    EM::OnPlayerDead.Subscribe(decltype(EM::OnPlayerDead)::Handler::Inline(
        this, [note](Vector3, const EM::GameObjectList& list) { note("dead:" + std::to_string(list.size())); }));
    EM::OnLevelFailed.Subscribe(decltype(EM::OnLevelFailed)::Handler::Inline(this, [note] { note("failed"); }));
    EM::OnLevelComplete.Subscribe(decltype(EM::OnLevelComplete)::Handler::Inline(
        this, [note](bool show) { note(show ? "complete:true" : "complete:false"); }));
    // This channel wants an answer. bossAnswer is read at each raise, so a test can change it
    // after SetUp.
    EM::OnCheckIfNextLevelIsBoss.Subscribe(decltype(EM::OnCheckIfNextLevelIsBoss)::Handler::Inline(this, [this, note] {
        note("boss?");
        return bossAnswer;
    }));
    // The cast drops the fraction, so 12.9 is noted as stunt:12.
    EM::OnPerformStunt.Subscribe(decltype(EM::OnPerformStunt)::Handler::Inline(
        this, [note](float h) { note("stunt:" + std::to_string(static_cast<int>(h))); }));
    EM::OnStuntComplete.Subscribe(decltype(EM::OnStuntComplete)::Handler::Inline(this, [note] { note("stuntDone"); }));
    EM::OnFinishLineReached.Subscribe(
        decltype(EM::OnFinishLineReached)::Handler::Inline(this, [note] { note("finish"); }));
    EM::OnBoundaryHit.Subscribe(decltype(EM::OnBoundaryHit)::Handler::Inline(this, [note] { note("boundary"); }));
}

// Texts only, in the order the events were raised; use hub itself when the times matter.
std::vector<std::string> RiderScene::Events() const {
    std::vector<std::string> out;
    for (auto& e : hub)
        out.push_back(e.what);
    return out;
}

int RiderScene::Count(const std::string& what) const {
    int n = 0;
    for (auto& e : hub)
        n += e.what == what;
    return n;
}

// Counts the entries the audio system lists for the clip at this moment, not how often it has been
// played.
size_t RiderScene::Voices(const std::string& clip) {
    size_t n = 0;
    for (const auto& v : world.GetSystem<AudioSystem>().Voices())
        n += v.clip == clip;
    return n;
}
