// Utility: connectivity and device facts, screen shape, number and text conversions, delayed calls.
#pragma once
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Utility {
public:
    // Both answer whether the platform reports any network reachability.
    static bool IsInternetAvailable();
    static bool IsInternetReachable();
    // Requests the connectivity probe page (setting "urls.connectivity_probe") off the main thread and,
    // when it ends, calls back on the main thread with true if it ended without an error.
    static void checkInternetConnection(std::function<void(bool)> callback);
    // Kept by the connectivity check.
    static inline bool IsInternetConnected = false;

    static bool CanShowAd();
    static bool EligibleDevie();
    // Short screen side over long side.
    static float ScreenRatio();
    // Width over height, taken on first use and kept for the run.
    static float AspectRatio();
    static void ForgetAspectRatio(); // tests and screen-size changes
    // Height over width, every call.
    static float DeviceAspectRatio();
    static bool IsUltraWide();
    static void Initialize();
    static bool IsIphoneX() { return isIphoneX_; }
    static bool IsOldIphone() { return isOldIphone_; }

    // Short coin text: 1500 -> "1.5k", cut (never rounded up) to one decimal of the next thousand.
    static std::string ConvertToMetricPrefixNotation(float d);
    static std::string TrimBundleVersionString(const std::string& str);

    template <class Map> static std::string DictionaryToString(const Map& data) {
        std::ostringstream out;
        bool first = true;
        for (const auto& [key, value] : data) {
            if (!first) out << ';';
            out << key << '=' << value;
            first = false;
        }
        return out.str();
    }
    // Throws std::invalid_argument on a repeated key.
    static std::map<std::string, std::string> StringToDictionary(const std::string& data);
    template <class Map> static void AddDictionaryElementInDictionary(Map& source, const Map& collection) {
        for (const auto& entry : collection)
            source.insert(entry); // insert keeps existing entries
    }
    template <class T, class Map> static T GetValue(const Map& data, const typename Map::key_type& key) {
        auto it = data.find(key);
        return it == data.end() ? T{} : static_cast<T>(it->second);
    }

    // Uniform in [min, max) minus the excluded values; throws std::invalid_argument when none is left.
    static int GetRandomValueExceptArray(int min, int max, const std::vector<int>& numbersToExclude);

    // Game-time delay on the behaviour's routines; nothing happens when it is inactive or disabled.
    static void RunAfterDelay(engine::Behaviour& behaviour, float runAfterSeconds, std::function<void()> callback);
    static engine::RoutineHandle RunAfterDelayAndReturnCoroutine(engine::Behaviour& behaviour, float runAfterSeconds,
                                                                 std::function<void()> callback);
    static void RecreateDirectory(const std::string& path);

    // "" and "-" read 0; anything else must be a number with a "." decimal point (std::invalid_argument).
    static double ToDouble(const std::string& val);
    static float ToFloat(const std::string& val);
    // The text before the first "." as an integer: "12.9" reads 12.
    static int ToInt(const std::string& val);
    static long long ToLong(const std::string& val);
    // "true"/"false" in any case, surrounding white space allowed; anything else throws.
    static bool ToBool(const std::string& val);
    static std::vector<std::string> ToListString(const std::string& val);
    // "(x:y:z)" or "x:y:z"; "" and "-" read zero.
    static engine::Vector3 ToVector3(const std::string& sVector);

private:
    static inline bool isIphoneX_ = false;
    static inline bool isOldIphone_ = false;
};
