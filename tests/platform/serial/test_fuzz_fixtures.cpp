// Inputs the fuzz targets found breaking a reader, kept under tests/data/fuzz and fed through the readers.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/Settings.h"

using namespace engine;

namespace {

enum class Reader { Settings, Scene };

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
    World world;
    Scene* scene = world.scenes().CreateScene("fixture");
    std::vector<GameObject*> created;
    const bool ok = SceneFile::Read(path, *scene, created, error);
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
        Fixture{"scene_number_overflow", Reader::Scene, "settings_file/number_overflow.json", "number overflow"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
