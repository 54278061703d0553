// WavCues: the named cue points of a WAV file (its "cue " chunk and the "labl" names in its LIST/adtl chunk).
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Reads a whole WAV into memory and walks its RIFF chunks by hand. The sample rate, cue points and
// labels are gathered separately and joined by cue id only at the end, so their chunks may come in
// any order.
struct WavCue {
    double seconds;
    std::string label;
};

// In file order; empty when the file has none or cannot be read.
inline std::vector<WavCue> ReadWavCues(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Little-endian, and 0 when fewer than four bytes remain, so a truncated field reads as zero.
    auto u32 = [&](size_t at) {
        return at + 4 <= b.size() ? b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24) : 0u;
    };
    auto is = [&](size_t at, const char* tag) { return at + 4 <= b.size() && std::memcmp(&b[at], tag, 4) == 0; };
    if (!is(0, "RIFF") || !is(8, "WAVE")) return {};
    uint32_t rate = 0;
    std::vector<std::pair<uint32_t, uint32_t>> points; // id, frame
    std::map<uint32_t, std::string> names;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint32_t size = u32(pos + 4);
        const size_t body = pos + 8, end = std::min(b.size(), body + size);
        if (is(pos, "fmt ")) rate = u32(body + 4);
        if (is(pos, "cue ")) {
            // A cue record is 24 bytes, with the id at 0 and the sample frame at 20; the test
            // against end stops a count larger than the chunk.
            for (uint32_t i = 0, n = u32(body); i < n && body + 4 + 24 * (i + 1) <= end; ++i)
                points.emplace_back(u32(body + 4 + 24 * i), u32(body + 4 + 24 * i + 20));
        }
        if (is(pos, "LIST") && is(body, "adtl")) {
            for (size_t p = body + 4; p + 12 <= end;) {
                const uint32_t n = u32(p + 4);
                if (is(p, "labl") && n >= 4 && p + 8 + n <= end) {
                    std::string text(reinterpret_cast<const char*>(&b[p + 12]), n - 4);
                    names[u32(p + 8)] = text.substr(0, text.find('\0'));
                }
                p += 8 + n + (n & 1);
            }
        }
        pos = body + size + (size & 1);
    }
    std::vector<WavCue> cues;
    // A cue without a label gets an empty one. Frame 22050 at rate 44100 gives 0.5 s; with no rate
    // the time is 0.
    for (auto [id, frame] : points)
        cues.push_back({rate ? static_cast<double>(frame) / rate : 0.0, names[id]});
    return cues;
}

} // namespace testsupport
