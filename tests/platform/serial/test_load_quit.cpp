// A quit asked for while a scene file is read stops the load before the next object.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Counts the objects read; the one marked asks to quit as a signal handler would, mid-read.
struct ReadProbe : Behaviour {
    SPOKES_COMPONENT(ReadProbe)
public:
    static inline int reads = 0;
    bool quitHere = false;
    void Visit(FieldVisitor& v) override {
        v("quitHere", quitHere);
        if (!v.reading()) return;
        ++reads;
        if (quitHere) Application::QuitFromSignal(SIGTERM);
    }
};

TEST(LoadQuit, QuitDuringAReadStopsBeforeTheNextObjectAndLeavesNothing) {
    ComponentRegistry::Instance().Register<ReadProbe>();
    const fs::path dir = fs::temp_directory_path() / ("spokes-load-quit-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "Crowd.json") << R"({"objects": [
        {"id": "a", "components": [{"type": "ReadProbe"}]},
        {"id": "b", "components": [{"type": "ReadProbe", "quitHere": true}], "children": [
            {"id": "c", "components": [{"type": "ReadProbe"}]}]},
        {"id": "d", "components": [{"type": "ReadProbe"}]}]})";
    World world;
    world.scenes().SetSource(std::make_unique<FileSceneSource>(dir.string()));
    std::vector<std::string> errors;
    int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });

    ReadProbe::reads = 0;
    EXPECT_EQ(world.scenes().LoadScene("Crowd"), nullptr);
    EXPECT_EQ(ReadProbe::reads, 2); // a and b; b's child is not begun
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(Application::QuitReason(), "signal");
    EXPECT_EQ(Application::QuitSignal(), SIGTERM);
    EXPECT_EQ(world.FindObjectOfType<ReadProbe>(true), nullptr);
    EXPECT_EQ(world.scenes().sceneCount(), 0);
    EXPECT_TRUE(errors.empty()) << errors.front(); // quitting is not a broken file
    Application::ResetQuit();
    Log::RemoveSink(sink);
    fs::remove_all(dir);
}

} // namespace
