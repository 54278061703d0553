// LocalConfigs: key order and parsing as the loading flow needs them.
#include "config/LocalConfigs.h"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "config/GameConstants.h"
#include "config/RemoteConfig.h"
#include "config/RemoteDefaults.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "tools/Utility.h"

namespace local_configs {

namespace {

using engine::Prefs;
using G = GameConstants;
// Moves settings from the service or the offline defaults into Prefs, and from Prefs into the
// static fields of RemoteConfig. AssignOfflineDefaults and WriteFetched both fill the local keys,
// and ShouldApplyFetched holds the group rule that decides whether fetched values may replace
// stored ones. LoadLocalConfigs has to run after either writer, because writing a key does not
// change RemoteConfig. Texts are parsed only at that last step, so a malformed one is stored as it
// came and shows up as a warning on loading.
constexpr const char* kConfigTag = "config";

void Unparsed(const char* key, const std::string& text, const std::string& why) {
    engine::Log::Warning(kConfigTag, std::string("stored \"") + key + "\" = \"" + text + "\" does not parse (" + why +
                                         "); its values stay as they are");
}

// A boolean text of a local key; false when it does not parse.
bool ReadBool(const char* key, bool& field) {
    const std::string text = Prefs::GetString(key);
    try {
        // The assignment happens only once ToBool has returned, so a throw leaves the field with
        // its earlier value.
        field = Utility::ToBool(text);
        return true;
    } catch (const std::invalid_argument&) {
        Unparsed(key, text, "not true or false");
        return false;
    }
}

// The first `count` parts of a "_"-joined text of decimal numbers ("." as the decimal point, whatever
// the device's language); false when there are fewer parts or one is not a number.
bool ReadParts(const char* key, size_t count, std::vector<float>& out) {
    const std::string text = Prefs::GetString(key);
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    // Splitting "27_0.5_1" gives three parts and an empty text gives none. A trailing "_" adds no
    // part, so "3_" counts as one, while "3__5" gives three with an empty one in the middle.
    while (std::getline(in, part, '_'))
        parts.push_back(part);
    // Only too few parts fail; extra ones are ignored, which lets the rate-us text "3_3" be read
    // with a count of 1.
    if (parts.size() < count) {
        Unparsed(key, text, std::to_string(count) + " parts expected, " + std::to_string(parts.size()) + " found");
        return false;
    }
    // From here on a failure can leave out partly filled, so callers may use it only when the
    // result is true.
    out.clear();
    for (size_t i = 0; i < count; ++i) {
        try {
            // Thrown inside the try so that an empty part ends in the same warning as a
            // non-numeric one.
            if (parts[i].empty()) throw std::invalid_argument("empty");
            out.push_back(Utility::ToFloat(parts[i]));
        } catch (const std::invalid_argument&) {
            Unparsed(key, text, "part " + std::to_string(i + 1) + " is not a number");
            return false;
        }
    }
    return true;
}

// The cast drops any fraction: 3.9 becomes 3.
int32_t AsLevel(float v) { return static_cast<int32_t>(v); } // whole levels, as the stored texts are

} // namespace

// The map sorts by key, so the table's order is lost; an integer entry such as 30 becomes "30".
std::map<std::string, std::string> DefaultsForService() {
    std::map<std::string, std::string> out;
    for (const auto& d : RemoteDefaults())
        out[d.key] = std::holds_alternative<int>(d.value) ? std::to_string(std::get<int>(d.value))
                                                          : std::get<std::string>(d.value);
    return out;
}

bool AssignOfflineDefaults() {
    // The test is for the key's presence, not its value. WriteFetched sets the same key, so these
    // defaults cannot overwrite fetched values later.
    if (Prefs::HasKey(G::LOCAL_ASSIGNDEFAULTGROUPKEY)) return false;
    Prefs::SetString(G::LOCAL_ASSIGNDEFAULTGROUPKEY, LOCAL_ASSIGNED_GROUP);
    engine::Log::Info(kConfigTag, std::string(">>>> AB:LOCAL_ASSIGNDEFAULTGROUPKEY") +
                                      Prefs::GetString(G::LOCAL_ASSIGNDEFAULTGROUPKEY));
    // This group name matters to ShouldApplyFetched: with it stored, only the remote group
    // "default" is accepted.
    Prefs::SetString(G::LOCAL_GROUPNAMEKEY, LOCAL_DEFAULT);
    Prefs::SetInt(G::LOCAL_INTERADDELAY, 30);
    Prefs::SetString(G::LOCAL_ENABLE_APPOPENAD, "false");
    Prefs::SetString(G::LOCAL_ENABLE_RATE_US, "3_3");
    Prefs::SetString(G::LOCAL_ENABLE_NO_INTERNET, "true");
    Prefs::SetString(G::LOCAL_ENABLE_MULTIPLIER, "true");
    Prefs::SetInt(G::LOCAL_MULTIPLIER_LEVEL, 3);
    Prefs::SetString(G::LOCAL_ENABLE_RV_OFFER, "3_3");
    Prefs::SetString(G::LOCAL_SPEED_ACCELERATION_GRAVITY, "27_0.5_1");
    Prefs::SetInt(G::LOCAL_COLLISION_LEVEL, 2);
    Prefs::SetString(G::LOCAL_BOSS_LEVEL, "3_5");
    Prefs::SetString(G::LOCAL_ENABLE_COMPETITIVE_NPCS, "false");
    return true;
}

// A device that began on defaults is kept out of test groups. With remote "B", a stored
// "local_default" or "default" gives false, while a stored "A" or an empty text gives true; remote
// "default" gives true whatever is stored.
bool ShouldApplyFetched(const std::string& remoteGroup, const std::string& storedGroup) {
    return remoteGroup == DEFAULT || (storedGroup != LOCAL_DEFAULT && storedGroup != DEFAULT);
}

void WriteFetched(const ServedValue& value) {
    auto text = [&](const char* local, const char* remote) { Prefs::SetString(local, value(remote).text); };
    auto number = [&](const char* local, const char* remote) {
        // Keeps the low 32 bits instead of clamping: 4294967301 is stored as 5.
        Prefs::SetInt(local, static_cast<int32_t>(static_cast<uint32_t>(value(remote).number)));
    };
    text(G::LOCAL_GROUPNAMEKEY, G::ABTESTGROUP);
    number(G::LOCAL_INTERADDELAY, G::INTERSTITIALADDELAY);
    number(G::LOCAL_ADSTARTLEVEL, G::ADSTARTLEVEL);
    text(G::LOCAL_ENABLE_APPOPENAD, G::ENABLE_APPOPEN);
    text(G::LOCAL_ENABLE_NO_INTERNET, G::ENABLE_NO_INTERNET);
    text(G::LOCAL_ENABLE_RATE_US, G::ENABLE_RATE_US);
    text(G::LOCAL_ENABLE_MULTIPLIER, G::ENABLE_MULTIPLIER);
    text(G::LOCAL_ENABLE_RV_OFFER, G::ENABLE_RV_OFFER);
    text(G::LOCAL_SPEED_ACCELERATION_GRAVITY, G::SPEED_ACCELERATION_GRAVITY);
    number(G::LOCAL_COLLISION_LEVEL, G::COLLISION_LEVEL);
    // Marks the keys as filled, so a later AssignOfflineDefaults returns without writing.
    Prefs::SetString(G::LOCAL_ASSIGNDEFAULTGROUPKEY, LOCAL_ASSIGNED_GROUP);
    number(G::LOCAL_MULTIPLIER_LEVEL, G::MULTIPLIER_LEVEL);
    text(G::LOCAL_BOSS_LEVEL, G::BOSS_LEVEL);
    text(G::LOCAL_ENABLE_COMPETITIVE_NPCS, G::ENABLE_COMPETITIVE_NPCS);
}

// Integer keys and the group name are taken over unconditionally, whereas the parsed texts change
// their fields only on success. A joined text applies as a whole: if the second part of "3_x"
// fails, the start level keeps its old value too.
void LoadLocalConfigs() {
    using R = RemoteConfig;
    R::ab_test_group = Prefs::GetString(G::LOCAL_GROUPNAMEKEY);
    R::interstitialAdDelay = Prefs::GetInt(G::LOCAL_INTERADDELAY);
    R::ad_start_level = Prefs::GetInt(G::LOCAL_ADSTARTLEVEL);
    ReadBool(G::LOCAL_ENABLE_APPOPENAD, R::enableAppOpen);
    ReadBool(G::LOCAL_ENABLE_NO_INTERNET, R::enableNoInternet);
    ReadBool(G::LOCAL_ENABLE_MULTIPLIER, R::enableMultiplier);
    R::multiplierLevel = Prefs::GetInt(G::LOCAL_MULTIPLIER_LEVEL);
    R::collision_level = Prefs::GetInt(G::LOCAL_COLLISION_LEVEL);
    ReadBool(G::LOCAL_ENABLE_COMPETITIVE_NPCS, R::enableCompetitiveNpcs);
    std::vector<float> parts;
    if (ReadParts(G::LOCAL_ENABLE_RATE_US, 1, parts)) R::rateus_start_level = AsLevel(parts[0]);
    if (ReadParts(G::LOCAL_ENABLE_RV_OFFER, 2, parts)) {
        R::rv_offer_start_level = AsLevel(parts[0]);
        R::rv_offer_level_interval = AsLevel(parts[1]);
    }
    if (ReadParts(G::LOCAL_BOSS_LEVEL, 2, parts)) {
        R::boss_offer_start_level = AsLevel(parts[0]);
        R::boss_offer_level_interval = AsLevel(parts[1]);
    }
    if (ReadParts(G::LOCAL_SPEED_ACCELERATION_GRAVITY, 3, parts)) {
        R::max_speed = parts[0];
        R::acceleration = parts[1];
        R::gravity = parts[2];
    }
    // Logged last, so the summary shows the values in force, including those kept after a failed
    // parse.
    engine::Log::Info(kConfigTag, Summary(true));
}

std::string Summary(bool full) {
    using R = RemoteConfig;
    std::ostringstream out;
    // Fixes "." as the decimal point and leaves out digit grouping, whatever the global locale is.
    out.imbue(std::locale::classic());
    // The line break comes before the label, so the text ends without one.
    auto line = [&](const char* label, const auto& value) { out << "\n" << label << ":  " << value; };
    auto flag = [](bool b) { return b ? "True" : "False"; };
    out << ">>>>> Remote Configs <<<<<<";
    line("GroupName", R::ab_test_group);
    line("InterDelay", R::interstitialAdDelay);
    line("AdStartLevel", R::ad_start_level);
    if (!full) return out.str();
    line("AppOpen", flag(R::enableAppOpen));
    line("NoInternet", flag(R::enableNoInternet));
    line("RateUsStart", R::rateus_start_level);
    line("QuickAdDelay", R::interstitialQuickAdDelay);
    line("RvOfferStart", R::rv_offer_start_level);
    line("RvOfferInterval", R::rv_offer_level_interval);
    line("EnableMultiplier", flag(R::enableMultiplier));
    line("MultiplierLevel", R::multiplierLevel);
    line("MaxSpeed", R::max_speed);
    line("Acceleration", R::acceleration);
    line("Gravity", R::gravity);
    line("CollisionLevel", R::collision_level);
    line("BossOfferStart", R::boss_offer_start_level);
    line("BossOfferInterval", R::boss_offer_level_interval);
    line("EnableCompetitiveNpcs", flag(R::enableCompetitiveNpcs));
    return out.str();
}

} // namespace local_configs
