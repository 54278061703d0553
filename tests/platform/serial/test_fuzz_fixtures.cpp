// Inputs the fuzz targets found breaking a reader, kept under tests/data/fuzz and fed through the readers.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/serial/Resources.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/Settings.h"

using namespace engine;

namespace {

enum class Reader { Settings, Scene, Template, Asset };

struct Fixture {
    const char* name;
    Reader reader;
    const char* file;     // under tests/data/fuzz
    const char* expected; // a piece of the refusal
};

// The refusal the reader gives, or "" when it accepts the file.
std::string Feed(Reader reader, const std::string& path) {
    std::string error;
    if (reader == Reader::Settings) return Settings::Load("", path, error) ? "" : error;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (reader == Reader::Asset) {
        DataAsset asset;
        return Resources::ReadText(text.str(), path, asset, error) ? "" : error;
    }
    World world;
    Scene* scene = world.scenes().CreateScene("fixture");
    std::vector<GameObject*> created;
    const bool ok = reader == Reader::Scene ? SceneFile::Read(path, *scene, created, error)
                                            : SceneFile::ReadTemplateText(text.str(), path, *scene, created, error);
    world.DiscardConstruction(created);
    return ok ? "" : error;
}

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.file; }

class FuzzFixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(FuzzFixtures, AreRefusedWithAReason) {
    const std::string path = std::string(SPOKES_SOURCE_DIR) + "/tests/data/fuzz/" + GetParam().file;
    const std::string error = Feed(GetParam().reader, path);
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Found, FuzzFixtures,
    ::testing::Values(
        // A number past a double's range threw out of the JSON reader and ended the game.
        Fixture{"settings_number_overflow", Reader::Settings, "settings_file/number_overflow.json", "number overflow"},
        Fixture{"scene_number_overflow", Reader::Scene, "settings_file/number_overflow.json", "number overflow"},
        // Nesting deep enough to run the parser, a document copy or the object reader off the stack.
        Fixture{"scene_deep_children", Reader::Scene, "scene_file/deep_children.json", "nests deeper"},
        Fixture{"scene_deep_field", Reader::Scene, "scene_file/deep_field.json", "nests deeper"},
        Fixture{"template_deep_field", Reader::Template, "template_file/deep_field.json", "nests deeper"},
        Fixture{"settings_deep_array", Reader::Settings, "settings_file/deep_array.json", "nests deeper"},
        Fixture{"asset_deep_array", Reader::Asset, "data_asset/deep_array.json", "nests deeper"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
