// The rider's components in scene data: a rig file reads into the fields, writes back the same, and bad values are
// refused.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/camera/CameraComponents.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/tween/TweenComponents.h"
#include "platform/ui/UiComponents.h"
#include "rider/BicycleController.h"
#include "rider/CameraShake.h"
#include "rider/RiderComponents.h"
#include "rider/StuntController.h"

using namespace engine;

namespace {

// Loads a rider rig from JSON through the component registry and checks the fields it fills, the
// text it writes back and the errors it gives for spoiled values. SetUp registers the component
// types, names the layers and parses the rig file, all of which Read needs. Read builds the
// objects into a new scene and lists them in created. The caller must then either finish their
// construction after a good read or discard it after a refused one.
class RiderSceneData : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is a single shared instance, while SetUp runs for every test, so a static
        // initializer keeps the registration to once per process.
        static bool registered = [] {
            auto& r = ComponentRegistry::Instance();
            RegisterSerialComponents(r);
            RegisterPhysicsComponents(r);
            RegisterRenderComponents(r);
            RegisterCameraComponents(r);
            RegisterTweenComponents(r);
            RegisterAnimComponents(r);
            RegisterAudioComponents(r);
            RegisterUiComponents(r);
            RegisterRiderComponents(r);
            return true;
        }();
        (void)registered;
        // A layer's number is its place in this list, so the order matters: "Ramp" is at index 7,
        // and its mask is 1 << 7 = 128, the value the rig test expects in rampLayer.
        Layers::SetNames({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Ground", "Ramp", "Player"});
        std::ifstream in(SPOKES_SOURCE_DIR "/tests/data/rider/RiderRig.json");
        doc = Json::parse(in);
    }
    bool Read(const Json& d, std::string& error) {
        // Drops the pointers of an earlier read, so that created lists only this read's objects.
        created.clear();
        return SceneFile::ReadJson(d, "RiderRig.json", *world.scenes().CreateScene("Rig"), created, error);
    }
    World world;
    Json doc;
    std::vector<GameObject*> created;
};

TEST_F(RiderSceneData, RigFileFillsTheFieldsAndWritesBackUnchanged) {
    std::string error;
    ASSERT_TRUE(Read(doc, error)) << error;
    world.FinishConstruction(created);
    auto* bike = world.FindObjectOfType<BicycleController>();
    ASSERT_TRUE(bike);
    EXPECT_EQ(bike->settings.landSound, SoundType::BikeLand);
    EXPECT_EQ(bike->settings.rampLayer, 128);
    EXPECT_FLOAT_EQ(bike->settings.minSpeed, 2);
    EXPECT_FLOAT_EQ(bike->settings.maxSpeed, 1); // default until start reads the tuning record
    EXPECT_EQ(bike->settings.body->name(), "Body");
    ASSERT_TRUE(bike->settings.stuntController);
    ASSERT_EQ(bike->settings.ragdollBodies.size(), 1u);
    EXPECT_TRUE(bike->settings.cameras.camShake);
    EXPECT_NEAR(math::Angle(bike->settings.steerBodyRightLocalRot, math::Euler(0, 0, -20)), 0, 1e-3f);
    const auto& stunts = bike->settings.stuntController->stunts;
    ASSERT_EQ(stunts.size(), 2u);
    EXPECT_EQ(stunts[0].stuntType, StuntController::StuntType::BikePush);
    EXPECT_EQ(stunts[0].slomoEndEase, Ease::InQuad);
    EXPECT_FLOAT_EQ(stunts[1].duration, 1); // default

    Json first, second;
    ASSERT_TRUE(SceneFile::Write(*world.scenes().GetSceneByName("Rig"), first, error)) << error;
    World other;
    // The list is used again for the second world, and objects of the first must not be finished a
    // second time there.
    created.clear();
    ASSERT_TRUE(SceneFile::ReadJson(first, "written", *other.scenes().CreateScene("Rig"), created, error)) << error;
    other.FinishConstruction(created);
    ASSERT_TRUE(SceneFile::Write(*other.scenes().GetSceneByName("Rig"), second, error)) << error;
    // The two written forms are compared with each other and not with the rig file, which may
    // leave out fields that have defaults, such as the second stunt's duration.
    EXPECT_EQ(SceneFile::Dump(first), SceneFile::Dump(second));
}

struct BadCase {
    const char* name;
    const char* pointer; // JSON pointer of the field to spoil
    Json value;
    const char* message; // part of the refusal
};

class RiderBadData : public RiderSceneData, public ::testing::WithParamInterface<BadCase> {};

TEST_P(RiderBadData, IsRefusedNamingTheField) {
    // Works on a copy with one field replaced, so a refusal can only come from that field.
    Json d = doc;
    d[Json::json_pointer(GetParam().pointer)] = GetParam().value;
    std::string error;
    EXPECT_FALSE(Read(d, error));
    // Only part of the message is compared, and the full text is printed if that part is missing.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    // A refused read may already have created some objects, and these must be discarded because
    // their construction is never finished.
    world.DiscardConstruction(created);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RiderBadData,
    ::testing::Values(
        BadCase{"DeathCamLow", "/objects/0/components/2/deathCamHeight", 0.5, "deathCamHeight: must be at least 1"},
        BadCase{"UnknownSound", "/objects/0/components/2/landSound", "Boing", "landSound"},
        BadCase{"NoStunts", "/objects/0/children/5/components/0/stunts", Json::array(), "stunts: needs at least one"},
        BadCase{"SlowBeyondOne", "/objects/0/children/5/components/0/stunts/0/timeScale", 1.5,
                "timeScale: must lie in 0..1"},
        BadCase{"UnknownEase", "/objects/0/children/5/components/0/stunts/0/slomoEndEase", "Wobbly", "slomoEndEase"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
