// Authoring tool: description errors, the same description and seed give the same bytes, built scenes load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "Authoring.h"
#include "LevelBuilder.h"
#include "PlayerRig.h"
#include "RiderRig.h"
#include "SkinCatalogue.h"
#include "TrackLayout.h"
#include "flow/EventManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/serial/SceneFile.h"
#include "race/NPC.h"
#include "rider/BicycleController.h"
#include "rider/FinishMultiplier.h"
#include "rider/StuntController.h"

namespace fs = std::filesystem;
using namespace author;

namespace {

const std::string kAssets = std::string(SPOKES_SOURCE_DIR) + "/assets";
const std::string kTracks = std::string(SPOKES_SOURCE_DIR) + "/authoring/tracks";

// Reads in binary mode, so what the tests compare is the exact bytes. A file that cannot be opened
// reads as an empty string: a missing committed file therefore differs from anything built, but
// two missing files would look equal.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets the engine set up on the real assets and a scratch folder for what it builds. The
// folder name holds only the process id, so tests run in one process reuse the same path and rely
// on TearDown to empty it between them.
class Authoring : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(SetUpEngine(kAssets, error)) << error;
        dir = fs::temp_directory_path() / ("spokes_author_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // EventManager is reached through static calls and belongs to no World, so destroying a
        // world is not relied on to reset it. It is cleared here even when a failed ASSERT left a
        // test early.
        EventManager::ClearAll();
        fs::remove_all(dir);
    }
    // Builds one level description into the scratch folder and returns the bytes of the written
    // file. The file stays there until TearDown, so builds that must be kept apart need different
    // names.
    std::string Build(const std::string& track, long long seed, const std::string& name) {
        // WriteLevel is given no world, yet one is kept alive around the call. It is local, so
        // every build starts with a new one and nothing from an earlier level can reach the next
        // file.
        engine::World world;
        std::string out = (dir / name).string(), error;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns a string. After a failure the caller still gets
        // whatever Slurp finds.
        EXPECT_TRUE(WriteLevel(kTracks + "/" + track, seed, out, error)) << error;
        EventManager::ClearAll();
        return Slurp(out);
    }
    fs::path dir;
};

// Each text holds one mistake, and three things are checked for it: the description is refused,
// the message contains the expected fragment, and it begins with the file name passed in.
TEST(TrackDescriptionTest, MistakesNameTheSegmentAndKey) {
    struct Case {
        const char* text;
        // Only a part of the message, so the wording around it can change without touching the
        // table.
        const char* expect;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"segments": [{"type": "finish"}]})", "needs a \"name\""},
        {R"({"name": "L", "segments": []})", "non-empty \"segments\""},
        {R"({"name": "L", "segments": [{"type": "loop"}, {"type": "finish"}]})", "segment 0: unknown type \"loop\""},
        {R"({"name": "L", "segments": [{"type": "straight", "lenght": 3}, {"type": "finish"}]})",
         "segment 0: unknown key \"lenght\""},
        {R"({"name": "L", "segments": [{"type": "straight", "length": -3}, {"type": "finish"}]})",
         "segment 0: length must be between"},
        {R"({"name": "L", "segments": [{"type": "straight"}, {"type": "ramp"}, {"type": "finish"}]})",
         "segment 1: a ramp needs a height"},
        {R"({"name": "L", "segments": [{"type": "straight"}]})", "must be the finish"},
        {R"({"name": "../x", "segments": [{"type": "finish"}]})", "letters, digits"},
        {R"({"name": "L", "segments": [{"type": "gap"}, {"type": "finish"}]})", "must start on the road"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the check of
        // the next.
        TrackDescription d;
        std::string error;
        EXPECT_FALSE(ParseTrackDescription(c.text, "t.json", d, error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.text << " gave: " << error;
        // rfind with position 0 can match only at the very start, which makes this a "begins with"
        // test.
        EXPECT_EQ(error.rfind("t.json", 0), 0u) << error;
    }
}

TEST(TrackLayoutTest, FinishRunOutCarriesTenZonesInOrderAndObstacleRowsLeaveALane) {
    TrackDescription d;
    std::string error;
    ASSERT_TRUE(ReadTrackDescription(kTracks + "/Level3.json", d, error)) << error;
    TrackLayout l = LayOut(d, 33);
    ASSERT_EQ(l.zones.size(), 10u);
    for (size_t i = 0; i < l.zones.size(); ++i) {
        // Zones are stored in riding order with multipliers counting from one: index 0 carries 1
        // and index 9 carries 10.
        EXPECT_EQ(l.zones[i].multiplier, static_cast<int>(i) + 1);
        EXPECT_GT(l.zones[i].span.s0, l.finishS);
    }
    ASSERT_FALSE(l.obstacles.empty());
    for (size_t i = 0; i < l.obstacles.size(); ++i) {
        // The inner loop also meets the obstacle itself, so a lone one counts 1. Obstacles whose s
        // differs by less than 0.01 form one row; a count of 3 would block every lane.
        int inRow = 0;
        for (auto& o : l.obstacles)
            inRow += std::abs(o.s - l.obstacles[i].s) < 0.01f;
        EXPECT_LE(inRow, 2) << "a row must leave one of three lanes free";
        // Only obstacles more than 0.5 further along are measured, so a pair of rows is judged
        // from the earlier one. Rows at 100 and 120 pass, rows at 100 and 119 fail.
        for (auto& o : l.obstacles)
            if (o.s - l.obstacles[i].s > 0.5f) {
                EXPECT_GE(o.s - l.obstacles[i].s, 20.0f);
            }
    }
}

TEST_F(Authoring, SameDescriptionAndSeedGiveTheSameBytesAndAnotherSeedDoesNot) {
    std::string a = Build("Level3.json", 5, "a.json");
    std::string b = Build("Level3.json", 5, "b.json");
    std::string c = Build("Level3.json", 6, "c.json");
    // Without this, two builds that wrote nothing would both read as empty and pass as identical.
    ASSERT_FALSE(a.empty());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both whole scene files on a
    // failure.
    EXPECT_TRUE(a == b);
    // Shows that the seed has an effect; a builder that ignored it would still pass the comparison
    // above.
    EXPECT_FALSE(a == c);
}

// Rebuilds the scenes, the player and rider templates and their meshes, and compares them byte for
// byte with the files under assets. A change to a description or to the builders fails here until
// the tool's output is committed again.
TEST_F(Authoring, CommittedScenesAreWhatTheToolBuilds) {
    for (const char* name : {"FlatTest", "Level1", "Level2", "Level3", "BossLevel1", "BonusLevel1"}) {
        std::string built = Build(std::string(name) + ".json", -1, std::string(name) + ".json");
        EXPECT_TRUE(built == Slurp(kAssets + "/scenes/" + name + ".json"))
            << name << " is stale: run spokes-author all";
    }
    engine::World world;
    std::string error, out = (dir / "Player.json").string();
    ASSERT_TRUE(WritePlayerTemplate(out, error)) << error;
    EXPECT_TRUE(Slurp(out) == Slurp(kAssets + "/prefabs/Player.json")) << "Player.json is stale";
    for (RiderKind kind : {RiderKind::Ordinary, RiderKind::Boss}) {
        // A world of its own for each kind, so the objects of one rider are gone before the next
        // template is written.
        engine::World riders;
        std::string name = std::string(RiderTemplateName(kind)) + ".json";
        // Both kinds write their meshes into the same folder, so after the loop it holds
        // everything the two templates need.
        ASSERT_TRUE(WriteRiderTemplate(kind, (dir / name).string(), (dir / "meshes").string(), error)) << error;
        EXPECT_TRUE(Slurp((dir / name).string()) == Slurp(kAssets + "/prefabs/" + name)) << name << " is stale";
    }
    size_t meshes = 0;
    // This direction finds meshes that are stale or were never committed, since a missing file
    // reads as empty. The count below covers the other direction: committed meshes that nothing
    // builds any more.
    for (auto& e : fs::directory_iterator(dir / "meshes")) {
        ++meshes;
        EXPECT_TRUE(Slurp(e.path().string()) == Slurp(kAssets + "/meshes/" + e.path().filename().string()))
            << e.path().filename() << " is stale";
    }
    size_t committed = 0;
    for (auto& e : fs::directory_iterator(kAssets + "/meshes"))
        committed += e.path().extension() == ".json";
    EXPECT_EQ(committed, meshes) << "a mesh in assets/meshes that no template builds";
}

// A field of sixteen riders is drawn every frame: each rider is a few meshes, its feet stay on the pedals
// through the whole pedalling clip with the knees forward, and it falls as one body.
TEST_F(Authoring, AComputerRiderIsAFewMeshesPedalsWithItsFeetOnThePedalsAndFallsInOnePiece) {
    for (RiderKind kind : {RiderKind::Ordinary, RiderKind::Boss}) {
        engine::World world;
        engine::Scene* scene = engine::Scenes().CreateScene("RiderTest");
        engine::Scenes().SetActiveScene(scene);
        SceneBuilder b(*scene);
        GameObject& root = BuildRiderRig(b, kind);
        NPC* npc = root.GetComponentInChildren<NPC>(true);
        ASSERT_TRUE(npc && npc->aliveBody && npc->deadBody && npc->cycleBody);
        std::vector<engine::MeshRenderer*> riding, fallen;
        npc->aliveBody->GetComponentsInChildren<engine::MeshRenderer>(riding, true);
        npc->deadBody->GetComponentsInChildren<engine::MeshRenderer>(fallen, true);
        // With sixteen riders in the field, eight meshes each already means up to 128 for the
        // riding people.
        EXPECT_LE(riding.size(), 8u) << "the riding person";
        EXPECT_LE(fallen.size(), 4u) << "the fallen person";
        ASSERT_TRUE(npc->cyclistSkin && npc->cyclistRagdollSkin);
        EXPECT_GT(npc->cyclistSkin->vertices.size(), 100u) << "the outfit is the merged jersey, not a block";

        // The ragdoll is a single body with two colliders on it. Torso and legs therefore keep
        // their places relative to each other without a joint.
        ASSERT_EQ(npc->ragdollBodies.size(), 1u) << "bodies without joints fly apart";
        std::vector<engine::Collider*> shapes;
        npc->ragdollBodies[0]->gameObject().GetComponents<engine::Collider>(shapes);
        EXPECT_EQ(shapes.size(), 2u) << "torso and legs";

        auto* anim = npc->aliveBody->GetComponent<engine::Animator>();
        ASSERT_TRUE(anim);
        ASSERT_EQ(anim->defaultState, "Pedal");
        // One state, and the default names it, so states[0] below is the pedalling clip.
        ASSERT_EQ(anim->states.size(), 1u);
        const engine::AnimatorState& pedal = anim->states[0];
        EXPECT_TRUE(pedal.loop);
        engine::Transform& model = npc->transform();
        // Only x is read, so the rig must be scaled evenly. Dividing by it later brings both kinds
        // of rider to the same model units, and one pedal radius fits both.
        const float scale = model.localScale().x;
        const Vector3 crank = model.TransformPoint({0, 0.37f, 0.01f}); // where the catalogue bikes' cranks turn
        // Samples thirteen evenly spaced moments of the clip, wherever its keys lie, because a
        // foot can leave the pedal between two keys that are each correct.
        for (float t = 0; t < pedal.Length(); t += pedal.Length() / 13) {
            // The pose is set by hand from the tracks, without running frames, so each check sees
            // exactly the moment t. Every track is applied before the feet are measured.
            for (const engine::AnimationTrack& track : pedal.tracks) {
                engine::Transform* node = npc->aliveBody->transform().Find(track.node);
                ASSERT_TRUE(node) << track.node;
                node->SetLocalRotation(engine::SampleRotation(track.keys, t, pedal.interpolation));
            }
            for (const char* side : {"L", "R"}) {
                engine::Transform* thigh = npc->aliveBody->transform().Find(std::string("Thigh") + side);
                engine::Transform* shin = thigh->Find(std::string("Shin") + side);
                // The foot has no node of its own here: it is the point 0.45 down the shin from
                // the knee.
                Vector3 foot = shin->TransformPoint({0, -0.45f, 0});
                // Turns the world offset back into the rider's own frame and removes its scale,
                // leaving y as up and z as forward whichever way the rig faces.
                Vector3 fromCrank = glm::inverse(model.rotation()) * (foot - crank) / scale;
                // Sideways distance is left out, as the pedals sit to either side of the crank. In
                // the side plane the foot must stay 0.12 to 0.16 from the axle, all the way round.
                EXPECT_NEAR(std::hypot(fromCrank.y, fromCrank.z), 0.14f, 0.02f) << side << " foot at t " << t;
                // The knee lies ahead of the line from hip to foot.
                Vector3 knee = glm::inverse(model.rotation()) * (shin->position() - thigh->position());
                Vector3 leg = glm::inverse(model.rotation()) * (foot - thigh->position());
                // This is the sideways part of a cross product, and only its sign matters, so the
                // scale is not removed. For a leg of y -0.8, z 0, a knee at y -0.4, z 0.1 gives
                // +0.08; with z -0.1, behind the leg, it gives -0.08.
                EXPECT_GT(knee.y * leg.z - knee.z * leg.y, 0.0f) << side << " knee bends backwards at t " << t;
            }
        }
    }
}

TEST_F(Authoring, CommittedSkinCatalogueAndItemTemplatesAreWhatTheToolBuilds) {
    std::vector<SkinKindDescription> kinds;
    std::string error;
    ASSERT_TRUE(ReadSkinDescriptions(SPOKES_SOURCE_DIR + std::string("/") + kSkinsDir, kinds, error)) << error;
    EXPECT_TRUE(CatalogueText(kinds) == Slurp(kAssets + "/resources/SkinData.json"))
        << "SkinData.json is stale: run spokes-author skins";
    engine::World world;
    size_t templates = 0;
    for (const SkinKindDescription& kind : kinds)
        for (size_t i = 0; i < kind.items.size(); ++i, ++templates) {
            std::string text;
            ASSERT_TRUE(PreviewTemplateText(kind, i, text, error)) << error;
            // The asset name brings its own subfolder: it is used under prefabs here and under
            // textures in the picture test, and both count the files in a skins folder there.
            std::string name = SkinAssetName(kind, i);
            EXPECT_TRUE(text == Slurp(kAssets + "/prefabs/" + name + ".json"))
                << name << " is stale: run spokes-author skins";
        }
    // The loop above cannot see a template whose item was removed from the descriptions; comparing
    // the totals does.
    size_t committed = 0;
    for (auto& e : fs::directory_iterator(kAssets + "/prefabs/skins"))
        committed += e.path().extension() == ".json";
    EXPECT_EQ(committed, templates) << "a template in prefabs/skins that no description builds";
}

// The pictures come off the GPU: the tool itself is run, as a fresh process, and its files compared.
TEST_F(Authoring, CommittedItemPicturesAreWhatTheToolRenders) {
    // The tool gets an assets folder holding nothing but the layer names. Every picture found
    // there afterwards was rendered by this run, and the committed ones are not overwritten.
    fs::path out = dir / "assets";
    fs::create_directories(out);
    fs::copy_file(kAssets + "/layers.json", out / "layers.json");
    // The off-screen driver lets this run without a display. Both output streams go to the log,
    // which is printed if the tool fails.
    std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ") + SPOKES_BINARY_DIR + "/spokes-author skins --assets " +
                      out.string() + " --skins " + SPOKES_SOURCE_DIR + "/" + kSkinsDir + " > " +
                      (dir / "log").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Slurp((dir / "log").string());
    std::vector<SkinKindDescription> kinds;
    std::string error;
    ASSERT_TRUE(ReadSkinDescriptions(SPOKES_SOURCE_DIR + std::string("/") + kSkinsDir, kinds, error)) << error;
    std::vector<std::string> pictures;
    for (const SkinKindDescription& kind : kinds)
        for (size_t i = 0; i < kind.items.size(); ++i) {
            std::string name = "textures/" + SkinAssetName(kind, i) + ".png";
            std::string built = Slurp((out / name).string());
            ASSERT_FALSE(built.empty()) << name;
            EXPECT_TRUE(built == Slurp(kAssets + "/" + name))
                << name << " is stale: run SDL_VIDEODRIVER=offscreen spokes-author skins";
            pictures.push_back(built);
        }
    // Looks at each pair once, so four pictures take six comparisons. An equal pair means that two
    // items cannot be told apart by their pictures.
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_FALSE(pictures[i] == pictures[j]) << "two items share a picture";
    size_t committed = 0;
    for (auto& e : fs::directory_iterator(kAssets + "/textures/skins"))
        committed += e.path().extension() == ".png";
    EXPECT_EQ(committed, pictures.size()) << "a picture in textures/skins that no description makes";
}

TEST(SkinDescriptionTest, MistakesNameTheFileItemAndKey) {
    std::string error;
    struct Case {
        const char* item;
        const char* expect;
    } cases[] = {
        {R"({"price": 5})", "needs a \"name\""},
        {R"({"name": "A", "price": -5})", "\"price\" must be"},
        {R"({"name": "A", "price": 5, "colour": "#fff"})", "unknown key \"colour\""},
        {R"({"name": "A", "price": 5, "stats": {"Speed": 101}})", "stat \"Speed\" must be 0 to 100"},
        {R"({"name": "A", "price": 5, "stats": {"Luck": 3}})", "stats are Speed"},
        {R"({"name": "A", "price": 5, "purchase": "Gift"})", "\"purchase\" must be"},
    };
    fs::path dir = fs::temp_directory_path() / ("spokes_skin_desc_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // All four files are written and only Glove carries the mistake, so the message must pick
        // the right file and not just the first one read.
        for (const char* kind : {"Cycle", "Glove", "Helmet", "SpeedMeter"}) {
            // The stream is local to the loop body, so each file is flushed and closed before the
            // descriptions are read.
            std::ofstream out(dir / (std::string(kind) + ".json"));
            out << R"({"items": [)" << (std::string(kind) == "Glove" ? c.item : R"({"name": "Ok", "price": 1})")
                << "]}";
        }
        std::vector<SkinKindDescription> kinds;
        EXPECT_FALSE(ReadSkinDescriptions(dir.string(), kinds, error)) << c.item;
        EXPECT_NE(error.find("Glove.json: item 0"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.item << " gave: " << error;
    }
    fs::remove_all(dir);
    // A model value the builder cannot use names the item and the key.
    SkinKindDescription kind;
    // The kind is filled in directly, without the reader, because this mistake is reported by the
    // template builder and not by the description check.
    kind.kind = 2;
    kind.kindName = "Helmet";
    kind.items.push_back({"Odd", 1, "Currency", 1, {}, nlohmann::json{{"shell", "bucket"}}});
    engine::World world;
    std::string text;
    // The string still holds the last message from the loop above; emptied, it can only match what
    // this call reports.
    error.clear();
    EXPECT_FALSE(PreviewTemplateText(kind, 0, text, error));
    EXPECT_NE(error.find("Helmet.json: item 0 (Odd): \"shell\" is \"bucket\""), std::string::npos) << error;
}

TEST_F(Authoring, ABuiltLevelLoadsWithEverythingTheRideNeeds) {
    for (const char* name : {"FlatTest", "Level2"}) {
        engine::World world;
        int errors = 0;
        // A load can return a scene and still log errors, so they are counted as well. The sink
        // refers to a local counter and is removed right after the load, before an ASSERT can
        // leave the function.
        int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view, std::string_view) {
            errors += level == engine::LogLevel::Error;
        });
        engine::Scene* scene = engine::SceneFile::Load(kAssets + "/scenes/" + name + ".json");
        engine::Log::RemoveSink(sink);
        ASSERT_TRUE(scene) << name;
        EXPECT_EQ(errors, 0) << name;
        std::vector<BicycleController*> bikes;
        world.FindObjectsOfType(bikes, true);
        ASSERT_EQ(bikes.size(), 1u);
        BicycleController& bike = *bikes[0];
        EXPECT_FALSE(bike.enabled()) << "the level holds the bicycle until the first touch";
        EXPECT_EQ(bike.settings.ragdollBodies.size(), 1u); // torso and head are one body: no joints hold a head on
        ASSERT_TRUE(bike.settings.stuntController);
        const auto& stunts = bike.settings.stuntController->stunts;
        // At least five are required before front and back are read. The list must run from the
        // highest minimum height, 15, down to the lowest, 5; neighbours may be equal.
        ASSERT_GE(stunts.size(), 5u);
        EXPECT_FLOAT_EQ(stunts.front().minHeight, 15);
        EXPECT_FLOAT_EQ(stunts.back().minHeight, 5);
        for (size_t i = 1; i < stunts.size(); ++i)
            EXPECT_GE(stunts[i - 1].minHeight, stunts[i].minHeight);
        std::vector<FinishMultiplier*> zones;
        world.FindObjectsOfType(zones);
        EXPECT_EQ(zones.size(), 10u);
        EXPECT_TRUE(world.Find("Waypoints"));
        EXPECT_FALSE(world.FindGameObjectsWithTag("Ground").empty());
        // TearDown runs once, after both levels, so the loop clears the events itself before the
        // next scene loads.
        EventManager::ClearAll();
    }
}

} // namespace

namespace {

// Trigger volumes (the finish line, the multiplier zones, boundaries, speed and rough-ground volumes) are
// invisible: the player sees the road's stripes and the labels, never a box around a trigger.
TEST_F(Authoring, NoShippedLevelDrawsATriggerVolume) {
    for (const char* name : {"FlatTest", "Level1", "Level2", "Level3", "BossLevel1", "BonusLevel1"}) {
        engine::World world;
        engine::Scene* scene = engine::SceneFile::Load(kAssets + "/scenes/" + name + ".json");
        ASSERT_TRUE(scene) << name;
        std::vector<engine::Collider*> colliders;
        world.FindObjectsOfType(colliders, true);
        int triggers = 0;
        // (A rider's bicycle is a trigger too while it rides, and is meant to be seen.)
        const int volumes = engine::Layers::NameToLayer("Trigger");
        for (engine::Collider* c : colliders) {
            // Both conditions are needed: a trigger on another layer, such as a rider's bicycle,
            // may be drawn.
            if (!c->isTrigger || c->gameObject().layer() != volumes) continue;
            ++triggers;
            std::vector<engine::MeshRenderer*> drawn;
            c->gameObject().GetComponentsInChildren<engine::MeshRenderer>(drawn, true);
            // The streamed text is evaluated only when the check fails. The list then has at least
            // one entry, so front() is never called on an empty one.
            EXPECT_TRUE(drawn.empty()) << name << ": " << c->gameObject().Path() << " draws " << drawn.size()
                                       << " meshes, first " << drawn.front()->gameObject().Path();
        }
        // Keeps the loop from passing because it found nothing to check: ten multiplier zones and
        // the finish line already make eleven.
        EXPECT_GT(triggers, 10) << name;
        // Nor a see-through slab anywhere else: the only translucent meshes are the soft shadows, flat
        // dark blobs lying on the ground.
        std::vector<engine::MeshRenderer*> meshes;
        world.FindObjectsOfType(meshes, true);
        int shadows = 0;
        for (engine::MeshRenderer* r : meshes) {
            if (r->materialDesc.blend == engine::BlendMode::Opaque) continue;
            ++shadows;
            const engine::Transform& t = r->transform();
            // An empty vertex list together with the name Quad means the shadow uses the named
            // mesh and carries no geometry of its own.
            EXPECT_TRUE(r->gameObject().name() == "Shadow" && r->meshName == "Quad" && r->vertices.empty() &&
                        r->materialDesc.texture == "particle" && r->materialDesc.color.r == 0 &&
                        r->materialDesc.color.a <= 0.7f)
                << name << ": " << r->gameObject().Path() << " is translucent";
            // Flat in its owner's frame (a rider on a slope lays it on the slope).
            Vector3 up = t.parent() ? t.parent()->rotation() * Vector3(0, 1, 0) : Vector3(0, 1, 0);
            // The quad's local -Z must point along the owner's up, or the world's up if it has no
            // parent. A limit of 0.99 allows a tilt of about 8 degrees.
            EXPECT_GT(glm::dot(t.rotation() * Vector3(0, 0, -1), up), 0.99f) << name << ": " << t.gameObject().Path();
        }
        std::vector<NPC*> riders;
        world.FindObjectsOfType(riders, true);
        // A level with eight riders needs at least nine shadows.
        EXPECT_GE(shadows, 1 + static_cast<int>(riders.size())) << name << ": the bicycle and every rider cast shadows";
        EventManager::ClearAll();
    }
}

// Trees, rocks and riders come in a few shapes, each one mesh, so a level's hundreds of props draw as a few
// batches; a prop whose mesh differs from its neighbours' would cost a draw of its own.
TEST_F(Authoring, PropsAndRidersOfAKindShareAFewMeshes) {
    engine::World world;
    engine::Scene* scene = engine::SceneFile::Load(kAssets + "/scenes/Level3.json");
    ASSERT_TRUE(scene);
    struct Kind {
        const char* path; // an object name, or parent/child
        size_t most;
        size_t least;
    } kinds[] = {
        {"Tree/Crown", 4, 20}, {"Tree/Trunk", 1, 20}, {"Scenery/Rock", 1, 3}, {"Enemy/AI", 1, 8}, {"Thigh", 1, 16}};
    std::vector<engine::MeshRenderer*> meshes;
    world.FindObjectsOfType(meshes, true);
    for (const Kind& k : kinds) {
        std::string path = k.path, parent, name = path;
        // "Tree/Crown" becomes parent Tree and name Crown; a path without a slash leaves the
        // parent empty, and then any parent is accepted.
        if (auto slash = path.find('/'); slash != std::string::npos)
            parent = path.substr(0, slash), name = path.substr(slash + 1);
        std::set<const engine::Mesh*> distinct;
        size_t count = 0;
        for (engine::MeshRenderer* r : meshes) {
            engine::Transform* owner = r->transform().parent();
            // Leg meshes are matched through their parent: for the kind "Thigh", an object called
            // Leg counts when its parent's name starts with Thigh, as ThighL and ThighR do.
            bool named = r->gameObject().name() == name ||
                         (owner && owner->gameObject().name().rfind(name, 0) == 0 && r->gameObject().name() == "Leg");
            if (!named || (!parent.empty() && (!owner || owner->gameObject().name() != parent))) continue;
            ++count;
            // Collects addresses, not contents: two equal meshes held as separate objects count as
            // two, since sharing is what is being tested.
            distinct.insert(r->mesh().get());
        }
        // A renamed prop would give no matches and no meshes, which passes the upper limit, so a
        // minimum is needed too. Sixteen thighs match the eight riders asked for, two legs each.
        EXPECT_GE(count, k.least) << k.path;
        EXPECT_LE(distinct.size(), k.most) << k.path;
    }
    EventManager::ClearAll();
}

} // namespace
