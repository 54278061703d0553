// JsonFile: reading and parsing a JSON file with one clear error line.
#include "platform/serial/JsonFile.h"

#include "platform/core/FileSystem.h"

namespace engine {

namespace {
template <class J> bool Read(const std::string& path, J& doc, std::string& error, std::string_view unreadable) {
    std::string text;
    if (!ReadFileText(path, text)) {
        error = path + ": " + std::string(unreadable);
        return false;
    }
    try {
        doc = J::parse(text);
    } catch (const typename J::exception& e) { // parse_error, and out_of_range for numbers like 1e999
        error = path + ": malformed JSON: " + e.what();
        return false;
    }
    return true;
}
} // namespace

bool ReadJsonFile(const std::string& path, nlohmann::json& doc, std::string& error, std::string_view unreadable) {
    return Read(path, doc, error, unreadable);
}
bool ReadJsonFile(const std::string& path, nlohmann::ordered_json& doc, std::string& error,
                  std::string_view unreadable) {
    return Read(path, doc, error, unreadable);
}

} // namespace engine
