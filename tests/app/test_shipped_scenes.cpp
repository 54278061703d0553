// Every scene and template the game ships loads with the full component registry.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Game.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/SceneFile.h"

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

} // namespace
