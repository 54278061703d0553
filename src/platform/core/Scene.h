// Scene: a loaded set of root objects; SceneManager loads, unloads and activates scenes.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
public:
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; } // -1 when not in the build list
    bool isLoaded() const { return loaded_; }
    int handle() const { return handle_; }
    const std::vector<GameObject*>& rootObjects() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class SceneManager;
    friend class World;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    int buildIndex_ = -1;
    int handle_ = 0;
    bool loaded_ = false;
    bool unloading_ = false;
    std::vector<GameObject*> roots_;
};

// Progress of an asynchronous load or unload; done on a later frame than it was asked for.
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : progress_; }
    // Set by the loader: false when the scene could not be built (the error was logged).
    bool succeeded() const { return succeeded_; }

private:
    friend class SceneManager;
    bool done_ = false;
    bool succeeded_ = true;
    float progress_ = 0;
};

// Builds a named scene's objects into a scene; the scene-file reader is the real one.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool Has(const std::string& name) const = 0;
    // Creates the objects (still under construction); false with a message on failure.
    virtual bool Build(Scene& scene, std::vector<GameObject*>& created, std::string& error) = 0;
};

class SceneManager {
public:
    explicit SceneManager(class World& world);
    ~SceneManager();

    void SetSource(std::unique_ptr<SceneSource> source);
    SceneSource* source() const { return source_.get(); }
    // Index 0 splash, 1 loading, 2 game; level scenes are found by name.
    void SetBuildList(std::vector<std::string> names);
    const std::vector<std::string>& buildList() const { return buildList_; }

    // Loads now, within this call. Returns the scene, or nullptr (logged) on failure.
    Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at the start of a later frame; nullptr when no such scene exists.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Unloading a scene that is not loaded is ignored (nullptr).
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    bool UnloadScene(Scene* scene);

    Scene* GetActiveScene() const { return active_; }
    bool SetActiveScene(Scene* scene);
    int sceneCount() const;
    Scene* GetSceneAt(int index) const;
    Scene* GetSceneByName(const std::string& name) const;
    // An empty scene made at run time (tests, tools).
    Scene* CreateScene(const std::string& name);
    // For scenes filled from outside the source (a scene file run directly): count and announce it.
    void AnnounceLoaded(Scene& scene, LoadSceneMode mode);

    // Objects kept across loads live in this scene, which is never unloaded.
    void DontDestroyOnLoad(GameObject& object);
    Scene* dontDestroyScene();

    using LoadedFn = std::function<void(Scene&, LoadSceneMode)>;
    int AddSceneLoaded(LoadedFn fn);
    void RemoveSceneLoaded(int id);
    using UnloadedFn = std::function<void(Scene&)>;
    int AddSceneUnloaded(UnloadedFn fn);
    void RemoveSceneUnloaded(int id);

    int scenesLoadedTotal() const { return loadedTotal_; }

    // Called by the world at the start of each frame.
    void ProcessPending();
    void UnloadAll();

private:
    struct Pending {
        enum class Op { Load, Unload } op;
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> operation;
    };
    Scene* DoLoad(const std::string& name, LoadSceneMode mode);
    void DoUnload(Scene& scene);
    std::string NameForIndex(int buildIndex) const;

    World& world_;
    std::unique_ptr<SceneSource> source_;
    std::vector<std::string> buildList_;
    std::vector<std::unique_ptr<Scene>> scenes_; // loaded ones, in load order
    std::vector<std::unique_ptr<Scene>> closed_; // unloaded, kept so old pointers stay valid
    std::unique_ptr<Scene> dontDestroy_;
    Scene* active_ = nullptr;
    std::vector<Pending> pending_;
    std::vector<std::pair<int, LoadedFn>> loadedFns_;
    std::vector<std::pair<int, UnloadedFn>> unloadedFns_;
    int nextListener_ = 1;
    int nextHandle_ = 1;
    int loadedTotal_ = 0;
};

} // namespace engine
