// ReplayFile: varint frames in checksummed blocks.
#include "replay/ReplayFile.h"

#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <sstream>

#include <zlib.h>

namespace replay {

namespace {

// Turns frames and the JSON around them into bytes and back. ReplayWriter::Open writes the fixed
// start and the packed header, Add encodes frames into a buffer, Flush wraps that buffer as an 'F'
// block, and Finish adds the 'E' block and closes. ReadReplay walks the same layout in the same
// order through a Reader whose first failure sticks. EncodeFrame and DecodeFrame must stay mirror
// images: field order, widths and flag bits are the format, so a change to one needs the same
// change in the other.
constexpr char kMagic[8] = {'S', 'P', 'K', 'R', 'P', 'L', 'Y', '\n'};

// A frame opens with these bits, and a field takes up bytes just when its bit is set, so a quiet
// frame stays tiny. A frame with a time and inputs has flags 1 + 4 = 5, one byte as a varint;
// kMode or kQuit makes it two. Renumbering a bit changes the format.
enum Flag : uint64_t {
    kDelta = 1u << 0,
    kClock = 1u << 1,
    kInputs = 1u << 2,
    kOutcomes = 1u << 3,
    kFocus = 1u << 4,
    kScreen = 1u << 5,
    kRouted = 1u << 6,
    kMode = 1u << 7,
    kQuit = 1u << 8,
};

// Table-driven, bit-reflected CRC-32, with the table built on the first call. Empty input gives 0,
// since the start value and the final inversion cancel out.
uint32_t Crc32(const std::string& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            // Eight shifts divide one byte value by the polynomial. For i = 128, seven shifts
            // bring the set bit down to 1 and the eighth leaves 0xEDB88320.
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Seven bits to a byte, lowest group first, with the top bit saying that more follow. 300 becomes
// 0xAC 0x02: the low bits 0x2C plus the mark, then 300 >> 7 = 2. Zero still takes one byte.
void PutVar(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
// Zigzag moves the sign into the lowest bit, so small negative numbers stay short: 1 becomes 2, -1
// becomes 1, -2 becomes 3. Cast as it is, -1 would take ten bytes.
void PutSigned(std::string& out, int64_t v) {
    PutVar(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
// Least significant byte first, by shifts, so the file does not depend on the machine's byte
// order.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The float's exact bits are kept, so a position is read back without rounding.
void PutFloat(std::string& out, float f) { PutU32(out, std::bit_cast<uint32_t>(f)); }
void PutBytes(std::string& out, const std::string& s) {
    PutVar(out, s.size());
    out += s;
}

// Reads what the writer put; any read past the end or a value out of range fails the whole read.
class Reader {
public:
    // Keeps a reference to the bytes, so the string must outlive the Reader. The start must not
    // lie past the end, because Need subtracts the two as unsigned numbers.
    Reader(const std::string& bytes, size_t pos = 0, size_t end = std::string::npos)
        : b_(bytes), pos_(pos), end_(end == std::string::npos ? bytes.size() : end) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ >= end_; }
    size_t pos() const { return pos_; }
    // Ten groups of seven bits cover 64 bits; if the tenth byte still says that more follow, the
    // read fails instead of shifting too far.
    uint64_t Var() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Need(1)) return 0;
            const auto c = static_cast<unsigned char>(b_[pos_++]);
            v |= static_cast<uint64_t>(c & 0x7F) << shift;
            if (!(c & 0x80)) return v;
        }
        ok_ = false;
        return 0;
    }
    // Undoes PutSigned: for z = 3 the half is 1 and the mask is -1, and 1 ^ -1 is -2.
    int64_t Signed() {
        const uint64_t z = Var();
        return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(b_[pos_++])) << (8 * i);
        return v;
    }
    float Float() { return std::bit_cast<float>(U32()); }
    uint8_t Byte() { return Need(1) ? static_cast<uint8_t>(b_[pos_++]) : 0; }
    std::string Bytes() {
        const uint64_t n = Var();
        if (!Need(n)) return {};
        std::string s = b_.substr(pos_, n);
        pos_ += n;
        return s;
    }

private:
    // Compares n with what is left instead of adding it to pos_, where a huge n could wrap round.
    // Once ok_ is false it stays false and further reads give zero or empty, so a caller may do
    // several reads and check ok() once.
    bool Need(uint64_t n) {
        if (!ok_ || n > end_ - pos_) return ok_ = false;
        return true;
    }
    const std::string& b_;
    size_t pos_, end_;
    bool ok_ = true;
};

// Expects a fresh record: lists are appended to, and a field whose bit is clear keeps its default,
// such as -1 for deltaNs.
bool DecodeFrame(Reader& r, FrameRecord& f) {
    const uint64_t flags = r.Var();
    if (flags & kDelta) f.deltaNs = r.Signed();
    if (flags & kClock) f.clockDeltaMs = r.Signed();
    if (flags & kInputs) {
        const uint64_t n = r.Var();
        // The ok() test ends the loop at the first failed read, so a damaged count cannot keep it
        // running long after the bytes are used up.
        for (uint64_t i = 0; i < n && r.ok(); ++i) {
            engine::QueuedInput q;
            const uint8_t head = r.Byte();
            q.kind = static_cast<engine::QueuedInput::Kind>(head >> 4);
            q.type = static_cast<engine::PointerEventType>(head & 0x0F);
            switch (q.kind) {
            case engine::QueuedInput::Kind::Pointer:
                q.source = r.Signed();
                q.position.x = r.Float();
                q.position.y = r.Float();
                break;
            case engine::QueuedInput::Kind::Key:
                q.key = static_cast<engine::Key>(r.Var());
                q.down = r.Byte() != 0;
                break;
            case engine::QueuedInput::Kind::Text:
                q.text = r.Bytes();
                break;
            default:
                return false;
            }
            f.inputs.push_back(std::move(q));
        }
    }
    if (flags & kOutcomes) {
        const uint64_t n = r.Var();
        for (uint64_t i = 0; i < n && r.ok(); ++i) {
            engine::Outcomes::Entry e;
            e.channel = static_cast<engine::Outcomes::Channel>(r.Byte());
            e.id = r.Var();
            e.payload = r.Bytes();
            f.outcomes.push_back(std::move(e));
        }
    }
    if (flags & kFocus) {
        const uint64_t n = r.Var();
        for (uint64_t i = 0; i < n && r.ok(); ++i)
            f.focus.push_back(r.Byte());
    }
    if (flags & kScreen) {
        // The width is read in a statement of its own, ahead of the height, as EncodeFrame wrote
        // them.
        const auto w = static_cast<int>(r.Var());
        f.screen = std::pair{w, static_cast<int>(r.Var())};
    }
    if (flags & kRouted) f.routed = r.Byte();
    if (flags & kMode) f.mode = r.Byte();
    if (flags & kQuit) f.quit = r.Bytes();
    return r.ok();
}

// The header holds the starting stores, which grow with every session: deflated, they stay small.
std::string Deflate(const std::string& raw) {
    // compressBound gives the worst case, so the buffer is large enough; compress2 then sets size
    // to the length really used, and the string is cut to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

bool Inflate(const std::string& packed, size_t rawSize, std::string& out) {
    // The size comes from the file, so it is capped at 1 GiB before memory is set aside for it.
    if (rawSize > (1u << 30)) return false;
    out.assign(rawSize, '\0');
    uLongf size = static_cast<uLongf>(rawSize);
    return uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                      static_cast<uLong>(packed.size())) == Z_OK &&
           size == rawSize;
}

std::string Cbor(const nlohmann::json& j) {
    const std::vector<uint8_t> bytes = nlohmann::json::to_cbor(j);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

const char* GameVersion() { return SPOKES_VERSION; }

// A field added to FrameRecord has to be reset here too, or its value carries over into the next
// frame of a reused record. Clearing the vectors keeps their capacity.
void FrameRecord::Clear() {
    deltaNs = -1;
    clockDeltaMs = 0;
    inputs.clear();
    outcomes.clear();
    focus.clear();
    screen.reset();
    routed.reset();
    mode.reset();
    quit.reset();
}

// Appends to out without clearing it, which is how Add gathers many frames in one buffer. The
// flags are worked out first because the decoder needs them before any field.
void EncodeFrame(const FrameRecord& f, std::string& out) {
    uint64_t flags = 0;
    if (f.deltaNs >= 0) flags |= kDelta;
    if (f.clockDeltaMs != 0) flags |= kClock;
    if (!f.inputs.empty()) flags |= kInputs;
    if (!f.outcomes.empty()) flags |= kOutcomes;
    if (!f.focus.empty()) flags |= kFocus;
    if (f.screen) flags |= kScreen;
    if (f.routed) flags |= kRouted;
    if (f.mode) flags |= kMode;
    if (f.quit) flags |= kQuit;
    PutVar(out, flags);
    if (flags & kDelta) PutSigned(out, f.deltaNs);
    if (flags & kClock) PutSigned(out, f.clockDeltaMs);
    if (flags & kInputs) {
        PutVar(out, f.inputs.size());
        for (const auto& q : f.inputs) {
            // Kind and type share a byte, so each must stay below 16: kind 1 with type 2 gives
            // 0x12.
            out.push_back(static_cast<char>((static_cast<int>(q.kind) << 4) | static_cast<int>(q.type)));
            switch (q.kind) {
            case engine::QueuedInput::Kind::Pointer:
                PutSigned(out, q.source);
                PutFloat(out, q.position.x);
                PutFloat(out, q.position.y);
                break;
            case engine::QueuedInput::Kind::Key:
                PutVar(out, static_cast<uint64_t>(q.key));
                out.push_back(q.down ? 1 : 0);
                break;
            case engine::QueuedInput::Kind::Text:
                PutBytes(out, q.text);
                break;
            }
        }
    }
    if (flags & kOutcomes) {
        PutVar(out, f.outcomes.size());
        for (const auto& e : f.outcomes) {
            out.push_back(static_cast<char>(e.channel));
            PutVar(out, e.id);
            PutBytes(out, e.payload);
        }
    }
    if (flags & kFocus) {
        PutVar(out, f.focus.size());
        for (uint8_t v : f.focus)
            out.push_back(static_cast<char>(v));
    }
    if (flags & kScreen) {
        PutVar(out, static_cast<uint64_t>(f.screen->first));
        PutVar(out, static_cast<uint64_t>(f.screen->second));
    }
    if (flags & kRouted) out.push_back(static_cast<char>(*f.routed));
    if (flags & kMode) out.push_back(static_cast<char>(*f.mode));
    if (flags & kQuit) PutBytes(out, *f.quit);
}

// With the file still open here, Finish was not called: the gathered frames are saved but no 'E'
// block is written, so ReadReplay leaves end unset.
ReplayWriter::~ReplayWriter() {
    if (!file_) return;
    Flush();
    std::fclose(file_);
}

bool ReplayWriter::Open(const std::string& path, const nlohmann::json& header, std::string& error) {
    // The "x" makes fopen fail when the file exists, so an earlier recording is not overwritten.
    file_ = std::fopen(path.c_str(), "wbx");
    if (!file_) {
        error = "cannot create the replay " + path + ": " + std::strerror(errno);
        return false;
    }
    frames_.reserve(64 * 1024);
    payload_.reserve(64 * 1024);
    block_.reserve(64 * 1024);
    std::string start(kMagic, sizeof kMagic);
    PutU32(start, kFormat);
    const std::string raw = Cbor(header);
    const std::string body = Deflate(raw);
    // Even empty input deflates to a few bytes, so an empty body can mean failure. Resetting file_
    // turns later calls into no-ops.
    if (body.empty()) {
        std::fclose(file_);
        file_ = nullptr;
        return error = "cannot pack the replay's header", false;
    }
    // The unpacked size goes first because Inflate needs it to size its buffer. With 8 bytes of
    // magic and three 4-byte numbers, the packed header starts at byte 20.
    PutU32(start, static_cast<uint32_t>(raw.size()));
    PutU32(start, static_cast<uint32_t>(body.size()));
    start += body;
    PutU32(start, Crc32(body));
    std::fwrite(start.data(), 1, start.size(), file_);
    std::fflush(file_);
    return true;
}

// Layout: type byte, varint length, payload, then the checksum of the payload alone.
void ReplayWriter::WriteBlock(char type, const std::string& payload) {
    block_.clear();
    block_.push_back(type);
    PutVar(block_, payload.size());
    block_ += payload;
    PutU32(block_, Crc32(payload));
    // One write per block: a run killed between two leaves whole blocks only.
    std::fwrite(block_.data(), 1, block_.size(), file_);
    std::fflush(file_);
}

// The frame is encoded at once, so the caller can reuse its record. Frames not yet in a block, up
// to 59 of them between calls, are lost if the process is killed.
void ReplayWriter::Add(const FrameRecord& frame) {
    if (!file_) return;
    EncodeFrame(frame, frames_);
    if (++pending_ >= kFramesPerBlock) Flush();
}

// Does nothing without pending frames, so no empty block is written and Finish can call it freely.
void ReplayWriter::Flush() {
    if (!file_ || pending_ == 0) return;
    // The frame count leads the block's frames.
    payload_.clear();
    PutVar(payload_, static_cast<uint64_t>(pending_));
    payload_ += frames_;
    WriteBlock('F', payload_);
    frames_.clear();
    pending_ = 0;
}

// Pending frames go out first because ReadReplay refuses any block after 'E'.
void ReplayWriter::Finish(const nlohmann::json& end) {
    if (!file_) return;
    Flush();
    WriteBlock('E', Cbor(end));
    std::fclose(file_);
    file_ = nullptr;
}

bool ReadReplay(const std::string& path, Recording& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the replay " + path + ": " + std::strerror(errno);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = path + " is not a Spokes replay";
        return false;
    }
    Reader r(bytes, sizeof kMagic);
    const uint32_t format = r.U32();
    // The format is judged before the rest is parsed, since another format may lay it out
    // differently. A file too short to hold the number falls through to the "cut short" message.
    if (r.ok() && format != kFormat) {
        error = path + " is a replay of format " + std::to_string(format) + "; this Spokes " + GameVersion() +
                " plays format " + std::to_string(kFormat) + " only";
        return false;
    }
    const uint32_t rawSize = r.U32();
    const uint32_t headerSize = r.U32();
    const size_t headerAt = r.pos();
    // Bounds are checked by subtraction, left to right, so no step goes below zero; the last 4
    // bytes are the checksum.
    if (!r.ok() || headerSize > bytes.size() - headerAt || bytes.size() - headerAt - headerSize < 4) {
        error = path + " is cut short inside its header: it cannot be replayed";
        return false;
    }
    const std::string headerBytes = bytes.substr(headerAt, headerSize);
    Reader crc(bytes, headerAt + headerSize);
    if (crc.U32() != Crc32(headerBytes)) {
        error = path + " has a damaged header: it cannot be replayed";
        return false;
    }
    std::string raw;
    if (!Inflate(headerBytes, rawSize, raw)) {
        error = path + " has a damaged header: it cannot be replayed";
        return false;
    }
    // With exceptions turned off, bad CBOR comes back as a discarded value, tested next.
    out.header = nlohmann::json::from_cbor(raw, true, false, nlohmann::json::cbor_tag_handler_t::store);
    if (out.header.is_discarded() || !out.header.is_object()) {
        error = path + " has a header that cannot be read: it cannot be replayed";
        return false;
    }
    const std::string version = out.header.value("version", "");
    if (version != GameVersion()) {
        error = path + " was recorded by Spokes " + (version.empty() ? "(unknown)" : version) + "; this is Spokes " +
                GameVersion() + ", which cannot replay it";
        return false;
    }
    size_t pos = headerAt + headerSize + 4;
    while (pos < bytes.size()) {
        Reader b(bytes, pos);
        const char type = static_cast<char>(b.Byte());
        const uint64_t size = b.Var();
        const size_t at = b.pos();
        // pos still marks the start of this block, as it moves on after the checksum has passed,
        // so the message points at the block that failed.
        const auto cut = [&] {
            error = path + " is cut short after frame " + std::to_string(out.frames.size()) + " (byte " +
                    std::to_string(pos) + " of " + std::to_string(bytes.size()) + "): it cannot be replayed";
            return false;
        };
        if (!b.ok() || size > bytes.size() - at || bytes.size() - at - size < 4) return cut();
        const std::string payload = bytes.substr(at, size);
        Reader sum(bytes, at + size);
        if (sum.U32() != Crc32(payload)) {
            error = path + " is damaged after frame " + std::to_string(out.frames.size()) + " (byte " +
                    std::to_string(pos) + "): it cannot be replayed";
            return false;
        }
        pos = at + size + 4;
        if (out.end) {
            error = path + " goes on after its end: it cannot be replayed";
            return false;
        }
        if (type == 'E') {
            out.end = nlohmann::json::from_cbor(payload, true, false, nlohmann::json::cbor_tag_handler_t::store);
            if (out.end->is_discarded()) return error = path + " has an end that cannot be read", false;
            continue;
        }
        Reader f(payload);
        // An unknown type gets a count of zero, skips the loop and is refused below.
        const uint64_t n = type == 'F' ? f.Var() : 0;
        for (uint64_t i = 0; i < n && f.ok(); ++i) {
            FrameRecord frame;
            if (!DecodeFrame(f, frame)) break;
            out.frames.push_back(std::move(frame));
        }
        // The frames must use up the payload exactly; bytes left over mean that the count and the
        // content disagree.
        if (type != 'F' || !f.ok() || !f.atEnd()) {
            error = path + " holds a block it cannot read after frame " + std::to_string(out.frames.size()) +
                    ": it cannot be replayed";
            return false;
        }
    }
    return true;
}

} // namespace replay
