// FileSystem: reading a whole file, shared by every loader.
#include "platform/core/FileSystem.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Clock.h"

namespace engine {

// Reads whole files, and sets a broken store aside in two steps: CorruptAsideName finds a free
// name, then MoveStoreAside renames the store to it.
bool ReadFileText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    // An empty file sets the fail bit on ss, not on in, so it still ends as true with an empty
    // out.
    ss << in.rdbuf();
    out = std::move(ss).str();
    return true;
}

std::string CorruptAsideName(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string base = path + ".corrupt-" + std::to_string(Clock::UnixSeconds());
    std::string aside = base;
    std::error_code ec;
    // With "a.db" at second 1000, this tries "a.db.corrupt-1000", then "a.db.corrupt-1000.1", and
    // so on.
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = base + "." + std::to_string(n);
    return aside;
}

bool MoveStoreAside(const std::string& path, const std::string& aside) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) return false;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string from = path + suffix;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, aside + suffix, ec);
        // A companion that cannot be renamed is deleted instead, so it does not stay beside the
        // fresh store.
        if (ec) fs::remove(from, ec);
    }
    return true;
}

} // namespace engine
