// Every scene and template the game ships loads with the full component registry; the game scene holds the
// services gameplay calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/TestDir.h"

#include "analytics/AnalyticsManager.h"
#include "app/Game.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/serial/SceneFile.h"
#include "sound/HapticsController.h"
#include "sound/SoundsController.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

TEST(ShippedScenes, EveryAssetSceneAndTemplateLoads) {
    spokes::RegisterAllComponents();
    const std::string assets = std::string(SPOKES_SOURCE_DIR) + "/assets";
    Application::SetAssetsDir(assets);
    ASSERT_TRUE(spokes::LoadLayerNames(assets));
    int scenes = 0;
    for (auto& entry : fs::directory_iterator(assets + "/scenes")) {
        if (entry.path().extension() != ".json") continue;
        World world;
        Scene* scene = world.scenes().CreateScene(entry.path().stem().string());
        std::vector<GameObject*> created;
        std::string error;
        EXPECT_TRUE(SceneFile::Read(entry.path().string(), *scene, created, error)) << error;
        world.DiscardConstruction(created);
        ++scenes;
    }
    EXPECT_GT(scenes, 0);
    if (fs::is_directory(assets + "/prefabs"))
        for (auto& entry : fs::directory_iterator(assets + "/prefabs")) {
            if (entry.path().extension() != ".json") continue;
            EXPECT_TRUE(PrefabExists(entry.path().stem().string())) << entry.path();
        }
}

// The sound and haptics services are reached through static entry points, so nothing fails to link or load
// without them: the game simply goes silent and still. The shipped game scene must hold them (the analytics
// facade reaches it from the splash).
TEST(ShippedScenes, TheGameSceneHoldsEveryServiceGameplayCalls) {
    spokes::RegisterAllComponents();
    const std::string assets = std::string(SPOKES_SOURCE_DIR) + "/assets";
    Application::SetAssetsDir(assets);
    ASSERT_TRUE(spokes::LoadLayerNames(assets));
    const fs::path dir = testsupport::FreshTestDir("spokes_shipped_");
    ASSERT_TRUE(Prefs::Open((dir / "prefs.sqlite").string()));
    {
        // Edited by hand, the file stays in the one text form scene files are saved in.
        World world;
        Scene* scene = world.scenes().CreateScene("GameplayUI");
        std::vector<GameObject*> created;
        std::string error;
        ASSERT_TRUE(SceneFile::Read(assets + "/scenes/GameplayUI.json", *scene, created, error)) << error;
        Json doc;
        EXPECT_TRUE(SceneFile::Write(*scene, doc, error)) << error;
        world.DiscardConstruction(created);
        std::ifstream in(assets + "/scenes/GameplayUI.json");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(SceneFile::Dump(doc), text.str());
    }
    {
        World world;
        world.scenes().SetSource(std::make_unique<FileSceneSource>(assets));
        // The analytics facade comes from the splash and outlives it, as in a run.
        ASSERT_TRUE(world.scenes().LoadScene("Splash"));
        Scene* game = world.scenes().LoadScene("GameplayUI");
        ASSERT_TRUE(game);
        world.Frame(1.0 / 60);

        struct Service {
            const char* name;
            Component* found;
        };
        for (const Service& s : {Service{"SoundsController", SoundsController::_soundController()},
                                 Service{"HapticsController", HapticsController::_hapticController()},
                                 Service{"AnalyticsManager", world.FindObjectOfType<AnalyticsManager>()}})
            ASSERT_TRUE(s.found) << s.name << " is missing from the game scene";
        // Every sound the code asks for by name has a clip, and the music is playing.
        const SoundsData* table = SoundsController::_soundController()->soundsData();
        ASSERT_TRUE(table);
        for (SoundType t : {SoundType::BikeHit, SoundType::BikeLand, SoundType::NpcHit1, SoundType::NpcHit2,
                            SoundType::NpcHit3, SoundType::BG_Music, SoundType::LevelComplete, SoundType::LevelFail})
            EXPECT_TRUE(table->Clip(t)) << SoundTypeName(t);
        AudioSource* music = SoundsController::_soundController()->musicSource();
        ASSERT_TRUE(music) << "no music started";
        EXPECT_TRUE(music->isPlaying());
        EXPECT_EQ(music->clip, table->Clip(SoundType::BG_Music));
    }
    Prefs::Close();
    fs::remove_all(dir);
}

} // namespace
