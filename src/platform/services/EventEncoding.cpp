// EventEncoding: stored rows can hold any bytes (older builds, other tools), so nothing here trusts them.
#include "platform/services/EventEncoding.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// True when no array or object in text opens deeper than limit. Only brackets outside strings count;
// text that is not JSON at all is left for the parser to refuse.
bool NestsWithin(std::string_view text, size_t limit) {
    size_t depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

} // namespace

std::string ValidUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Lead byte: sequence length and the range its first continuation byte may take
        // (no overlong forms, no surrogates, nothing past U+10FFFF).
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c == 0xE0)
            len = 3, lo = 0xA0;
        else if (c == 0xED)
            len = 3, hi = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF)
            len = 3;
        else if (c == 0xF0)
            len = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3)
            len = 4;
        else if (c == 0xF4)
            len = 4, hi = 0x8F;
        size_t j = 1;
        for (; j < len && i + j < in.size(); ++j) {
            const auto d = static_cast<unsigned char>(in[i + j]);
            if (d < (j == 1 ? lo : 0x80) || d > (j == 1 ? hi : 0xBF)) break;
        }
        if (len != 0 && j == len)
            out.append(in.substr(i, len));
        else
            out += kReplacement; // one mark for the longest broken start of a sequence
        i += j;
    }
    return out;
}

EncodedEvent EncodeEventForUpload(int64_t seq, std::string_view service, std::string_view type, std::string_view name,
                                  std::string_view params, std::string_view at) {
    EncodedEvent out;
    nlohmann::ordered_json parsed = nlohmann::ordered_json::object();
    if (!params.empty()) {
        if (!NestsWithin(params, kMaxParamsDepth)) {
            out.refusal = "params nested deeper than " + std::to_string(kMaxParamsDepth);
            return out;
        }
        parsed = nlohmann::ordered_json::parse(ValidUtf8(params), nullptr, false);
        if (parsed.is_discarded()) {
            out.refusal = "params are not JSON";
            return out;
        }
    }
    const nlohmann::ordered_json row = {{"seq", seq},
                                        {"service", std::string(service)},
                                        {"type", std::string(type)},
                                        {"name", std::string(name)},
                                        {"params", std::move(parsed)},
                                        {"at", std::string(at)}};
    out.json = row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out.ok = true;
    return out;
}

} // namespace engine
