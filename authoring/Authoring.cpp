// Authoring: engine set-up shared by the tool's commands and tests.
#include "Authoring.h"

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "bot/BotComponents.h"
#include "platform/core/Application.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/JsonFile.h"
#include "platform/serial/SceneFile.h"
#include "rider/RiderComponents.h"

#include <cstdio>
#include <filesystem>

namespace author {

// The assets folder is set before layers.json is read, so it stays changed even when this returns
// false; no component is registered in that case.
bool SetUpEngine(const std::string& assetsDir, std::string& error) {
    engine::Application::SetAssetsDir(assetsDir);
    nlohmann::json layers;
    if (!engine::ReadJsonFile(assetsDir + "/layers.json", layers, error)) return false;
    if (!layers.contains("layers") || !layers["layers"].is_array())
        return error = assetsDir + "/layers.json: expected a \"layers\" list", false;
    std::vector<std::string> names;
    // An entry that is not a string becomes an empty name instead of being dropped, so later names
    // keep their index: ["A", null, "B"] leaves B at 2.
    for (auto& n : layers["layers"])
        names.push_back(n.is_string() ? n.get<std::string>() : "");
    engine::Layers::SetNames(names);
    spokes::RegisterAllComponents();
    auto& registry = engine::ComponentRegistry::Instance();
    // One type stands for its whole group, so a group that is registered already, for instance by
    // an earlier call, is not registered again.
    if (!registry.Has("BicycleController")) RegisterRiderComponents(registry);
    if (!registry.Has("RidingBot")) RegisterBotComponents(registry);
    return true;
}

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
    std::error_code ec; // a folder that cannot be made shows as the file that cannot be written
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return error = "cannot write " + path, false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the expression so that the file is closed even after a short write;
    // its result counts too, since buffered bytes may fail only when they are flushed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

bool TemplateText(engine::Scene& scene, std::string& text, std::string& error) {
    engine::Json doc;
    if (!engine::SceneFile::Write(scene, doc, error)) return false;
    if (!doc.contains("objects") || doc["objects"].size() != 1) return error = "a template must have one root", false;
    text = engine::SceneFile::Dump(doc["objects"][0]);
    return true;
}

} // namespace author
