// LevelController: which level scene is current, loading it beside the gameplay scene, and the level counters.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "flow/BossLevel.h"
#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

class LevelController : public engine::Behaviour {
    SPOKES_COMPONENT(LevelController)
public:
    std::string gameplaySceneName = "GameplayUI";
    std::vector<std::string> levelSceneNames;
    std::vector<BossLevel> bossLevels;
    std::vector<std::string> bonusLevelSceneNames;
    // The additive load in progress; cleared one frame after it completes.
    std::shared_ptr<engine::AsyncOperation> asyncLoad;
    // Targets of SetPlayerPosition.
    engine::Ref<engine::Text> positionText1, positionText2;

    // The persistent counters modulo their list's length, so every list loops.
    int CurrentLevel() const;
    int CurrentBossLevel() const;
    int CurrentBonusLevel() const;

    // Refuses a file whose level lists are empty: an empty list has no current level.
    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Hub handlers.
    void Retry();
    void Next();
    void LevelComplete(bool canShowCompleteScreen);
    bool CheckIfNextLevelIsBoss();
    void UnloadBossPrompt();
    void LoadBossLevel();
    void LoadBonusLevel();
    // Scene-loaded notice: the scene just loaded becomes the active one.
    void SetScene(engine::Scene& scene, engine::LoadSceneMode mode);

    void UnloadAllScenesExcept(const std::string& sceneName);
    // Writes the text into both position labels (those that exist).
    void SetPlayerPosition(const std::string& position);

    // Load routines, each over several frames.
    engine::Routine LoadScene(std::string sceneName, bool canSetActive = true);
    engine::Routine LoadBossScene(std::string sceneName, bool isPrompt);
    engine::Routine LoadBonusScene(std::string sceneName);

private:
    std::string LevelScene(int index) const;
    std::string BossScene() const;
    std::string BonusScene() const;
    std::string CompletedLevelScene() const;
    void LoadCurrentLevelInstead(const std::string& failedScene);
    // One level scene at a time. A level load asked for while another is under way is refused (logged);
    // otherwise every loaded scene but the gameplay scene starts unloading ahead of it.
    bool LevelLoadUnderWay(const std::string& request) const;
    void UnloadOtherScenes(const std::string& sceneName);

    int sceneLoadedListener_ = 0;
    int sceneUnloadedListener_ = 0;
};
