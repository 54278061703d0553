// StoreSnapshot: a SQLite store's whole contents as a value (schema, user version, every row), written
// back into a new file, and dumped as canonical text to compare two stores.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace replay {

// A missing file is an empty snapshot (null); false with a message when the file cannot be read.
bool SnapshotStore(const std::string& path, nlohmann::json& out, std::string& error);
// Creates path from a snapshot (nothing for null); the file must not exist yet.
bool RestoreStore(const std::string& path, const nlohmann::json& snapshot, std::string& error);
// Every table's rows in key order as text, leaving out the columns named (time stamps); "" for no file.
std::string DumpStore(const std::string& path, const std::vector<std::string>& leaveOut = {});

// The stores a run reads and writes in its data directory, and the columns a replay may not reproduce.
struct StoreFile {
    const char* file;
    std::vector<std::string> timeStamps;
};
const std::vector<StoreFile>& RunStores();

} // namespace replay
