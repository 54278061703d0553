// SceneFile: scene and template files to objects and back, with errors naming file, object and field.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

class SceneFile {
public:
    // Builds the file's objects into scene (still under construction, as SceneSource::Build).
    static bool Read(const std::string& path, Scene& scene, std::vector<GameObject*>& created, std::string& error);
    static bool ReadJson(const Json& doc, const std::string& fileLabel, Scene& scene, std::vector<GameObject*>& created,
                         std::string& error);
    // Scene text held in memory, read as Read reads a file (label names it in errors).
    static bool ReadText(std::string_view text, const std::string& label, Scene& scene,
                         std::vector<GameObject*>& created, std::string& error);
    // Template text held in memory, built into scene as a copy of that template would be.
    static bool ReadTemplateText(std::string_view text, const std::string& label, Scene& scene,
                                 std::vector<GameObject*>& created, std::string& error);
    // Reads a file into the world and runs the lifecycle; nullptr with the error logged.
    static Scene* Load(const std::string& path, LoadSceneMode mode = LoadSceneMode::Single);

    static bool Write(const Scene& scene, Json& out, std::string& error);
    static bool Save(const Scene& scene, const std::string& path, std::string& error);
    // The one text form files are written in (two-space indent, trailing newline).
    static std::string Dump(const Json& doc);
};

// Scenes by name from <assets>/scenes/<name>.json.
class FileSceneSource : public SceneSource {
public:
    explicit FileSceneSource(std::string assetsDir);
    bool Has(const std::string& name) const override;
    bool Build(Scene& scene, std::vector<GameObject*>& created, std::string& error) override;
    std::string PathFor(const std::string& name) const;

private:
    std::string assetsDir_;
};

// Templates from <assets>/prefabs/<name>.json (assets = Application::AssetsDir()).
// The copy is awake and enabled when these return; nullptr with the error logged.
GameObject* Instantiate(const PrefabRef& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const PrefabRef& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// A copy of a live object tree; references outside the tree keep pointing at the same targets.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// True when the template file exists and parses (cached after the first read).
bool PrefabExists(const std::string& name);
// Forgets every template read so far; the next use reads its file again.
void UnloadPrefabs();

} // namespace engine
