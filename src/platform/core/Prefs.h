// Prefs: the persisted key-value store (<data-dir>/prefs.sqlite); writes are durable on return.
#pragma once
#include <string>

namespace engine {

class Prefs {
public:
    // Opens the store at path; a corrupt file is moved aside and a fresh store started.
    static bool Open(const std::string& path);
    static void Close();
    static bool IsOpen();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Kept for callers that expect it; every write is already committed.
    static void Save() {}
};

} // namespace engine
