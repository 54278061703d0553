// Shared fixture of the sound tests: a fresh store, the game's assets, a world, captured log lines, simulated haptics.
#pragma once
#include "../support/TestDir.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "flow/GlobalPrefs.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/serial/Resources.h"
#include "platform/services/Haptics.h"
#include "sound/SoundsController.h"

// Gives a test its own preferences database in a fresh directory, a world with a scene in it, and
// process-wide engine state (assets path, resource cache, listener volume, haptics backend) set to
// known values. SetUp runs after the members are built, and TearDown detaches the log sink and
// closes the database before they are destroyed. Tests move time with Run or world.Frame, then
// read the outcome through Voices, Vibrations and Logged.
class SoundTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        dataDir = testsupport::FreshTestDir("spokes_sound_");
        ASSERT_TRUE(engine::Prefs::Open((dataDir / "prefs.sqlite").string()));
        world.scenes().CreateScene("GameplayUI");
        engine::Application::SetAssetsDir(std::string(SPOKES_SOURCE_DIR) + "/assets");
        engine::Resources::UnloadAll();
        engine::AudioListener::SetVolume(1);
        SoundsController::SetSoundEffects(true);
        engine::Haptics::SetBackend(nullptr);
        engine::Haptics::Simulated()->SetLogging(false);
        // The sink holds a pointer to this fixture, so TearDown has to remove it before logLines
        // is destroyed. Error lines gain a prefix, as in "error audio: text", and Logged compares
        // whole lines, prefix included.
        sink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view tag, std::string_view text) {
            logLines.push_back(std::string(level == engine::LogLevel::Error ? "error " : "") + std::string(tag) + ": " +
                               std::string(text));
        });
    }
    void TearDown() override {
        engine::Log::RemoveSink(sink);
        engine::Haptics::SetBackend(nullptr);
        engine::Resources::UnloadAll();
        // The database file lies in dataDir, so it is closed before the directory is deleted.
        engine::Prefs::Close();
        std::filesystem::remove_all(dataDir);
    }

    SoundsController& NewController(const std::string& name = "SoundsController") {
        return engine::GameObject::Create(name).AddComponent<SoundsController>();
    }
    void Run(double seconds, double dt = kFrame) {
        // The tolerance keeps rounding in the summed t from adding a frame: Run(1) gives 60 frames
        // of 1/60 s even if the sum ends just short of 1.
        for (double t = 0; t < seconds - 1e-9; t += dt)
            world.Frame(dt);
    }
    // Voices sounding now, by clip name ("" counts them all).
    size_t Voices(const std::string& clip = "") {
        size_t n = 0;
        for (const auto& v : world.GetSystem<engine::AudioSystem>().Voices())
            n += clip.empty() || v.clip == clip;
        return n;
    }
    size_t Vibrations() { return engine::Haptics::Simulated()->events().size(); }
    bool Logged(const std::string& line) const {
        for (const auto& l : logLines)
            if (l == line) return true;
        return false;
    }

    std::filesystem::path dataDir;
    engine::World world;
    std::vector<std::string> logLines;
    int sink = 0;
};
