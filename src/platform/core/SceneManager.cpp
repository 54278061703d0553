// SceneManager: the build list, loads (now or on a later frame), unloads and the active scene.
#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace engine {

// Loads and unloads scenes and tracks which one is active. Immediate and queued loads both end in
// DoLoad, which lets the source build objects that are still under construction and then has the
// world finish or discard them. Queued requests wait in pending_ until ProcessPending takes them
// as one batch. DoUnload destroys a scene's objects through the world and moves the Scene itself
// to closed_, so raw pointers to it stay valid. The scene for kept objects is held apart from
// scenes_, so UnloadAll does not reach it.
SceneManager::SceneManager(World& world) : world_(world) {}
SceneManager::~SceneManager() = default;

void SceneManager::SetSource(std::unique_ptr<SceneSource> source) { source_ = std::move(source); }
void SceneManager::SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }

// An index outside the list gives an empty string, which the index-based loads take to mean that
// there is no such scene.
std::string SceneManager::NameForIndex(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) return {};
    return buildList_[static_cast<size_t>(buildIndex)];
}

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) { return DoLoad(name, mode); }

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    std::string name = NameForIndex(buildIndex);
    if (name.empty()) {
        Log::Error("scene", "no scene at build index " + std::to_string(buildIndex));
        return nullptr;
    }
    return DoLoad(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    // Checked at request time so that the caller gets nullptr at once. DoLoad checks again,
    // because the source can be replaced before the request runs.
    if (!source_ || !source_->Has(name)) {
        Log::Error("scene", "cannot load scene '" + name + "': no such scene");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back({Pending::Op::Load, name, mode, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    std::string name = NameForIndex(buildIndex);
    if (name.empty()) {
        Log::Error("scene", "no scene at build index " + std::to_string(buildIndex));
        return nullptr;
    }
    return LoadSceneAsync(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    Scene* scene = GetSceneByName(name);
    if (!scene || scene->unloading_) return nullptr;
    // Marks the scene as already asked for: a second request returns nullptr instead of queueing
    // twice, and ProcessPending looks for this flag.
    scene->unloading_ = true;
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back({Pending::Op::Unload, name, LoadSceneMode::Additive, op});
    return op;
}

bool SceneManager::UnloadScene(Scene* scene) {
    if (!scene || !scene->loaded_ || scene == dontDestroy_.get()) return false;
    DoUnload(*scene);
    return true;
}

void SceneManager::ProcessPending() {
    if (pending_.empty()) return;
    std::vector<Pending> batch;
    batch.swap(pending_); // loads started by sceneLoaded handlers run next frame
    for (auto& p : batch) {
        if (p.op == Pending::Op::Load) {
            Scene* s = DoLoad(p.name, p.mode);
            p.operation->succeeded_ = s != nullptr;
        } else {
            for (auto& s : scenes_)
                if (s->name_ == p.name && s->unloading_) {
                    // DoUnload erases from scenes_, which invalidates this loop's iterator, so the
                    // loop has to end right after it. If an earlier request in the batch already
                    // removed the scene, nothing matches and the operation still completes.
                    DoUnload(*s);
                    break;
                }
        }
        // Set for a failed load too; succeeded() tells the two outcomes apart.
        p.operation->done_ = true;
    }
}

Scene* SceneManager::DoLoad(const std::string& name, LoadSceneMode mode) {
    if (!source_ || !source_->Has(name)) {
        Log::Error("scene", "cannot load scene '" + name + "': no such scene");
        return nullptr;
    }
    // Comes after the existence check, so an unknown name leaves the current scenes loaded. If
    // Build fails later, they are already gone.
    if (mode == LoadSceneMode::Single) UnloadAll();
    auto scene = std::make_unique<Scene>();
    scene->name_ = name;
    scene->handle_ = nextHandle_++;
    auto it = std::find(buildList_.begin(), buildList_.end(), name);
    // With a list of splash, loading, game, the name "loading" gives 1. A name listed twice gets
    // its first position.
    scene->buildIndex_ = it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
    Scene& s = *scene;
    scenes_.push_back(std::move(scene));
    std::vector<GameObject*> created;
    std::string error;
    Log::Info("scene", "loading '" + name + "'");
    if (!source_->Build(s, created, error)) {
        if (Application::QuitRequested())
            Log::Info("scene", "loading '" + name + "' stopped: the game is quitting");
        else
            Log::Error("scene", "scene '" + name + "' refused: " + error);
        // Must come before the scene is freed, because detaching a root object edits the scene's
        // roots_.
        world_.DiscardConstruction(created);
        scenes_.pop_back();
        return nullptr;
    }
    // The scene is marked loaded and made active before FinishConstruction, since the Awake and
    // OnEnable hooks run there and objects they create without naming a scene go to the active
    // one.
    s.loaded_ = true;
    if (!active_ || mode == LoadSceneMode::Single) active_ = &s;
    world_.FinishConstruction(created);
    AnnounceLoaded(s, mode);
    return &s;
}

void SceneManager::AnnounceLoaded(Scene& scene, LoadSceneMode mode) {
    ++loadedTotal_;
    // Iterates over a copy so that a handler may add or remove listeners. One removed during the
    // loop is still called this time.
    auto fns = loadedFns_;
    for (auto& [id, fn] : fns)
        fn(scene, mode);
}

void SceneManager::DoUnload(Scene& scene) {
    if (!scene.loaded_) return;
    // Systems are told while the scene's objects still exist, so they can let go of them.
    world_.NotifySceneUnloading(scene);
    // A copy is needed because DestroyNow detaches each root, which erases it from scene.roots_.
    auto roots = scene.roots_;
    for (GameObject* root : roots)
        world_.DestroyNow(*root);
    scene.roots_.clear();
    scene.loaded_ = false;
    scene.unloading_ = false;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == &scene; });
    if (it != scenes_.end()) {
        // Only the owning pointer moves, so the scene reference used below and by the listeners
        // keeps its address.
        closed_.push_back(std::move(*it));
        scenes_.erase(it);
    }
    // Falls back to the earliest loaded scene that remains, or to none.
    if (active_ == &scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
    auto fns = unloadedFns_;
    for (auto& [id, fn] : fns)
        fn(scene);
}

void SceneManager::UnloadAll() {
    // Goes from the newest scene to the oldest. The loop ends because DoUnload removes each loaded
    // scene, so it relies on the entries being loaded, which is not yet so for a scene that Build
    // is still filling.
    while (!scenes_.empty())
        DoUnload(*scenes_.back());
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->loaded_) return false;
    active_ = scene;
    return true;
}

int SceneManager::sceneCount() const { return static_cast<int>(scenes_.size()); }
Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= sceneCount()) return nullptr;
    return scenes_[static_cast<size_t>(index)].get();
}
Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

// The scene counts as loaded at once, without a source or an announcement, and becomes active only
// if no other scene is.
Scene* SceneManager::CreateScene(const std::string& name) {
    auto scene = std::make_unique<Scene>();
    scene->name_ = name;
    scene->handle_ = nextHandle_++;
    scene->loaded_ = true;
    scenes_.push_back(std::move(scene));
    if (!active_) active_ = scenes_.back().get();
    return scenes_.back().get();
}

// Made on first use and kept out of scenes_, so it is neither counted nor found by name.
Scene* SceneManager::dontDestroyScene() {
    if (!dontDestroy_) {
        dontDestroy_ = std::make_unique<Scene>();
        dontDestroy_->name_ = "DontDestroyOnLoad";
        dontDestroy_->handle_ = nextHandle_++;
        dontDestroy_->loaded_ = true;
    }
    return dontDestroy_.get();
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    // The whole hierarchy moves, since World::MoveToScene ignores an object that has a parent.
    GameObject& root = object.transform().root()->gameObject();
    world_.MoveToScene(root, dontDestroyScene());
}

int SceneManager::AddSceneLoaded(LoadedFn fn) {
    // Both listener lists draw ids from one counter, so an id is unique across them.
    loadedFns_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}
void SceneManager::RemoveSceneLoaded(int id) {
    std::erase_if(loadedFns_, [&](auto& p) { return p.first == id; });
}
int SceneManager::AddSceneUnloaded(UnloadedFn fn) {
    unloadedFns_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}
void SceneManager::RemoveSceneUnloaded(int id) {
    std::erase_if(unloadedFns_, [&](auto& p) { return p.first == id; });
}

} // namespace engine
