// The cached binary form of scene and template files: the same scene as the JSON, rebuilt when the
// JSON changes or the cache file is damaged, never trusted blindly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/DocumentCache.h"
#include "platform/serial/JsonFile.h"
#include "platform/serial/SceneFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Loads one scene and the template it uses, from JSON and then through the cached binary files,
// and compares the scenes as written back out. DocumentCacheTest gives each case its own assets
// folder and collects log lines; the cache folder is set only by UseCache, so a LoadedScene call
// made before it gives the plain JSON result to compare with. Hits and rebuilds are told apart by
// the cache file's inode and by the log. The parameterized cases change the JSON or spoil the
// cache's bytes between two loads and expect the right scene both times.
struct CacheStop {
    std::string name;
    float at = 0;
    void Visit(FieldVisitor& v) { v("name", name)("at", at); }
};

// Has one field of each kind the cache must carry: numbers, text, a vector, number lists, a list
// of structs and a reference to another object. A value that changes on the way through the cache
// shows up in the written scene.
struct CacheProbe : Behaviour {
    SPOKES_COMPONENT(CacheProbe)
public:
    float speed = 1;
    int count = 0;
    std::string label;
    Vector3 offset{0, 0, 0};
    std::vector<float> weights;
    std::vector<int> indices;
    std::vector<CacheStop> stops;
    Ref<GameObject> target;
    // Visit serves reading and writing alike, so these names are the keys used in the JSON below.
    void Visit(FieldVisitor& v) override {
        v("speed", speed)("count", count)("label", label)("offset", offset)("weights", weights);
        v("indices", indices)("stops", stops)("target", target);
    }
};

// The values are chosen to be awkward: an integer among floats, escaped quotes, 70000, which does
// not fit in 16 bits, and a target that is defined only later in the file. ChangedJson searches
// this text for the count of -3, spacing included, so that spelling must stay.
constexpr const char* kScene = R"({
  "name": "Cached",
  "objects": [
    {"id": "root", "layer": "UI", "transform": {"position": [1.5, -2.0, 3.25], "rotation": [10.0, 45.0, 0.0]},
     "components": [{"type": "CacheProbe", "speed": 0.1, "count": -3, "label": "caf\u00e9 \"x\"",
                     "offset": [0.25, -1.0, 7.0], "weights": [1.0, 2.5, -0.125, 3], "indices": [0, 1, 2, -4, 70000],
                     "stops": [{"name": "a", "at": 1.5}, {"name": "b", "at": 0}], "target": "gate"}],
     "children": [
       {"id": "gate", "active": false, "components": [{"type": "CacheProbe", "enabled": false}]},
       {"id": "copy", "prefab": "Spare", "name": "Copy", "transform": {"position": [0.0, 0.0, 10.0]},
        "overrides": [{"target": "", "components": [{"type": "CacheProbe", "speed": 9.0}]},
                      {"target": "wheel", "name": "Front"}]}
     ]}
  ]
})";

// The scene refers to this template by its file name, Spare, and overrides the child with the id
// wheel; rename either one in both places.
constexpr const char* kTemplate = R"({"id": "spare", "name": "Spare",
  "components": [{"type": "CacheProbe", "speed": 4.0, "target": "wheel"}],
  "children": [{"id": "wheel", "transform": {"position": [0.0, 0.5, 0.0]},
                "components": [{"type": "CacheProbe", "label": "front", "weights": [0.5]}]}]})";

std::string Slurp(const fs::path& path) {
    // Binary mode keeps every byte as it is, which matters because DamagedCache edits the result
    // and writes it back. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Equal values of equal types all the way down (== takes 1 for 1u, and a dump shows both as 1).
bool SameTyped(const Json& a, const Json& b) {
    // Equal sizes let the walks below step through both values without checking where b ends.
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        // Members are paired by position, so the two objects must also list their keys in the same
        // order.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (x.key() != y.key() || !SameTyped(x.value(), y.value())) return false;
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameTyped(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    // A missing file gives 0. The number shows a rebuild only because the cache is replaced by a
    // new file; overwriting it in place would keep the inode.
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class DocumentCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Instance().Register<CacheProbe>();
        // The process id keeps test processes running side by side apart, and the removal clears
        // what an earlier run with the same id may have left.
        root = fs::temp_directory_path() / ("spokes-doc-cache-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "scenes");
        fs::create_directories(root / "assets" / "prefabs");
        // The assets folder is a setting of the whole process, so the old one is kept for TearDown
        // to put back.
        oldAssets = Application::AssetsDir();
        Application::SetAssetsDir((root / "assets").string());
        scenePath = (root / "assets" / "scenes" / "Cached.json").string();
        templatePath = (root / "assets" / "prefabs" / "Spare.json").string();
        std::ofstream(scenePath) << kScene;
        std::ofstream(templatePath) << kTemplate;
        sink = Log::AddSink([this](LogLevel, std::string_view, std::string_view text) { lines.emplace_back(text); });
        // Templates loaded by an earlier case came from another folder and must not be reused
        // here.
        UnloadPrefabs();
    }
    void TearDown() override {
        // The sink writes into this fixture's lines through a captured pointer, so it has to go
        // before the fixture does.
        Log::RemoveSink(sink);
        UnloadPrefabs();
        Application::SetAssetsDir(oldAssets);
        DocumentCache::SetFolder("");
        fs::remove_all(root);
    }
    // SetUp does not make this folder, so the cache has to create it, parents included.
    void UseCache() { DocumentCache::SetFolder((root / "data" / "cache").string()); }

    // The scene file read into a fresh scene and written back out, as the loaded objects stand.
    std::string LoadedScene() {
        UnloadPrefabs(); // a new run: templates come from their files (or their cached forms) again
        World world;
        Scene* scene = world.scenes().CreateScene("Cached");
        std::vector<GameObject*> created;
        std::string error;
        if (!SceneFile::Read(scenePath, *scene, created, error)) {
            world.DiscardConstruction(created);
            // A refused load comes back as text instead of stopping the test, so a failed
            // comparison prints the reason.
            return "refused: " + error;
        }
        world.FinishConstruction(created);
        Json out;
        if (!SceneFile::Write(*scene, out, error)) return "unwritable: " + error;
        return out.dump();
    }
    std::string CacheLines() const {
        std::string all;
        // Keeps only lines about cache files, so other log output cannot disturb the checks.
        for (auto& l : lines)
            if (l.find("cache file") != std::string::npos) all += l + "\n";
        return all;
    }

    fs::path root;
    std::string oldAssets, scenePath, templatePath;
    int sink = 0;
    std::vector<std::string> lines;
};

TEST(DocumentEncoding, EveryValueComesBackWithItsType) {
    // The numbers sit on both sides of the integer limits: 4294967295 is the largest unsigned
    // 32-bit value and 4294967296 one past it, -2147483648 the smallest signed one and -2147483649
    // one below. The keys j and k hold the ends of the 64-bit ranges. Mixed lists such as [-1, 2]
    // matter too, since the parser stores negative and non-negative integers as different types.
    std::vector<std::string> texts = {
        R"({"a": [1.0, 2.5, -0.0, 1e-30], "b": [0, 1, 4294967295], "c": [-1, 2, -2147483648],
            "d": [4294967296, 1], "e": [-2147483649, 0], "f": [1, -1.5, "x", null, true, false, {}, []],
            "g": {}, "h": [], "i": "caf\u00e9\n\"", "j": 18446744073709551615, "k": -9223372036854775808})",
        R"([[[[]]], {"z": 1, "a": 2, "m": {"y": [0.1]}}])",
        R"("just a string")",
        R"(3.14)",
    };
    // The shipped scenes and templates, whose mesh arrays are most of the bytes.
    const fs::path assets = fs::path(SPOKES_SOURCE_DIR) / "assets";
    // Iterating a folder that does not exist throws, so both folders must be present in the source
    // tree.
    for (const char* folder : {"scenes", "prefabs"})
        for (auto& e : fs::directory_iterator(assets / folder))
            if (e.path().extension() == ".json") texts.push_back(Slurp(e.path()));
    for (const std::string& text : texts) {
        Json doc;
        std::string error;
        ASSERT_TRUE(ParseJsonText(text, "case", doc, error)) << error;
        Json back;
        ASSERT_TRUE(DecodeDocument(EncodeDocument(doc), back, error)) << error;
        EXPECT_TRUE(SameTyped(back, doc)) << text.substr(0, 200);
    }
}

TEST_F(DocumentCacheTest, ACachedLoadBuildsTheSameSceneAsTheJson) {
    const std::string fromJson = LoadedScene();
    // Two loads refused for the same reason would compare equal, so the reference must first be
    // shown to be a real scene.
    ASSERT_EQ(fromJson.rfind("refused", 0), std::string::npos) << fromJson;

    UseCache();
    EXPECT_EQ(LoadedScene(), fromJson); // builds the cached forms
    const std::string sceneCache = DocumentCache::CachePathFor(scenePath);
    const std::string templateCache = DocumentCache::CachePathFor(templatePath);
    ASSERT_TRUE(fs::exists(sceneCache));
    ASSERT_TRUE(fs::exists(templateCache));
    EXPECT_EQ(fs::path(sceneCache).parent_path(), root / "data" / "cache");
    // Taken after the load that builds the files, so any later rewrite shows up as a different
    // number.
    const ino_t sceneInode = Inode(sceneCache), templateInode = Inode(templateCache);

    EXPECT_EQ(LoadedScene(), fromJson); // read from them
    EXPECT_EQ(Inode(sceneCache), sceneInode) << "a hit must not rewrite the cache";
    EXPECT_EQ(Inode(templateCache), templateInode);
    EXPECT_EQ(CacheLines(), "");
    for (auto& e : fs::directory_iterator(root / "data" / "cache"))
        EXPECT_EQ(e.path().extension(), ".bin") << "a temporary was left behind: " << e.path();
}

// The first match of from is replaced by to. The text in seen has no space after the colon because
// dump() writes compact JSON.
struct Edit {
    const char* name;
    const char* from;
    const char* to;
    const char* seen; // in the written scene
};

class ChangedJson : public DocumentCacheTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(ChangedJson, RebuildsTheCache) {
    UseCache();
    // The result is dropped; this load is here to leave a cache file that the edit then makes
    // stale.
    LoadedScene();
    const std::string sceneCache = DocumentCache::CachePathFor(scenePath);
    const ino_t before = Inode(sceneCache);
    std::string text = Slurp(scenePath);
    const size_t at = text.find(GetParam().from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(GetParam().from), GetParam().to);
    std::ofstream(scenePath, std::ios::trunc) << text;

    const std::string cached = LoadedScene();
    DocumentCache::SetFolder("");
    EXPECT_EQ(cached, LoadedScene()) << "the scene follows the changed JSON";
    EXPECT_NE(cached.find(GetParam().seen), std::string::npos) << cached;
    EXPECT_NE(Inode(sceneCache), before);
    EXPECT_NE(CacheLines().find("its source has changed"), std::string::npos) << CacheLines();
}

// SameSize turns -3 into -4, so the file keeps its length and comparing sizes alone would miss the
// change. Longer adds three characters.
INSTANTIATE_TEST_SUITE_P(Edits, ChangedJson,
                         ::testing::Values(Edit{"SameSize", "\"count\": -3", "\"count\": -4", "\"count\":-4"},
                                           Edit{"Longer", "\"count\": -3", "\"count\": -3000", "\"count\":-3000"}),
                         [](const auto& info) { return std::string(info.param.name); });

// apply changes the cache file's bytes in place; a plain function pointer is enough because the
// lambdas below capture nothing.
struct Damage {
    const char* name;
    void (*apply)(std::string& bytes);
};

class DamagedCache : public DocumentCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedCache, IsRebuiltWithALogLine) {
    const std::string fromJson = LoadedScene();
    UseCache();
    LoadedScene();
    const std::string sceneCache = DocumentCache::CachePathFor(scenePath);
    std::string bytes = Slurp(sceneCache);
    GetParam().apply(bytes);
    // Only the cache is spoiled and the JSON stays as it was, so the reader has to notice the
    // damage from the cache file itself.
    std::ofstream(sceneCache, std::ios::binary | std::ios::trunc) << bytes;

    EXPECT_EQ(LoadedScene(), fromJson);
    const std::string logged = CacheLines();
    // The log must name both the file that was dropped and the source it is rebuilt from.
    EXPECT_NE(logged.find(sceneCache + " ignored: "), std::string::npos) << logged;
    EXPECT_NE(logged.find("rebuilding it from " + scenePath), std::string::npos) << logged;

    // Forgets the lines from the rebuild, so the next check sees only what the second load logs.
    lines.clear();
    EXPECT_EQ(LoadedScene(), fromJson);
    EXPECT_EQ(CacheLines(), "") << "the rebuilt cache is used";
}

// The cuts and the extra bytes change the file's length. The flipped bit, the replaced first four
// bytes and the changed fifth byte do not, so a length check alone would let them through. The
// flip lands two thirds of the way in, for example at byte 600 of 900.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedCache,
                         ::testing::Values(Damage{"Empty", [](std::string& b) { b.clear(); }},
                                           Damage{"CutInsideTheHeader", [](std::string& b) { b.resize(12); }},
                                           Damage{"CutInHalf", [](std::string& b) { b.resize(b.size() / 2); }},
                                           Damage{"OneByteShort", [](std::string& b) { b.pop_back(); }},
                                           Damage{"TrailingBytes", [](std::string& b) { b += "xyz"; }},
                                           Damage{"APayloadByteFlipped",
                                                  [](std::string& b) { b[b.size() * 2 / 3] ^= 0x10; }},
                                           Damage{"NotACacheFile", [](std::string& b) { b.replace(0, 4, "JUNK"); }},
                                           Damage{"AnotherFormat", [](std::string& b) { b[4] = 99; }}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
