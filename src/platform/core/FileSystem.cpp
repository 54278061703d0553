// FileSystem: reading a whole file, shared by every loader.
#include "platform/core/FileSystem.h"

#include <fstream>
#include <sstream>

namespace engine {

bool ReadFileText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = std::move(ss).str();
    return true;
}

} // namespace engine
