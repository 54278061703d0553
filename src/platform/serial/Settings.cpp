// Settings: defaults merged with an override file, looked up by dotted paths.
#include "platform/serial/Settings.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/core/Log.h"
#include "platform/serial/JsonFile.h"

namespace engine {

namespace {
// Keeps one process-wide settings document and answers lookups by dotted path from it. Load builds
// a complete document from the defaults and the override before Replace installs it, so a failed
// load leaves the previous settings in force. The typed getters go through Find and give the
// caller's fallback when the value is absent or has the wrong type. GetNumber also records the
// keys it has warned about, and Replace clears that record together with the old document.
nlohmann::json& Doc() {
    static nlohmann::json doc = nlohmann::json::object();
    return doc;
}

// Keys already warned about since the settings were last replaced.
std::set<std::string>& Warned() {
    static std::set<std::string> warned;
    return warned;
}

void Replace(nlohmann::json doc) {
    // Pointers that Find handed out earlier point into the old document, so none may be kept
    // across this assignment.
    Doc() = std::move(doc);
    // A key that is still bad in the new settings gets a fresh warning.
    Warned().clear();
}

bool CheckObject(const nlohmann::json& doc, const std::string& label, std::string& error) {
    if (doc.is_object()) return true;
    error = label + ": settings must be a JSON object";
    return false;
}

bool ReadSettingsFile(const std::string& path, nlohmann::json& out, std::string& error) {
    nlohmann::json doc;
    // Parsing goes into a local document, so out is untouched when reading or the object check
    // fails.
    if (!ReadJsonFile(path, doc, error, "cannot read the settings file") || !CheckObject(doc, path, error))
        return false;
    out = std::move(doc);
    return true;
}

// Keys of over that defaults lacks, as dotted paths: most often a misspelt key, which would
// otherwise be silently without effect.
void UnknownKeys(const nlohmann::json& defaults, const nlohmann::json& over, const std::string& prefix,
                 std::vector<std::string>& out) {
    for (auto it = over.begin(); it != over.end(); ++it) {
        const std::string path = prefix + it.key();
        auto known = defaults.find(it.key());
        // An unknown object is reported once by its own path, without its contents. With defaults
        // {"a":{"b":1}} and override {"a":{"c":2}}, the recursion reports "a.c".
        if (known == defaults.end())
            out.push_back(path);
        else if (known->is_object() && it->is_object())
            UnknownKeys(*known, *it, path + ".", out);
    }
}

std::string Shown(double x) {
    char buf[32];
    // Six significant digits at most: 0.25 gives "0.25" and 1000000 gives "1e+06".
    std::snprintf(buf, sizeof buf, "%g", x);
    return buf;
}
} // namespace

bool Settings::ParseText(std::string_view text, const std::string& label, nlohmann::json& out, std::string& error) {
    nlohmann::json doc;
    if (!ParseJsonText(text, label, doc, error) || !CheckObject(doc, label, error)) return false;
    out = std::move(doc);
    return true;
}

bool Settings::Load(const std::string& defaultsPath, const std::string& overridePath, std::string& error) {
    nlohmann::json base = nlohmann::json::object();
    if (!defaultsPath.empty() && !ReadSettingsFile(defaultsPath, base, error)) return false;
    if (!overridePath.empty()) {
        nlohmann::json over;
        if (!ReadSettingsFile(overridePath, over, error)) return false;
        std::vector<std::string> unknown;
        // Must run before the merge, which would add the override's keys to base and hide the
        // unknown ones.
        if (!defaultsPath.empty()) UnknownKeys(base, over, "", unknown);
        for (const std::string& key : unknown)
            Log::Warning("settings", overridePath + ": unknown key '" + key + "' (" + defaultsPath +
                                         " has no such key; check its spelling)");
        // JSON merge patch rules: objects merge key by key, arrays are replaced whole, and a null
        // removes the key.
        base.merge_patch(over);
    }
    Replace(std::move(base));
    return true;
}

void Settings::SetJson(nlohmann::json doc) { Replace(std::move(doc)); }
const nlohmann::json& Settings::Json() { return Doc(); }

const nlohmann::json* Settings::Find(const std::string& path) {
    const nlohmann::json* at = &Doc();
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        // For "a.b" the first pass takes "a" and moves start to 2; the second finds no dot, takes
        // "b" and returns its value.
        std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Arrays and plain values cannot be stepped into, so a path that goes on past one finds
        // nothing.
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
double Settings::GetNumber(const std::string& path, double fallback, double min, double max) {
    auto* v = Find(path);
    if (!v) return fallback;
    if (v->is_number()) {
        double x = v->get<double>();
        if (std::isfinite(x) && x >= min && x <= max) return x;
    }
    // insert reports true just the first time a path is added, which limits the warning to one per
    // key.
    if (Warned().insert(path).second) {
        // dump writes NaN and infinity as null, so numbers are formatted by Shown instead.
        std::string value = v->is_number() ? Shown(v->get<double>()) : v->dump();
        if (value.size() > 40) value = value.substr(0, 37) + "...";
        Log::Warning("settings", path + " = " + value + " is not a number from " + Shown(min) + " to " + Shown(max) +
                                     "; using " + Shown(fallback));
    }
    return fallback;
}
bool Settings::GetBool(const std::string& path, bool fallback) {
    auto* v = Find(path);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

} // namespace engine
