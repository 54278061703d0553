// DocumentCache: scene and template files kept parsed, in a compact binary form, in the data folder's cache.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/serial/FieldVisitor.h" // Json

namespace engine {

// Reading a level's JSON text costs more than building its objects; the binary form decodes in a
// fraction of that. Each cached file records the size and a hash of the text it came from, and one
// of its own bytes: a changed source, a half-written or damaged file is logged and rebuilt, never used.
class DocumentCache {
public:
    // The folder the cached forms live in (the game gives "<data folder>/cache"); empty, the
    // default, keeps none and every read parses the JSON.
    static void SetFolder(std::string folder);
    static const std::string& Folder();
    // The file path's document: decoded from its cached form while that matches the file, else
    // parsed from the JSON (errors as ReadJsonFile gives them) and cached for the next read.
    static bool Read(const std::string& path, Json& doc, std::string& error);
    // Where path's cached form lives (empty without a cache folder).
    static std::string CachePathFor(const std::string& path);
};

// The binary form itself (exposed for tests): the same document comes back, value types included.
std::string EncodeDocument(const Json& doc);
bool DecodeDocument(std::string_view bytes, Json& doc, std::string& error);
// A 64-bit hash of bytes, for change and damage checks (not for security).
uint64_t ContentHash64(std::string_view bytes);

} // namespace engine
