// Settings: assets/settings.json overridden by --settings FILE, read by dotted paths.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Settings {
public:
    // Loads the defaults, then merges the override file over them (objects merge, values replace).
    static bool Load(const std::string& defaultsPath, const std::string& overridePath, std::string& error);
    static void SetJson(nlohmann::json doc);
    static const nlohmann::json& Json();

    // "network.reachability" style paths; the fallback when absent or of another type.
    static std::string GetString(const std::string& path, const std::string& fallback = "");
    static double GetNumber(const std::string& path, double fallback = 0);
    static bool GetBool(const std::string& path, bool fallback = false);
    static bool Has(const std::string& path);
    static const nlohmann::json* Find(const std::string& path);
};

} // namespace engine
