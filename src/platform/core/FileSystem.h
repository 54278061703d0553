// FileSystem: reading a whole file, shared by every loader.
#pragma once
#include <string>

namespace engine {

// The file's bytes, unchanged; false (out untouched) when it cannot be opened or read.
bool ReadFileText(const std::string& path, std::string& out);

} // namespace engine
