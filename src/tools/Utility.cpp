// Utility: device facts through the platform, number formatting and the invariant-culture parsers.
#include "tools/Utility.h"

#include "platform/core/World.h"
#include "platform/serial/Settings.h"
#include "platform/services/WebRequests.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>
#include <type_traits>

#include "platform/core/Application.h"
#include "tools/ActionHelper.h"

using engine::Application;

namespace {

// Holds helpers for connectivity, screen shape, amounts, random numbers, delayed calls and parsing
// configuration text. The number parsers share one path: an empty text or a bare dash gives zero
// at once, and the rest goes through ParseNumber, which trims it and throws std::invalid_argument
// unless the whole text is a number. The dash test comes before trimming, so a text of spaces only
// throws instead of reading zero. The aspect ratio is kept between calls until ForgetAspectRatio
// clears it.
constexpr int kAdMemoryMB = 2048;
std::optional<float> gAspectRatio;

std::string Trim(const std::string& s) {
    const char* ws = " \t\n\r\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

bool EmptyOrDash(const std::string& v) { return v.empty() || v == "-"; }

// Every part between separators, empty ones included.
std::vector<std::string> Split(const std::string& s, char separator) {
    // Empty text gives one empty part, not an empty list, and a separator at the end adds an empty
    // last part.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t sep = s.find(separator, start);
        if (sep == std::string::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, sep - start));
        start = sep + 1;
    }
}

[[noreturn]] void NotANumber(const std::string& val) { throw std::invalid_argument("not a number: \"" + val + "\""); }

// The whole text (white space around it allowed, an optional leading '+') must be the number.
template <class T> T ParseNumber(const std::string& val) {
    std::string t = Trim(val);
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+') {
        ++b; // from_chars takes no '+'; one sign only
        if (b != e && (*b == '+' || *b == '-')) NotANumber(val);
    }
    if (b == e) NotANumber(val);
    T out{};
    // from_chars ignores the locale, so the decimal point is "." on every device.
    auto [ptr, ec] = std::from_chars(b, e, out);
    if (ec == std::errc::result_out_of_range) throw std::invalid_argument("number out of range: \"" + val + "\"");
    // The end check refuses trailing text: "12abc" parses as 12 but stops before the last
    // character.
    if (ec != std::errc() || ptr != e) NotANumber(val);
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(out)) NotANumber(val); // "inf" and "nan" are not amounts
    }
    return out;
}

// Built on first use: five short suffixes, then "aa" to "az" and "ba" to "bz", 57 in all. The
// position in the table is the number of times the amount was divided by a thousand.
const std::vector<std::string>& MetricSuffixes() {
    static const std::vector<std::string> table = [] {
        std::vector<std::string> t = {"", "k", "M", "B", "T"};
        for (char first : {'a', 'b'})
            for (char second = 'a'; second <= 'z'; ++second)
                t.push_back(std::string{first, second});
        return t;
    }();
    return table;
}

} // namespace

bool Utility::IsInternetAvailable() {
    return Application::InternetReachability() != engine::NetworkReachability::NotReachable;
}
bool Utility::IsInternetReachable() { return IsInternetAvailable(); }

void Utility::checkInternetConnection(std::function<void(bool)> callback) {
    std::string url = engine::Settings::GetString("urls.connectivity_probe");
    auto& web = engine::World::Current().GetSystem<engine::WebRequests>();
    web.Send(engine::WebRequest::Get(url, 10), [callback = std::move(callback)](const engine::WebResponse& r) {
        if (callback) callback(r.result == engine::WebResult::Success);
    });
}

// Needs both a reachable network and at least kAdMemoryMB of system memory.
bool Utility::CanShowAd() { return IsInternetAvailable() && EligibleDevie(); }
bool Utility::EligibleDevie() { return Application::SystemMemoryMB() >= kAdMemoryMB; }

float Utility::ScreenRatio() {
    float w = static_cast<float>(Application::ScreenWidth()), h = static_cast<float>(Application::ScreenHeight());
    float longSide = std::max(w, h);
    // Gives the same value in portrait and landscape: 1080 by 1920 is 0.5625 either way. A screen
    // without size gives 0 instead of dividing by zero.
    return longSide > 0 ? std::min(w, h) / longSide : 0.0f;
}

float Utility::AspectRatio() {
    // A 0 stored while the height was 0 is kept too, until ForgetAspectRatio is called.
    if (!gAspectRatio) {
        float h = static_cast<float>(Application::ScreenHeight());
        gAspectRatio = h > 0 ? static_cast<float>(Application::ScreenWidth()) / h : 0.0f;
    }
    return *gAspectRatio;
}
void Utility::ForgetAspectRatio() { gAspectRatio.reset(); }

float Utility::DeviceAspectRatio() {
    float w = static_cast<float>(Application::ScreenWidth());
    return w > 0 ? static_cast<float>(Application::ScreenHeight()) / w : 0.0f;
}

bool Utility::IsUltraWide() {
    double r = AspectRatio();
    // Turns a landscape ratio into its portrait form, so one limit serves both: 2436 by 1125
    // becomes about 0.46 and counts as ultra wide, while 16:9 becomes 0.5625 and does not.
    if (r > 1.0) r = 1.0 / r;
    return r < 0.56;
}

void Utility::Initialize() {
    isOldIphone_ = true;
    isIphoneX_ = Application::ScreenWidth() == 1125 && Application::ScreenHeight() == 2436;
}

std::string Utility::ConvertToMetricPrefixNotation(float d) {
    const auto& suffixes = MetricSuffixes();
    size_t i = 0;
    // Stops at the last suffix, so even an infinite amount has one.
    while (i + 1 < suffixes.size() && d >= 900) {
        ++i;
        // Divides by 1000 but cuts to one decimal on the way: 1234567 becomes 1234.5, then 1.2,
        // giving "1.2M". As the limit is 900, 950 already shows as "0.9k".
        d = std::floor(d / 100) / 10;
    }
    char buf[64];
    std::to_chars_result r{};
    // A whole amount is written without a decimal, so 2000 gives "2k"; an infinite one takes the
    // other branch too.
    if (std::isfinite(d) && d != std::floor(d))
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 1);
    else
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr) + suffixes[i];
}

std::string Utility::TrimBundleVersionString(const std::string& str) {
    std::string t = Trim(str);
    std::erase(t, '.');
    return t;
}

std::map<std::string, std::string> Utility::StringToDictionary(const std::string& data) {
    std::map<std::string, std::string> out;
    for (const std::string& part : Split(data, ';')) {
        std::vector<std::string> pieces = Split(part, '=');
        // Parts without exactly one "=" are skipped silently, which also covers the empty part
        // after a closing ";".
        if (pieces.size() != 2) continue;
        if (!out.emplace(pieces[0], pieces[1]).second)
            throw std::invalid_argument("repeated key \"" + pieces[0] + "\" in \"" + data + "\"");
    }
    return out;
}

int Utility::GetRandomValueExceptArray(int min, int max, const std::vector<int>& numbersToExclude) {
    // Listing the allowed values first makes them equally likely and needs no retries, but time
    // and memory grow with the width of the range.
    std::vector<int> allowed;
    for (long long v = min; v < max; ++v)
        if (std::find(numbersToExclude.begin(), numbersToExclude.end(), v) == numbersToExclude.end())
            allowed.push_back(static_cast<int>(v));
    if (allowed.empty())
        throw std::invalid_argument("no value left in [" + std::to_string(min) + ", " + std::to_string(max) +
                                    ") after the exclusions");
    // Seeded from the clock on each call and separate from engine::Random, so a seeded run does
    // not repeat these values.
    std::mt19937 generator(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<size_t> pick(0, allowed.size() - 1);
    return allowed[pick(generator)];
}

void Utility::RunAfterDelay(engine::Behaviour& behaviour, float runAfterSeconds, std::function<void()> callback) {
    RunAfterDelayAndReturnCoroutine(behaviour, runAfterSeconds, std::move(callback));
}

engine::RoutineHandle Utility::RunAfterDelayAndReturnCoroutine(engine::Behaviour& behaviour, float runAfterSeconds,
                                                               std::function<void()> callback) {
    // The callback is dropped here and the caller gets an empty handle.
    if (!behaviour.isActiveAndEnabled()) return {};
    return behaviour.StartRoutine(ActionHelper::StartAction(std::move(callback), runAfterSeconds));
}

void Utility::RecreateDirectory(const std::string& /*path*/) {}

double Utility::ToDouble(const std::string& val) { return EmptyOrDash(val) ? 0.0 : ParseNumber<double>(val); }
float Utility::ToFloat(const std::string& val) { return EmptyOrDash(val) ? 0.0f : ParseNumber<float>(val); }

int Utility::ToInt(const std::string& val) {
    // Only the text before the point is checked: "-0.5" reads 0, while ".5" leaves nothing to
    // parse and throws.
    return EmptyOrDash(val) ? 0 : ParseNumber<int>(val.substr(0, val.find('.')));
}
long long Utility::ToLong(const std::string& val) {
    return EmptyOrDash(val) ? 0 : ParseNumber<long long>(val.substr(0, val.find('.')));
}

bool Utility::ToBool(const std::string& val) {
    std::string t = Trim(val);
    // tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (t == "true") return true;
    if (t == "false") return false;
    throw std::invalid_argument("not a boolean: \"" + val + "\" (expected true or false)");
}

std::vector<std::string> Utility::ToListString(const std::string& val) {
    if (EmptyOrDash(val)) return {};
    return Split(val, ';');
}

engine::Vector3 Utility::ToVector3(const std::string& sVector) {
    if (EmptyOrDash(sVector)) return {0, 0, 0};
    std::string s = sVector;
    // Brackets are removed only as a pair; a single one stays and makes its number fail to parse.
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') s = s.substr(1, s.size() - 2);
    std::vector<std::string> parts = Split(s, ':');
    if (parts.size() < 3) throw std::invalid_argument("not a vector of three parts: \"" + sVector + "\"");
    // Each part follows ToFloat's rules, so "1::3" gives (1, 0, 3); parts after the third are
    // ignored.
    return {ToFloat(parts[0]), ToFloat(parts[1]), ToFloat(parts[2])};
}
