// JsonFile: reading and parsing JSON with one clear error line, within size and nesting limits.
#include "platform/serial/JsonFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace engine {

namespace {

const std::string kSizeLimitText = std::to_string(kMaxJsonBytes >> 20) + " MB";

// The deepest the parser could get: brackets outside strings, a string ending at an unescaped
// quote. On input the parser accepts this agrees with it; on broken input the parser stops at
// the first fault, so counting past that point can only over-estimate.
bool NestsTooDeep(std::string_view text, size_t& at) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                at = i;
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

template <class J> bool Parse(std::string_view text, const std::string& label, J& doc, std::string& error) {
    if (text.size() > kMaxJsonBytes) {
        error = label + ": " + std::to_string(text.size()) + " bytes of JSON, over the " + kSizeLimitText + " limit";
        return false;
    }
    size_t at = 0;
    if (NestsTooDeep(text, at)) {
        auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
        error = label + ": JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels (line " +
                std::to_string(line) + ")";
        return false;
    }
    try {
        doc = J::parse(text);
    } catch (const typename J::exception& e) { // parse_error, and out_of_range for numbers like 1e999
        error = label + ": malformed JSON: " + e.what();
        return false;
    }
    return true;
}

enum class FileRead { Ok, Unreadable, TooLarge };

// A regular file states its size, so an oversized one is refused unread; pipes and devices do
// not, so no more than one chunk past the limit is ever held.
FileRead ReadBounded(const std::string& path, std::string& out, std::uintmax_t& size) {
    namespace fs = std::filesystem;
    std::error_code ec;
    size = 0;
    if (fs::is_regular_file(path, ec)) {
        size = fs::file_size(path, ec);
        if (ec) size = 0;
        if (size > kMaxJsonBytes) return FileRead::TooLarge;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileRead::Unreadable;
    std::string text;
    text.reserve(static_cast<size_t>(size));
    char chunk[1 << 16];
    while (in) {
        in.read(chunk, sizeof chunk);
        auto got = static_cast<size_t>(in.gcount());
        if (text.size() + got > kMaxJsonBytes) {
            size = 0; // unknown: it kept growing
            return FileRead::TooLarge;
        }
        text.append(chunk, got);
    }
    if (in.bad()) return FileRead::Unreadable;
    out = std::move(text);
    return FileRead::Ok;
}

bool ReadText(const std::string& path, std::string& text, std::string& error, std::string_view unreadable) {
    std::uintmax_t size = 0;
    switch (ReadBounded(path, text, size)) {
    case FileRead::Unreadable:
        error = path + ": " + std::string(unreadable);
        return false;
    case FileRead::TooLarge:
        error = path +
                (size ? ": the file is " + std::to_string(size) + " bytes, over the " + kSizeLimitText
                      : ": more than " + kSizeLimitText + ", over the") +
                " limit for JSON";
        return false;
    case FileRead::Ok:
        break;
    }
    return true;
}

template <class J> bool Read(const std::string& path, J& doc, std::string& error, std::string_view unreadable) {
    std::string text;
    return ReadText(path, text, error, unreadable) && Parse(text, path, doc, error);
}

} // namespace

bool ParseJsonText(std::string_view text, const std::string& label, nlohmann::json& doc, std::string& error) {
    return Parse(text, label, doc, error);
}
bool ParseJsonText(std::string_view text, const std::string& label, nlohmann::ordered_json& doc, std::string& error) {
    return Parse(text, label, doc, error);
}

bool ReadJsonText(const std::string& path, std::string& text, std::string& error, std::string_view unreadable) {
    return ReadText(path, text, error, unreadable);
}

bool ReadJsonFile(const std::string& path, nlohmann::json& doc, std::string& error, std::string_view unreadable) {
    return Read(path, doc, error, unreadable);
}
bool ReadJsonFile(const std::string& path, nlohmann::ordered_json& doc, std::string& error,
                  std::string_view unreadable) {
    return Read(path, doc, error, unreadable);
}

} // namespace engine
