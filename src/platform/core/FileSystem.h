// FileSystem: reading a whole file, shared by every loader; moving a broken store aside.
#pragma once
#include <string>

namespace engine {

// The file's bytes, unchanged; false (out untouched) when it cannot be opened or read.
bool ReadFileText(const std::string& path, std::string& out);

// "<path>.corrupt-<unix seconds>", with ".N" added while that name is taken.
std::string CorruptAsideName(const std::string& path);
// Renames a store file and its -wal/-shm/-journal companions to aside, so a fresh store in its
// place cannot replay a stale journal; false (nothing moved) when the file itself cannot move.
bool MoveStoreAside(const std::string& path, const std::string& aside);

} // namespace engine
