// EventEncoding: one stored analytics row as the JSON object an upload batch carries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct EncodedEvent {
    bool ok = false;
    std::string json;    // when ok: one JSON object, valid UTF-8
    std::string refusal; // when not: why this row can never be sent
};

// Params nested deeper than this are refused rather than parsed: printing them recurses.
inline constexpr size_t kMaxParamsDepth = 256;

// The row's fields as the store holds them (params is JSON text; empty means no params). Invalid UTF-8
// in any field becomes U+FFFD; params that are not JSON or nest too deep are refused. Takes any bytes
// and throws nothing but std::bad_alloc.
EncodedEvent EncodeEventForUpload(int64_t seq, std::string_view service, std::string_view type, std::string_view name,
                                  std::string_view params, std::string_view at);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

} // namespace engine
