// LocalConfigs: the persisted local keys between the configuration service and RemoteConfig: the
// offline defaults, the test-group rule, writing fetched values and reading the keys into the record.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace local_configs {

constexpr const char* DEFAULT = "default";
constexpr const char* LOCAL_DEFAULT = "local_default";
constexpr const char* LOCAL_ASSIGNED_GROUP = "local_assigned_group";

// The service's defaults as texts (integers in decimal).
std::map<std::string, std::string> DefaultsForService();

// First offline launch: "AssignLocalDefault" and the offline defaults, unless the key is there already.
// True when it wrote them.
bool AssignOfflineDefaults();

// The fetched values are applied when the remote group is "default", or when the stored group is
// neither "local_default" nor "default" (no group stored yet included).
bool ShouldApplyFetched(const std::string& remoteGroup, const std::string& storedGroup);

// A value of the service, as its text and as a 64-bit integer.
struct Served {
    std::string text;
    int64_t number = 0;
};
using ServedValue = std::function<Served(const std::string& remoteKey)>;
// Writes every local key from the service's values (integers cut to 32 bits).
void WriteFetched(const ServedValue& value);

// Reads the local keys into RemoteConfig. A stored text that does not parse (too few parts, a part
// that is not a number, a boolean other than true/false) leaves its fields as they are and logs a
// warning naming the key; the other keys still apply.
void LoadLocalConfigs();

// ">>>>> Remote Configs <<<<<<" and one labelled line per value; `full` false gives the first three.
std::string Summary(bool full);

} // namespace local_configs
