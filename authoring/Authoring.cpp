// Authoring: engine set-up shared by the tool's commands and tests.
#include "Authoring.h"

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "bot/BotComponents.h"
#include "platform/core/Application.h"
#include "platform/core/Layers.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/JsonFile.h"
#include "rider/RiderComponents.h"

namespace author {

bool SetUpEngine(const std::string& assetsDir, std::string& error) {
    engine::Application::SetAssetsDir(assetsDir);
    nlohmann::json layers;
    if (!engine::ReadJsonFile(assetsDir + "/layers.json", layers, error)) return false;
    if (!layers.contains("layers") || !layers["layers"].is_array())
        return error = assetsDir + "/layers.json: expected a \"layers\" list", false;
    std::vector<std::string> names;
    for (auto& n : layers["layers"])
        names.push_back(n.is_string() ? n.get<std::string>() : "");
    engine::Layers::SetNames(names);
    spokes::RegisterAllComponents();
    auto& registry = engine::ComponentRegistry::Instance();
    if (!registry.Has("BicycleController")) RegisterRiderComponents(registry);
    if (!registry.Has("RidingBot")) RegisterBotComponents(registry);
    return true;
}

} // namespace author
