// Read limits: deep, oversized and too-tall input is refused with the file named, and nothing crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/JsonFile.h"
#include "platform/serial/Resources.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Checks that JSON which is too deep, too large or too tall is refused with a message naming its
// source, and that input just inside the limits still loads. The limits are 256 levels of JSON
// nesting, 64 MB of JSON and 100 levels of objects. ReadLimits holds a world, a temporary assets
// folder and the error lines logged; some readers return their message directly, while for
// Resources::Load and Instantiate it is taken from the log. Repeat and NestedObjects build the
// large inputs when a case runs, and text in memory is held to the same limits as files.
struct Holder : Behaviour {
    SPOKES_COMPONENT(Holder)
public:
    std::vector<float> values;
    void Visit(FieldVisitor& v) override { v("values", values); }
};

// A list of lists, so a few levels of brackets are proper data for it and thousands are not.
struct Table : DataAsset {
    std::vector<std::vector<int>> rows;
    void Visit(FieldVisitor& v) override { v("rows", rows); }
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    // NestedObjects(1) passes 0 and gets an empty string. A negative n would turn into a huge size
    // here.
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Objects n1, n2, ... each the only child of the one before, `levels` of them.
std::string NestedObjects(int levels) {
    // For 3 levels this gives n1 holding n2 holding n3: the loop opens all but the last object,
    // and the same number of "]}" pairs closes them. Each object brings its own level and one for
    // its children list, so object k sits at JSON level 2k - 1, or 2k + 1 inside a scene's object
    // list.
    std::string out;
    for (int i = 1; i < levels; ++i)
        out += R"({"id": "n)" + std::to_string(i) + R"(", "children": [)";
    out += R"({"id": "n)" + std::to_string(levels) + R"("})";
    return out + Repeat("]}", levels - 1);
}

class ReadLimits : public ::testing::Test {
public:
    void SetUp() override {
        ComponentRegistry::Instance().Register<Holder>();
        tmp = fs::temp_directory_path() / ("spokes-limits-" + std::to_string(::getpid()));
        // Write does not create folders, so these two must exist before a case writes templates or
        // assets into them.
        fs::create_directories(tmp / "prefabs");
        fs::create_directories(tmp / "resources");
        // Makes the temporary folder the place where Resources and Instantiate look names up: the
        // template Deep is then prefabs/Deep.json.
        Application::SetAssetsDir(tmp.string());
        sink = Log::AddSink([this](LogLevel l, std::string_view, std::string_view t) {
            if (l == LogLevel::Error) errors.emplace_back(t);
        });
    }
    void TearDown() override {
        Log::RemoveSink(sink);
        // Drops assets loaded from the temporary folder, so a later case cannot be given one of
        // them by name.
        Resources::UnloadAll();
        fs::remove_all(tmp);
    }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (tmp / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Reads a scene file; returns the error ("" when it loaded). A refused file leaves nothing behind.
    std::string ReadScene(const std::string& path) {
        Scene* scene = world.scenes().CreateScene("case");
        std::vector<GameObject*> created;
        std::string error;
        bool ok = SceneFile::Read(path, *scene, created, error);
        if (ok)
            world.FinishConstruction(created);
        else
            world.DiscardConstruction(created);
        // The scene is unloaded after good and refused reads alike, so a case can call this
        // several times with the same scene name.
        world.scenes().UnloadScene(scene);
        return ok ? "" : error;
    }

    World world;
    fs::path tmp;
    int sink = 0;
    std::vector<std::string> errors;
};

// text and read are functions, so the big input is made only when its case runs, not when the
// tests are registered.
struct DeepCase {
    const char* name;
    const char* file;                                                      // written under the temp assets dir
    std::function<std::string()> text;                                     // generated here: no large fixtures in git
    std::function<std::string(ReadLimits&, const std::string& path)> read; // the error it gives
};

// GoogleTest finds this by its name and argument types and uses it to print the parameter, which
// it would otherwise show as raw bytes.
void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

class DeepInput : public ReadLimits, public ::testing::WithParamInterface<DeepCase> {};

TEST_P(DeepInput, IsRefusedNamingTheFile) {
    const DeepCase& c = GetParam();
    std::string path = Write(c.file, c.text());
    std::string error = c.read(*this, path);
    // The path must stand directly before the message. Only the first 300 characters are shown on
    // failure, in case an error quotes the huge input.
    EXPECT_NE(error.find(path + ": JSON nests deeper than 256 levels"), std::string::npos) << error.substr(0, 300);
}

std::string SceneError(ReadLimits& t, const std::string& path) { return t.ReadScene(path); }

// Each case goes far past the limit, so a reader that recursed first and checked later would risk
// running out of stack. The 10000 nested objects, for instance, make 20001 JSON levels. One case
// is given for each way in: scenes, component fields, settings, data assets and templates.
INSTANTIATE_TEST_SUITE_P(
    Table, DeepInput,
    ::testing::Values(DeepCase{"scene_children", "deep.json",
                               [] { return R"({"objects": [)" + NestedObjects(10000) + "]}"; }, SceneError},
                      DeepCase{"component_field", "field.json",
                               [] {
                                   return R"({"objects": [{"id": "a", "components": [{"type": "Holder", "values": )" +
                                          std::string(100000, '[') + std::string(100000, ']') + "}]}]}";
                               },
                               SceneError},
                      DeepCase{"settings", "settings.json",
                               [] { return Repeat(R"({"a": )", 50000) + "1" + std::string(50000, '}'); },
                               [](ReadLimits&, const std::string& path) {
                                   std::string error;
                                   // An accepted file gives an empty string, which then fails the
                                   // search for the message in the test.
                                   return Settings::Load("", path, error) ? std::string() : error;
                               }},
                      DeepCase{"data_asset", "resources/Deep.json",
                               [] { return R"({"rows": )" + std::string(30000, '[') + std::string(30000, ']') + "}"; },
                               [](ReadLimits& t, const std::string&) {
                                   // Load returns no message, so the last logged error stands in
                                   // for it. If the file loads, or fails without logging, the
                                   // string is empty and the test fails.
                                   return Resources::Load<Table>("Deep") || t.errors.empty() ? std::string()
                                                                                             : t.errors.back();
                               }},
                      DeepCase{"template", "prefabs/Deep.json", [] { return NestedObjects(5000); },
                               [](ReadLimits& t, const std::string&) {
                                   // Works like the data asset case: a template that instantiates,
                                   // or one refused without a logged error, gives an empty string.
                                   return Instantiate(PrefabRef{"Deep"}) || t.errors.empty() ? std::string()
                                                                                             : t.errors.back();
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadLimits, TextInMemoryHasTheSameLimits) {
    nlohmann::json doc;
    std::string error;
    // The limit is inclusive: 256 open brackets are accepted and one more is refused.
    EXPECT_TRUE(ParseJsonText(std::string(256, '[') + std::string(256, ']'), "remote configuration", doc, error))
        << error;
    EXPECT_FALSE(ParseJsonText(std::string(257, '[') + std::string(257, ']'), "remote configuration", doc, error));
    // Finding the text at position 0 means the message starts with the source name the caller
    // gave.
    EXPECT_EQ(error.rfind("remote configuration: JSON nests deeper than 256 levels", 0), 0u) << error;

    // Brackets inside strings, escaped quotes included, are text, not nesting.
    std::string inString = R"(["\"\\)" + std::string(1000, '[') + R"(\""])";
    ASSERT_TRUE(ParseJsonText(inString, "strings", doc, error)) << error;
    // The string holds a quote, a backslash, 1000 brackets and a closing quote: 1003 characters
    // once the escapes are resolved.
    EXPECT_EQ(doc[0].get<std::string>().size(), 1003u);

    // One byte past 64 * 1024 * 1024 gives the 67108865 in the message. Blank text is not valid
    // JSON either, so the size must be checked before parsing.
    std::string huge(kMaxJsonBytes + 1, ' ');
    EXPECT_FALSE(ParseJsonText(huge, "remote configuration", doc, error));
    EXPECT_NE(error.find("67108865 bytes of JSON, over the 64 MB limit"), std::string::npos) << error;

    Scene* scene = world.scenes().CreateScene("memory");
    std::vector<GameObject*> created;
    // 200 objects inside the object list reach JSON level 401, so the JSON limit stops this before
    // the object limit can.
    EXPECT_FALSE(
        SceneFile::ReadText(R"({"objects": [)" + NestedObjects(200) + "]}", "scene text", *scene, created, error));
    EXPECT_EQ(error.rfind("scene text: JSON nests deeper", 0), 0u) << error;
    world.DiscardConstruction(created);
}

TEST_F(ReadLimits, TextInMemoryReadsAsItsFileWould) {
    Scene* scene = world.scenes().CreateScene("memory");
    std::vector<GameObject*> created;
    std::string error;
    ASSERT_TRUE(SceneFile::ReadTemplateText(R"({"id": "root", "children": [{"id": "kid", "components":
        [{"type": "Holder", "values": [1, 2]}]}]})",
                                            "template text", *scene, created, error))
        << error;
    ASSERT_EQ(created.size(), 2u);
    // Parents come before their children in created, so index 0 is the root and index 1 the kid.
    EXPECT_EQ(created[1]->transform().parent(), &created[0]->transform());
    EXPECT_EQ(created[1]->GetComponent<Holder>()->values, (std::vector<float>{1, 2}));
    world.DiscardConstruction(created);
    // Emptied by hand so that the next discard is not given objects that have already been
    // discarded.
    created.clear();
    EXPECT_FALSE(
        SceneFile::ReadTemplateText(R"({"id": "root", "layer": "Lava"})", "template text", *scene, created, error));
    // The message gives the source name first and then the path of the object at fault.
    EXPECT_EQ(error.rfind("template text: /root: unknown layer", 0), 0u) << error;
    world.DiscardConstruction(created);

    Table table;
    ASSERT_TRUE(Resources::ReadText(R"({"rows": [[1, 2]]})", "asset text", table, error)) << error;
    EXPECT_EQ(table.rows, (std::vector<std::vector<int>>{{1, 2}}));
    EXPECT_FALSE(Resources::ReadText(R"({"rows": 3})", "asset text", table, error));
    EXPECT_EQ(error.rfind("asset text: ", 0), 0u) << error;

    nlohmann::json settings;
    ASSERT_TRUE(Settings::ParseText(R"({"a": {"b": 2}})", "settings text", settings, error)) << error;
    EXPECT_EQ(settings["a"]["b"], 2);
    // A list is valid JSON, so this refusal comes from the rule that settings must be an object.
    EXPECT_FALSE(Settings::ParseText("[1]", "settings text", settings, error));
    EXPECT_EQ(error, "settings text: settings must be a JSON object");
}

TEST_F(ReadLimits, OversizedFileIsRefusedBeforeItIsRead) {
    // Sparse: it takes no disk, but reading it whole would take 4 GB of memory.
    std::string path = (tmp / "huge.json").string();
    std::ofstream(path).put('{');
    // One byte past 4 GB, so the size also overflows 32 bits: kept in such a type it would wrap
    // round to 1 and pass the check.
    fs::resize_file(path, (4ull << 30) + 1);
    std::string error = ReadScene(path);
    EXPECT_EQ(error, path + ": the file is 4294967297 bytes, over the 64 MB limit for JSON");

    // A device has no size to check: reading stops just past the limit.
    nlohmann::json doc;
    // The device never ends, so the read has to count bytes as it goes and give up by itself.
    EXPECT_FALSE(ReadJsonFile("/dev/zero", doc, error));
    EXPECT_EQ(error, "/dev/zero: more than 64 MB, over the limit for JSON");
}

TEST_F(ReadLimits, ObjectTreesNestAtMostOneHundredDeep) {
    std::string fits = Write("fits.json", R"({"objects": [)" + NestedObjects(100) + "]}");
    EXPECT_EQ(ReadScene(fits), "");

    // 101 objects reach only JSON level 203, under the 256 allowed, so it is the object limit that
    // refuses this file.
    std::string tall = Write("tall.json", R"({"objects": [)" + NestedObjects(101) + "]}");
    std::string error = ReadScene(tall);
    EXPECT_EQ(error.rfind(tall + ": /n1/n2/n3/", 0), 0u) << error;
    // The path ends at n101, the first object past the limit, with all its ancestors listed before
    // it.
    EXPECT_NE(error.find("/n100/n101: objects nest deeper than 100 levels"), std::string::npos) << error;

    // Templates that each fit add up: a 60-deep template inside a 60-deep one is too tall.
    Write("prefabs/Sixty.json", NestedObjects(60));
    std::string outer = NestedObjects(60);
    // The 13 characters replaced are the innermost object, n60. The template's root takes its
    // place at level 60, so its own 60 levels end at 119.
    outer.replace(outer.find(R"({"id": "n60"})"), 13, R"({"id": "in", "prefab": "Sixty"})");
    Write("prefabs/Outer.json", outer);
    // The inner template loads by itself, so the refusal below comes from the two heights added
    // together.
    EXPECT_TRUE(Instantiate(PrefabRef{"Sixty"}));
    errors.clear();
    EXPECT_FALSE(Instantiate(PrefabRef{"Outer"}));
    ASSERT_FALSE(errors.empty());
    // The message names the inner file, because the limit is crossed while its objects are being
    // read.
    EXPECT_NE(errors.back().find("Sixty.json: "), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find("objects nest deeper than 100 levels"), std::string::npos) << errors.back();
}

TEST_F(ReadLimits, TooTallLiveTreesAreNeitherSavedNorCopied) {
    // Built at run time, where no file limits it: the writer's walks must not go down it.
    Scene* scene = world.scenes().CreateScene("live");
    GameObject* top = &GameObject::Create("top", scene);
    GameObject* at = top;
    // With top, the chain is 501 objects deep, each hung under the one made just before it.
    for (int i = 0; i < 500; ++i) {
        GameObject* next = &GameObject::Create("n", scene);
        next->transform().SetParent(&at->transform(), false);
        at = next;
    }
    std::string error;
    EXPECT_FALSE(SceneFile::Save(*scene, (tmp / "live.json").string(), error));
    // The scene's name stands where a file path would, since this scene was not read from a file.
    EXPECT_EQ(error, "live: /top: objects nest deeper than 100 levels to be written");
    // A refused save must not leave even a partial file at the target path.
    EXPECT_FALSE(fs::exists(tmp / "live.json"));

    errors.clear();
    // A refused copy returns null and logs exactly one error, naming the object the copy was asked
    // for.
    EXPECT_EQ(Instantiate(*top), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "cannot copy /top: objects nest deeper than 100 levels");
}

} // namespace
