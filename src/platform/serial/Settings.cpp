// Settings: defaults merged with an override file, looked up by dotted paths.
#include "platform/serial/Settings.h"

#include "platform/serial/JsonFile.h"

namespace engine {

namespace {
nlohmann::json& Doc() {
    static nlohmann::json doc = nlohmann::json::object();
    return doc;
}

bool ReadSettingsFile(const std::string& path, nlohmann::json& out, std::string& error) {
    if (!ReadJsonFile(path, out, error, "cannot read the settings file")) return false;
    if (!out.is_object()) {
        error = path + ": settings must be a JSON object";
        return false;
    }
    return true;
}
} // namespace

bool Settings::Load(const std::string& defaultsPath, const std::string& overridePath, std::string& error) {
    nlohmann::json base = nlohmann::json::object();
    if (!defaultsPath.empty() && !ReadSettingsFile(defaultsPath, base, error)) return false;
    if (!overridePath.empty()) {
        nlohmann::json over;
        if (!ReadSettingsFile(overridePath, over, error)) return false;
        base.merge_patch(over);
    }
    Doc() = std::move(base);
    return true;
}

void Settings::SetJson(nlohmann::json doc) { Doc() = std::move(doc); }
const nlohmann::json& Settings::Json() { return Doc(); }

const nlohmann::json* Settings::Find(const std::string& path) {
    const nlohmann::json* at = &Doc();
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!at->is_object()) return nullptr;
        auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
        if (dot == std::string::npos) return at;
        start = dot + 1;
    }
}

bool Settings::Has(const std::string& path) { return Find(path) != nullptr; }

std::string Settings::GetString(const std::string& path, const std::string& fallback) {
    auto* v = Find(path);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}
double Settings::GetNumber(const std::string& path, double fallback) {
    auto* v = Find(path);
    return v && v->is_number() ? v->get<double>() : fallback;
}
bool Settings::GetBool(const std::string& path, bool fallback) {
    auto* v = Find(path);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

} // namespace engine
