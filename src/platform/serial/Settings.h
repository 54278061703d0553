// Settings: assets/settings.json overridden by --settings FILE, read by dotted paths.
#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Settings {
public:
    // Loads the defaults, then merges the override file over them (objects merge, values replace).
    static bool Load(const std::string& defaultsPath, const std::string& overridePath, std::string& error);
    // A settings text held in memory (a JSON object), read with the same limits as the files.
    static bool ParseText(std::string_view text, const std::string& label, nlohmann::json& out, std::string& error);
    static void SetJson(nlohmann::json doc);
    static const nlohmann::json& Json();

    // "network.reachability" style paths; the fallback when absent or of another type.
    static std::string GetString(const std::string& path, const std::string& fallback = "");
    static bool GetBool(const std::string& path, bool fallback = false);
    // A finite number in [min, max]. Anything else that is present (another type, NaN, infinite,
    // out of range) gives the fallback and one warning per key naming the key and the value.
    static double GetNumber(const std::string& path, double fallback, double min, double max);
    static bool Has(const std::string& path);
    static const nlohmann::json* Find(const std::string& path);
};

} // namespace engine
