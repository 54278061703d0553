// Runs a sound scene on 1/60 s frames, as fast as they go, with every sound recorded to a WAV on that clock.
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "sound/SoundComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/ui/UiComponents.h"

using namespace engine;

// usage: sound_scene_driver ASSETS_DIR SCENE_FILE OUT.wav SECONDS
// Log lines go to stdout as "tag: text"; the run ends after SECONDS or when the scene quits.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s ASSETS_DIR SCENE_FILE OUT.wav SECONDS\n", argv[0]);
        return 2;
    }
    const std::string assets = argv[1], scenePath = argv[2], wav = argv[3];
    const double seconds = std::stod(argv[4]);
    std::string error;
    if (!AudioSystem::CaptureToWav(wav, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    const auto dataDir = std::filesystem::temp_directory_path() / ("spokes_sound_driver_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir);
    Prefs::Open((dataDir / "prefs.sqlite").string());
    Application::SetAssetsDir(assets);
    Application::SetHeadless(true);
    Log::SetStderr(false);
    Log::AddSink([](LogLevel, std::string_view tag, std::string_view text) {
        std::printf("%.*s: %.*s\n", static_cast<int>(tag.size()), tag.data(), static_cast<int>(text.size()),
                    text.data());
        std::fflush(stdout);
    });
    auto& registry = ComponentRegistry::Instance();
    RegisterSerialComponents(registry);
    RegisterAudioComponents(registry);
    RegisterUiComponents(registry);
    RegisterSoundComponents(registry);
    int code = 0;
    {
        World world;
        if (!SceneFile::Load(scenePath, LoadSceneMode::Additive)) code = 5;
        // The file's second N is the world's: the audition's logged times are moments in the file.
        world.GetSystem<AudioSystem>().OpenOutput();
        if (world.GetSystem<AudioSystem>().nullDevice()) code = 4;
        while (code == 0 && !Application::QuitRequested() && world.time().unscaledTime + 1e-9 < seconds)
            world.Frame(1.0 / 60);
    } // the device closes with the world, which finishes the WAV header
    Prefs::Close();
    std::filesystem::remove_all(dataDir);
    return code;
}
