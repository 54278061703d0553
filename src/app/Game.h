// Game: sets up the engine from the command line and runs the desktop or headless loop.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/RunRecorder.h"
#include "platform/core/DataDir.h"

namespace engine {
class World;
class SceneSource;
} // namespace engine
namespace replay {
class Recorder;
class Player;
} // namespace replay

namespace spokes {

class Game {
public:
    explicit Game(Options options);
    ~Game();
    // Exit code: 0 after a normal stop, 1 when set-up failed, 3 for a replay that cannot be played, 4 for
    // a replay that did not reach the recorded end.
    int Run();
    // The replay this run is writing ("" when none).
    std::string replayPath() const;
    // Called after every frame with the frames run so far: tests and benchmarks look at steady frames.
    void SetFrameObserver(std::function<void(uint64_t frames)> observer) { frameObserver_ = std::move(observer); }

private:
    bool Setup(std::string& error);
    bool LockDataDir(const std::string& dir, std::string& error);
    bool LoadFirstScene(std::string& error);
    bool OpenDisplay(std::string& error);
    bool LoadInputScript(std::string& error);
    std::unique_ptr<engine::SceneSource> MakeSceneSource(const std::string& assets);
    bool LoadLevelWithGameScene(std::string& error);
    bool LoadSceneFileAlone(std::string& error);
    void QuitOnEscape();
    void StartAutoplay();
    void TakeScreenshotIfDue(bool atExit);
    void RunHeadless();
    void RunDesktop();
    void RunReplay();
    // deltaNs: the real time measured for the frame; -1 for the headless step.
    void Frame(double realDelta, int64_t deltaNs = -1);
    bool ShouldStop();
    nlohmann::json Report() const;
    void WriteReport();
    bool LoadReplay(std::string& error);
    bool StartRecording(std::string& error);
    void CloseStores();
    int FinishReplay();

    engine::DataDirLock dataLock_; // first, so it is let go last
    Options options_;
    std::unique_ptr<engine::World> world_;
    RunRecorder recorder_;
    std::string exitReason_ = "quit";
    uint64_t frames_ = 0;
    double realSeconds_ = 0;
    bool screenshotTaken_ = false;
    std::function<void(uint64_t)> frameObserver_;
    std::string levelScene_; // set when --scene names a level: it runs inside the game scene
    std::string dataDir_;
    std::unique_ptr<replay::Recorder> recording_;
    std::unique_ptr<replay::Player> replaying_;
    int refusal_ = 0; // the exit code of a replay refused during set-up
    bool replayClosed_ = false;
    static constexpr size_t kGameSceneIndex = 2; // splash 0, loading 1, game 2
};

// Every component type the scene files may name.
void RegisterAllComponents();
// The layer table of <assets>/layers.json; false when the file is missing or broken.
bool LoadLayerNames(const std::string& assetsDir);

} // namespace spokes
