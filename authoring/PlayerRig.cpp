// PlayerRig: the bicycle (wheels, frame, handlebar), the rider (body, arms, hands, legs, head), the rig nodes
// the bicycle and stunt controllers drive, cameras, ragdoll, effects, sound and the stunt list.
#include "PlayerRig.h"
#include "Authoring.h"

#include "SkinCatalogue.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/CameraCollider.h"
#include "platform/camera/CameraOffset.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/serial/SceneFile.h"
#include "platform/tween/TweenAnimation.h"
#include "race/TrackPoint.h"
#include "rider/BicycleController.h"
#include "rider/CameraShake.h"
#include "rider/RiderArms.h"
#include "rider/StuntController.h"

namespace author {

using engine::AnimationTrack;
using engine::AnimatorState;
using engine::Keyframe;
using engine::TrackProperty;

namespace {

// Where things sit, in the bicycle's frame: the root is the collider's centre, 0.36 above the road.
const Vector3 kHandlePos{0, 0.6f, 0.5f};  // top of the head tube
const Vector3 kBodyPos{0, 0.55f, -0.28f}; // the saddle, where the hips sit
const Vector3 kCamPos{0, 1.4f, -0.06f};   // the rider's eyes
constexpr float kCamPitch = 14;           // looking a little down, over the handlebar

const Look kTyre = Lit(0.08f, 0.08f, 0.09f);
const Look kRim = Lit(0.82f, 0.84f, 0.88f);
const Look kFrame = Lit(0.05f, 0.62f, 0.95f);
const Look kAccent = Lit(1.0f, 0.82f, 0.1f);
const Look kBlack = Lit(0.12f, 0.12f, 0.13f);
const Look kJersey = Lit(0.95f, 0.28f, 0.22f);
const Look kShorts = Lit(0.15f, 0.17f, 0.25f);
const Look kSkin = Lit(0.93f, 0.72f, 0.58f);
const Look kGlove = Lit(0.98f, 0.55f, 0.08f);
const Look kHelmet = Lit(1.0f, 1.0f, 1.0f);
const Look kShoe = Lit(0.95f, 0.95f, 0.95f);

int Layer(const char* name) { return engine::Layers::NameToLayer(name); }

void Wheel(SceneBuilder& b, GameObject& w) {
    Shape(b, "Tyre", w, "Cylinder", {0, 0, 0}, {0.7f, 0.05f, 0.7f}, kTyre, {0, 0, 90});
    Shape(b, "Rim", w, "Cylinder", {0, 0, 0}, {0.56f, 0.055f, 0.56f}, kRim, {0, 0, 90});
    Shape(b, "Hub", w, "Cylinder", {0, 0, 0}, {0.1f, 0.07f, 0.1f}, kBlack, {0, 0, 90});
    for (int i = 0; i < 3; ++i)
        Shape(b, "Spoke", w, "Cube", {0, 0, 0}, {0.02f, 0.54f, 0.03f}, kBlack, {60.0f * static_cast<float>(i), 0, 0});
}

// Where a hand holds the bar, in the handlebar's frame.
Vector3 GripOnHandle(int side) { return {0.3f * static_cast<float>(side), 0.32f, 0.05f}; }

void Glove(SceneBuilder& b, GameObject& at) {
    Shape(b, "Glove", at, "Sphere", {0, 0.01f, -0.01f}, {0.11f, 0.1f, 0.14f}, kGlove);
    Shape(b, "Fingers", at, "Cube", {0, 0.0f, 0.045f}, {0.1f, 0.06f, 0.05f}, kGlove, {-20, 0, 0});
    Shape(b, "Cuff", at, "Cylinder", {0, 0.02f, -0.09f}, {0.1f, 0.04f, 0.1f}, kBlack, {90, 0, 0});
}

// The joints of one arm that the arm solver bends, and the head the crown sits on.
struct Figure {
    GameObject* head = nullptr; // the head bone: its centre
    GameObject* shoulder[2] = {nullptr, nullptr};
    GameObject* elbow[2] = {nullptr, nullptr};
    GameObject* wrist[2] = {nullptr, nullptr};
    GameObject* elbowHint[2] = {nullptr, nullptr};
};

enum class Arms { Static, Jointed };

// A rider pose: torso leaning over the bar, upper arms towards the grips, legs to the pedals.
// Local to the body node (the hips). withHead adds head and helmet (the first-person view sits inside them).
// Jointed arms are shoulder, elbow and wrist bones with the gloves on the wrists, bent by the arm solver;
// static ones are fixed tubes that end on the grips of the bar at rest.
Figure RiderFigure(SceneBuilder& b, GameObject& at, bool withHead, Arms arms) {
    Figure fig;
    const Vector3 chest{0, 0.5f, 0.22f};
    Tube(b, "Torso", at, {0, 0.05f, 0}, chest, 0.17f, kJersey, "Capsule");
    Shape(b, "Hips", at, "Sphere", {0, 0.02f, 0}, {0.34f, 0.22f, 0.3f}, kShorts);
    for (int side = -1; side <= 1; side += 2) {
        const int i = side < 0 ? 0 : 1;
        const char* L = side < 0 ? "L" : "R";
        float x = 0.19f * static_cast<float>(side);
        Vector3 shoulder{x, 0.5f, 0.25f};
        Vector3 grip = kHandlePos + GripOnHandle(side) - kBodyPos;
        if (arms == Arms::Jointed) {
            // Bent at rest, so the arm has reach to spare when the bar turns away or a trick pulls it.
            Vector3 elbow{x * 1.6f, 0.22f, 0.5f};
            GameObject& s = b.Make(std::string("Shoulder") + L, &at, shoulder);
            GameObject& e = b.Make(std::string("Elbow") + L, &s, elbow - shoulder);
            GameObject& w = b.Make(std::string("Wrist") + L, &e, grip - elbow);
            Tube(b, std::string("UpperArm") + L, s, {0, 0, 0}, elbow - shoulder, 0.07f, kJersey, "Capsule");
            Tube(b, std::string("Forearm") + L, e, {0, 0, 0}, grip - elbow, 0.055f, kSkin, "Capsule");
            Glove(b, w);
            fig.shoulder[i] = &s;
            fig.elbow[i] = &e;
            fig.wrist[i] = &w;
            // Elbows out and down.
            fig.elbowHint[i] = &b.Make(std::string("ElbowHint") + L, &at, {x * 3.0f, 0.05f, 0.5f});
        } else {
            Vector3 elbow{x * 1.3f, 0.32f, 0.5f};
            Tube(b, std::string("UpperArm") + L, at, shoulder, elbow, 0.07f, kJersey, "Capsule");
            Tube(b, std::string("Forearm") + L, at, elbow, grip, 0.055f, kSkin, "Capsule");
        }
        Vector3 hip{0.11f * static_cast<float>(side), 0, 0.02f}, knee{0.16f * static_cast<float>(side), 0.02f, 0.38f};
        Vector3 foot{0.15f * static_cast<float>(side), -0.52f, 0.24f};
        Tube(b, std::string("Thigh") + L, at, hip, knee, 0.09f, kShorts, "Capsule");
        Tube(b, std::string("Shin") + L, at, knee, foot, 0.065f, kSkin, "Capsule");
        Shape(b, std::string("Shoe") + L, at, "Cube", foot + Vector3(0, -0.03f, 0.05f), {0.1f, 0.08f, 0.22f}, kShoe);
    }
    if (withHead) {
        GameObject& bone = b.Make("HeadBone", &at, {0, 0.78f, 0.3f});
        GameObject& head = Shape(b, "Head", bone, "Sphere", {0, 0, 0}, {0.24f, 0.26f, 0.24f}, kSkin);
        Shape(b, "Helmet", head, "Sphere", {0, 0.18f, -0.04f}, {1.15f, 0.8f, 1.2f}, kHelmet);
        Shape(b, "Visor", head, "Cube", {0, 0.12f, 0.5f}, {0.9f, 0.12f, 0.3f}, kBlack);
        fig.head = &bone;
    }
    return fig;
}

Keyframe Key(float t, Vector3 v) { return Keyframe{t, v}; }

AnimationTrack Track(const char* node, TrackProperty p, std::vector<Keyframe> keys) {
    AnimationTrack t;
    t.node = node;
    t.property = p;
    t.keys = std::move(keys);
    return t;
}

AnimatorState State(const char* name, std::vector<AnimationTrack> tracks) {
    AnimatorState s;
    s.name = name;
    s.interpolation = engine::Interpolation::Smooth;
    s.tracks = std::move(tracks);
    return s;
}

// The stunts' clips on the bicycle rig. Nodes are below BikeParent; every clip starts and ends at rest.
std::vector<AnimatorState> BikeStates() {
    const Vector3 h = kHandlePos, bo = kBodyPos, z{0, 0, 0};
    auto rot = TrackProperty::LocalRotation;
    auto pos = TrackProperty::LocalPosition;
    return {
        // Superman: the rider rises off the saddle and lies out over the bar, the bike dropped under them.
        State("Superman",
              {Track("Frame", pos,
                     {Key(0, z), Key(0.5f, {0, -0.25f, 0.05f}), Key(1.1f, {0, -0.25f, 0.05f}), Key(1.6f, z)}),
               Track("HandleParent", pos,
                     {Key(0, h), Key(0.5f, h + Vector3(0, -0.25f, 0.05f)), Key(1.1f, h + Vector3(0, -0.25f, 0.05f)),
                      Key(1.6f, h)}),
               Track("BodyParent", pos,
                     {Key(0, bo), Key(0.5f, bo + Vector3(0, 0.15f, 0.05f)), Key(1.1f, bo + Vector3(0, 0.15f, 0.05f)),
                      Key(1.6f, bo)}),
               Track("BodyParent", rot, {Key(0, z), Key(0.5f, {28, 0, 0}), Key(1.1f, {28, 0, 0}), Key(1.6f, z)})}),
        // Bar spin: the handlebar turns a full circle under the raised hands.
        State("BarSpin", {Track("HandleParent", rot,
                                {Key(0, z), Key(0.3f, {0, 120, 0}), Key(0.6f, {0, 240, 0}), Key(0.9f, {0, 360, 0}),
                                 Key(1.2f, {0, 360, 0})})}),
        // Table top: bike and body laid over sideways.
        State("TableTop",
              {Track("Frame", rot, {Key(0, z), Key(0.45f, {0, 0, 55}), Key(0.8f, {0, 0, 55}), Key(1.2f, z)}),
               Track("HandleParent", rot, {Key(0, z), Key(0.45f, {0, 0, 55}), Key(0.8f, {0, 0, 55}), Key(1.2f, z)}),
               Track("BodyParent", rot, {Key(0, z), Key(0.45f, {0, 0, 25}), Key(0.8f, {0, 0, 25}), Key(1.2f, z)})}),
        // Tail whip: the frame swings round the head tube while the rider holds the bar.
        State("TailWhip", {Track("Frame", rot,
                                 {Key(0, z), Key(0.25f, {0, 90, 0}), Key(0.5f, {0, 180, 0}), Key(0.75f, {0, 270, 0}),
                                  Key(1.0f, {0, 360, 0})})}),
        // Bar twist: handlebar and body (riding on it) twist and back.
        State("BarTwist",
              {Track("HandleParent", rot, {Key(0, z), Key(0.35f, {0, 70, 0}), Key(0.55f, {0, 70, 0}), Key(0.9f, z)})}),
        // No hander: body sits up and back while the hands spread.
        State("NoHander",
              {Track("BodyParent", rot, {Key(0, z), Key(0.3f, {-10, 0, 0}), Key(0.7f, {-10, 0, 0}), Key(1.0f, z)}),
               Track("BodyParent", pos,
                     {Key(0, bo), Key(0.3f, bo + Vector3(0, 0.06f, -0.03f)), Key(0.7f, bo + Vector3(0, 0.06f, -0.03f)),
                      Key(1.0f, bo)})}),
    };
}

// The hands' clips (played while the hands are off the bar). Nodes below Hand.
std::vector<AnimatorState> HandStates() {
    auto pos = TrackProperty::LocalPosition;
    Vector3 l{-0.3f, 0, 0}, r{0.3f, 0, 0};
    return {
        State("BarSpin", {Track("HandL", pos,
                                {Key(0, l), Key(0.3f, l + Vector3(-0.1f, 0.28f, -0.06f)),
                                 Key(0.9f, l + Vector3(-0.1f, 0.28f, -0.06f)), Key(1.2f, l)}),
                          Track("HandR", pos,
                                {Key(0, r), Key(0.3f, r + Vector3(0.1f, 0.28f, -0.06f)),
                                 Key(0.9f, r + Vector3(0.1f, 0.28f, -0.06f)), Key(1.2f, r)})}),
        State("NoHander", {Track("HandL", pos,
                                 {Key(0, l), Key(0.3f, l + Vector3(-0.18f, 0.2f, -0.1f)),
                                  Key(0.7f, l + Vector3(-0.18f, 0.2f, -0.1f)), Key(1.0f, l)}),
                           Track("HandR", pos,
                                 {Key(0, r), Key(0.3f, r + Vector3(0.18f, 0.2f, -0.1f)),
                                  Key(0.7f, r + Vector3(0.18f, 0.2f, -0.1f)), Key(1.0f, r)})}),
    };
}

StuntController::Stunt Trick(const char* name, StuntController::StuntType type, float minHeight, float duration) {
    StuntController::Stunt s;
    s.name = name;
    s.stuntType = type;
    s.animStateName = name;
    s.minHeight = minHeight;
    s.duration = duration;
    return s;
}

void Slomo(StuntController::Stunt& s, float scale) {
    s.useSlomo = true;
    s.timeScale = scale;
    s.slomoStartFrame = 0.12f;
    s.slomoStartDuration = 0.15f;
    s.slomoStartEase = engine::Ease::OutQuad;
    s.slomoEndFrame = s.duration * 0.55f;
    s.slomoEndDuration = 0.25f;
    s.slomoEndEase = engine::Ease::InQuad;
}

// Authored in a mixed order on purpose: SortByHeightInDescendingOrder puts them right.
std::vector<StuntController::Stunt> Stunts() {
    using T = StuntController::StuntType;
    auto barSpin = Trick("BarSpin", T::SteeringRotate, 12, 1.2f);
    barSpin.canAnimateHands = true;
    Slomo(barSpin, 0.3f);
    auto superman = Trick("Superman", T::BikePush, 15, 1.6f);
    Slomo(superman, 0.25f);
    auto table = Trick("TableTop", T::BodyRotate, 10, 1.2f);
    auto whip = Trick("TailWhip", T::SteeringRotate, 8, 1.0f);
    Slomo(whip, 0.4f);
    auto twist = Trick("BarTwist", T::SteeringRotate, 6, 0.9f);
    twist.isBodyChildOfHandle = true;
    auto noHander = Trick("NoHander", T::BodyRotate, 5, 1.0f);
    noHander.canAnimateHands = true;
    return {noHander, barSpin, table, superman, twist, whip};
}

} // namespace

GameObject& BuildPlayerRig(SceneBuilder& b) {
    GameObject& root = b.Make("Player", nullptr, {0, 0, 0}, {0, 0, 0}, "bike");
    root.SetTag("Player");
    root.SetLayer(Layer("Player"));
    // A capsule along the wheels' line encloses the origin, so the bicycle's own probes never see it.
    auto& shape = AddCapsule(root, 0.35f, 1.6f, 2);
    shape.friction = 0;
    auto& rb = AddBody(root, 70, false, false);
    rb.constraints = engine::RigidbodyConstraints::FreezeRotation;
    rb.collisionDetectionMode = engine::CollisionDetectionMode::ContinuousDynamic;

    // ---- the model --------------------------------------------------------------------------
    GameObject& bikeParent = b.Make("BikeParent", &root, {0, 0, 0}, {0, 0, 0}, "bikeParent");
    // Rides along kinematic with its collider off; on a crash it is let go and falls with the rider.
    bikeParent.SetLayer(Layer("Ragdoll"));
    AddBox(bikeParent, {0.12f, 1.0f, 1.7f}, {0, 0.15f, 0}).SetEnabled(false); // as narrow as its tyres
    auto& bikeBody = AddBody(bikeParent, 15, true, true);
    bikeBody.angularDrag = 0.5f;
    GameObject& frame = b.Make("Frame", &bikeParent, {0, 0, 0}, {0, 0, 0}, "frame");
    GameObject& front = b.Make("FrontWheel", &frame, {0, 0, 0.62f}, {0, 0, 0}, "frontWheel");
    Wheel(b, front);
    GameObject& rear = b.Make("RearWheel", &frame, {0, 0, -0.55f}, {0, 0, 0}, "rearWheel");
    Wheel(b, rear);
    const Vector3 crank{0, 0.02f, -0.02f}, seat{0, 0.48f, -0.26f}, head{0, 0.58f, 0.48f}, headLow{0, 0.42f, 0.5f};
    Tube(b, "TopTube", frame, seat, head, 0.035f, kFrame);
    Tube(b, "DownTube", frame, headLow, crank, 0.04f, kFrame);
    Tube(b, "SeatTube", frame, crank, seat, 0.035f, kFrame);
    for (int side = -1; side <= 1; side += 2) {
        float x = 0.06f * static_cast<float>(side);
        Tube(b, "ChainStay", frame, crank + Vector3(x, 0, 0), Vector3(x, 0, -0.55f), 0.022f, kFrame);
        Tube(b, "SeatStay", frame, seat + Vector3(x, 0, 0), Vector3(x, 0, -0.55f), 0.02f, kFrame);
        Tube(b, "Fork", frame, headLow + Vector3(x, 0, 0), Vector3(x, 0, 0.62f), 0.025f, kAccent);
    }
    Shape(b, "Saddle", frame, "Cube", seat + Vector3(0, 0.04f, -0.02f), {0.14f, 0.05f, 0.26f}, kBlack);
    Shape(b, "ChainRing", frame, "Cylinder", crank, {0.2f, 0.02f, 0.2f}, kRim, {0, 0, 90});
    Shape(b, "HeadBadge", frame, "Cube", head + Vector3(0, -0.06f, 0.04f), {0.06f, 0.1f, 0.04f}, kAccent);

    // Handlebar: steered by the bicycle, carried by HandleParent during a trick.
    GameObject& handle = b.Make("Handle", &bikeParent, kHandlePos, {0, 0, 0}, "handle");
    Tube(b, "Stem", handle, {0, 0, 0}, {0, 0.3f, 0.05f}, 0.03f, kBlack);
    Tube(b, "Bar", handle, {-0.36f, 0.32f, 0.05f}, {0.36f, 0.32f, 0.05f}, 0.022f, kRim);
    Tube(b, "GripL", handle, {-0.38f, 0.32f, 0.05f}, {-0.26f, 0.32f, 0.05f}, 0.03f, kBlack);
    Tube(b, "GripR", handle, {0.26f, 0.32f, 0.05f}, {0.38f, 0.32f, 0.05f}, 0.03f, kBlack);
    Shape(b, "Speedometer", handle, "Cylinder", {0, 0.34f, 0.0f}, {0.12f, 0.02f, 0.12f}, kBlack, {-60, 0, 0});
    // The grips the hands hold: the arm solver reaches them, the hands' trick clips move them off the bar.
    GameObject& hand = b.Make("Hand", &handle, {0, 0.32f, 0.05f}, {0, 0, 0}, "hand");
    GameObject* grips[2];
    for (int side = -1; side <= 1; side += 2)
        grips[side < 0 ? 0 : 1] = &b.Make(side < 0 ? "HandL" : "HandR", &hand, {0.3f * static_cast<float>(side), 0, 0},
                                          {0, 0, 0}, side < 0 ? "handL" : "handR");
    auto& handAnim = hand.AddComponent<engine::Animator>();
    // Left on: a trick that lets go of the bar plays its hands here (nothing plays otherwise).
    for (auto& s : HandStates())
        handAnim.AddState(s);
    GameObject& handleParent = b.Make("HandleParent", &bikeParent, kHandlePos, {0, 0, 0}, "handleParent");

    // Rider: the body node carries the riding figure (no head: the camera sits there).
    GameObject& body = b.Make("Body", &bikeParent, kBodyPos, {0, 0, 0}, "body");
    GameObject& alive = b.Make("AliveBody", &body, {0, 0, 0}, {0, 0, 0}, "aliveBody");
    Figure riding = RiderFigure(b, alive, false, Arms::Jointed);
    auto& arms = alive.AddComponent<RiderArms>();
    for (int i = 0; i < 2; ++i) {
        RiderArms::Arm& arm = i == 0 ? arms.left : arms.right;
        arm.shoulder.Reset(&riding.shoulder[i]->transform());
        arm.elbow.Reset(&riding.elbow[i]->transform());
        arm.wrist.Reset(&riding.wrist[i]->transform());
        arm.grip.Reset(&grips[i]->transform());
        arm.elbowHint.Reset(&riding.elbowHint[i]->transform());
    }
    GameObject& bodyParent = b.Make("BodyParent", &bikeParent, kBodyPos, {0, 0, 0}, "bodyParent");
    // The whole rider, seen by the finish camera.
    GameObject& full = b.Make("FullBody", &bikeParent, kBodyPos, {0, 0, 0}, "fullBody");
    Figure whole = RiderFigure(b, full, true, Arms::Static);
    full.SetActive(false);

    auto& bikeAnim = bikeParent.AddComponent<engine::Animator>();
    for (auto& s : BikeStates())
        bikeAnim.AddState(s);
    bikeAnim.SetEnabled(false);

    // Crown: shown while leading, on the rider's head (the whole rider is what shows it, at the finish).
    // The band sits on the crown of the helmet, 0.15 above the head's centre.
    GameObject& crown = b.Make("Crown", whole.head, {0, 0.15f, -0.01f}, {0, 0, 0}, "crown");
    Look gold = Lit(1.0f, 0.8f, 0.15f);
    gold.emission = Color(0.25f, 0.18f, 0.0f, 1);
    Shape(b, "Band", crown, "Cylinder", {0, 0, 0}, {0.3f, 0.05f, 0.3f}, gold);
    for (int i = 0; i < 5; ++i) {
        float a = 72.0f * static_cast<float>(i) * 0.0174533f;
        Shape(b, "Point", crown, "Cone", {0.12f * std::sin(a), 0.05f, 0.12f * std::cos(a)}, {0.07f, 0.14f, 0.07f},
              gold);
    }
    crown.SetActive(false);

    // A soft shadow on the road under the wheels (the root rides 0.36 above it).
    BlobShadow(b, root, {0, -0.34f, 0.03f}, 0.45f, 1.15f);

    // ---- rig nodes, cameras -----------------------------------------------------------------
    GameObject& slope = b.Make("SlopeCheck", &root, {0, 0, 0.7f}, {0, 0, 0}, "slopeCheck");
    // The eyes ride on the body: a lean or a trick moves the view as it moves the rider, and the arms stay
    // where the rider's own arms would be. The shake moves the mount, the landing dip the camera on it.
    GameObject& mount = b.Make("CamMount", &body, kCamPos - kBodyPos, {0, 0, 0}, "camMount");
    GameObject& cam = b.Make("FirstPersonCam", &mount, {0, 0, 0}, {kCamPitch, 0, 0}, "firstPersonCam");
    AddCamera(cam, 105, 0.05f, 900, 1, true);
    auto& shake = mount.AddComponent<CameraShake>();
    shake.originalPosition = kCamPos - kBodyPos;
    shake.shakeIntensity = 0.2f;

    GameObject& lookTarget = b.Make("LookTarget", &root, {0, 0.9f, 0}, {0, 0, 0}, "lookTarget");
    // The third-person rig: the finish tween "End" swings it round the bicycle.
    GameObject& camRig = b.Make("CamRig", &root, {0, 0.6f, 0}, {0, 0, 0}, "camRig");
    auto& orbit = camRig.AddComponent<engine::TweenAnimation>();
    orbit.animationType = engine::TweenAnimation::Type::LocalRotate;
    orbit.endValue = {0, 150, 0};
    orbit.duration = 6;
    orbit.ease = engine::Ease::InOutSine;
    orbit.id = "End";
    orbit.autoPlay = false;
    GameObject& rotating = b.Make("RotatingCam", &camRig, {0, 1.2f, -3.2f}, {12, 0, 0}, "rotatingCam");
    auto& vcam = rotating.AddComponent<engine::VirtualCamera>();
    vcam.lookAt.Reset(&lookTarget.transform());
    vcam.lens.fieldOfView = 60;
    vcam.lens.farClipPlane = 900;
    auto& offset = rotating.AddComponent<engine::CameraOffset>();
    offset.SetEnabled(false);
    auto& avoid = rotating.AddComponent<engine::CameraCollider>();
    avoid.collideAgainst =
        (1 << Layer("Ground")) | (1 << Layer("Ramp")) | (1 << Layer("Wall")) | (1 << Layer("Obstacle"));
    avoid.SetEnabled(false);
    rotating.SetActive(false);

    // ---- crash: the body collider and the ragdoll ---------------------------------------------
    GameObject& bodyCol = b.Make("BodyCollider", &root, {0, 0.95f, -0.15f}, {0, 0, 0}, "bodyCollider");
    bodyCol.SetLayer(Layer("Ragdoll"));
    auto& bodyBox = AddBox(bodyCol, {0.4f, 0.6f, 0.3f});
    bodyBox.SetEnabled(false);
    AddBody(bodyCol, 8, true, true);

    GameObject& dead = b.Make("DeadBody", &root, kBodyPos, {0, 0, 0}, "deadBody");
    GameObject& ragTorso = b.Make("RagTorso", &dead, {0, 0, 0}, {0, 0, 0}, "ragTorso");
    ragTorso.SetLayer(Layer("Ragdoll"));
    AddBox(ragTorso, {0.4f, 0.7f, 0.4f}, {0, 0.3f, 0.1f});
    AddBody(ragTorso, 40, true, true).angularDrag = 0.5f;
    RiderFigure(b, ragTorso, false, Arms::Static);
    // The head is part of the torso's body: the ragdoll has no joints to hold a separate one on.
    GameObject& ragHead = b.Make("RagHead", &ragTorso, {0, 0.78f, 0.3f}, {0, 0, 0}, "ragHead");
    AddSphere(ragTorso, 0.16f, {0, 0.78f, 0.3f});
    Shape(b, "Head", ragHead, "Sphere", {0, 0, 0}, {0.24f, 0.26f, 0.24f}, kSkin);
    Shape(b, "Helmet", ragHead, "Sphere", {0, 0.045f, -0.01f}, {0.28f, 0.21f, 0.29f}, kHelmet);
    dead.SetActive(false);

    // ---- effects and sound --------------------------------------------------------------------
    GameObject& sprint = b.Make("SprintVfx", &root, {0, 1.3f, 3.5f}, {0, 180, 0}, "sprintVfx");
    AddParticles(sprint, "SpeedLines", true, true);
    sprint.SetActive(false);
    GameObject& confetti = b.Make("ConfettiVfx", &root, {0, 2.6f, 1.2f}, {-90, 0, 0}, "confettiVfx");
    AddParticles(confetti, "Confetti", true, false);
    confetti.SetActive(false);
    GameObject& dust = b.Make("DustVfx", &root, {0, -0.3f, -0.3f}, {-90, 0, 0}, "dustVfx");
    AddParticles(dust, "Dust", false, false);

    GameObject& sound = b.Make("RideSound", &root, {0, 0, 0}, {0, 0, 0}, "rideSound");
    auto& audio = sound.AddComponent<engine::AudioSource>();
    audio.loop = true;
    audio.playOnStart = false;
    audio.volume = 0.55f;

    // ---- stunts -------------------------------------------------------------------------------
    GameObject& riderLogic = b.Make("Rider", &root, {0, 0, 0}, {0, 0, 0}, "rider");
    auto& stunts = riderLogic.AddComponent<StuntController>();
    stunts.bikeParent.Reset(&bikeParent.transform());
    stunts.bikeAnimator.Reset(&bikeAnim);
    stunts.firstPersonCam.Reset(&cam.transform());
    stunts.handle.Reset(&handle.transform());
    stunts.HandleParent.Reset(&handleParent.transform());
    stunts.hand.Reset(&hand.transform());
    stunts.bodyParent.Reset(&bodyParent.transform());
    stunts.body.Reset(&body.transform());
    stunts.stunts = Stunts();
    stunts.SetEnabled(false);

    // ---- the controller -----------------------------------------------------------------------
    auto& c = root.AddComponent<BicycleController>();
    root.AddComponent<TrackPoint>().isPlayer = true; // the ranking's record of the player
    c.settings.groundLayer = 1 << Layer("Ground");
    c.settings.rampLayer = 1 << Layer("Ramp");
    c.settings.wheel.Reset(&front.transform());
    c.settings.crown.Reset(&crown);
    c.settings.sprintVfx.Reset(&sprint);
    c.settings.confettiVfx.Reset(&confetti);
    LinkDust(c, dust);
    c.settings.bikeAudio.Reset(&audio);
    c.settings.groundSound = engine::AudioClipLibrary::Get("bike_ground_loop");
    c.settings.airSound = engine::AudioClipLibrary::Get("bike_air_loop");
    audio.clip = c.settings.groundSound;
    c.settings.landSound = SoundType::BikeLand;
    c.settings.slopeCheckPos.Reset(&slope.transform());
    c.settings.slopeCheckDistance = 2;
    c.settings.stuntController.Reset(&stunts);
    c.settings.bicycleAnim.Reset(&bikeAnim);
    c.settings.body.Reset(&body.transform());
    // A gentle lean: the view leans with the rider.
    c.settings.steerBodyRightLocalPos = kBodyPos + Vector3(0.05f, -0.02f, 0);
    c.settings.steerBodyLeftLocalPos = kBodyPos + Vector3(-0.05f, -0.02f, 0);
    c.settings.steerBodyRightLocalRot = engine::math::Euler(0, 6, -7);
    c.settings.steerBodyLeftLocalRot = engine::math::Euler(0, -6, 7);
    c.settings.handle.Reset(&handle.transform());
    c.settings.steerHandleRightLocalPos = kHandlePos;
    c.settings.steerHandleLeftLocalPos = kHandlePos;
    c.settings.steerHandleRightLocalRot = engine::math::Euler(0, 22, 0);
    c.settings.steerHandleLeftLocalRot = engine::math::Euler(0, -22, 0);
    c.settings.bodyChild.Reset(&bodyBox);
    c.settings.fullBody.Reset(&full);
    c.settings.aliveBody.Reset(&alive);
    c.settings.deadBody.Reset(&dead);
    c.settings.fallingBike.Reset(&bikeBody);
    c.settings.cameras.rotatingCam.Reset(&vcam);
    c.settings.cameras.camShake.Reset(&shake);
    c.settings.cameras.camOffset.Reset(&offset);
    c.settings.cameras.camFinishAnim.Reset(&orbit);
    c.settings.cameras.deathCamHeight = 1.5f;
    c.settings.cameras.deathCamTarget.Reset(&ragTorso.transform());
    LinkFirstPersonCam(c, cam);
    c.settings.minSpeed = 2;
    c.settings.maxSpeed = 27;
    c.settings.acceleration = 0.5f;
    c.settings.sprintThreshold = 18.9f;
    c.settings.wheelMinTorque = 2;
    c.settings.wheelMaxTorque = 24;
    return root;
}

bool WritePlayerTemplate(const std::string& path, std::string& error) {
    engine::Scene* scene = engine::Scenes().CreateScene("PlayerTemplate");
    engine::Scenes().SetActiveScene(scene);
    SceneBuilder b(*scene);
    GameObject& root = BuildPlayerRig(b);
    std::vector<SkinKindDescription> skins;
    if (!ReadSkinDescriptions(SkinsDir(), skins, error) || !DressPlayerRig(b, root, skins, error)) return false;
    auto* bike = root.GetComponent<BicycleController>();
    bike->CacheRagdoll();
    bike->settings.stuntController->SortByHeightInDescendingOrder();
    std::string text;
    return TemplateText(*scene, text, error) && WriteText(path, text, error);
}

} // namespace author
