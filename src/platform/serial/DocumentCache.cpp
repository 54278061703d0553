// DocumentCache: the binary form of JSON documents, and its files checked against their sources.
#include "platform/serial/DocumentCache.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/core/Log.h"
#include "platform/serial/JsonFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// "SPKD", then the format's number: a file of another format is rebuilt, not misread.
constexpr char kMagic[4] = {'S', 'P', 'K', 'D'};
// Raise this whenever the tags or the byte layout change; the tag letters below are stored in the
// files, so altering one changes the format too.
constexpr uint32_t kFormat = 1;

// Value tags. Arrays whose items are all of one number kind are packed: mesh data is most of a level.
enum Tag : uint8_t {
    kNull = 'n',
    kFalse = 'f',
    kTrue = 't',
    kInt = 'i',      // int64
    kUnsigned = 'u', // uint64
    kDouble = 'd',
    kString = 's',    // u32 length, bytes
    kArray = 'a',     // u32 count, values
    kObject = 'o',    // u32 count, (u32 key length, key bytes, value) pairs in order
    kDoubles = 'D',   // u32 count, doubles
    kInts32 = 'I',    // u32 count, int32s (an array of signed integers: one was negative)
    kUnsigned32 = 'U' // u32 count, uint32s
};

// Copies the value's bytes in the machine's own order; Decoder::Get reads them back the same way.
template <class T> void Put(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

void PutCount(std::string& out, size_t n) { Put(out, static_cast<uint32_t>(n)); }

// The tag an array packs under, or kArray when its items differ.
Tag PackedTag(const Json::array_t& a) {
    // Has to come first, as front() on an empty array is undefined.
    if (a.empty()) return kArray;
    // Packing drops the tag of each item, so all must be of one kind: [1, 2.5] holds an unsigned
    // and a double and stays kArray, which lets each come back as it was.
    const auto first = a.front().type();
    for (const Json& v : a)
        if (v.type() != first) return kArray;
    switch (first) {
    case Json::value_t::number_float:
        return kDoubles;
    // One value too big for 32 bits sends the whole array to kArray. When it fits, [0, 1, 2] takes
    // 1 + 4 + 3 * 4 = 17 bytes instead of 1 + 4 + 3 * 9 = 32.
    case Json::value_t::number_unsigned:
        for (const Json& v : a)
            if (v.get<uint64_t>() > std::numeric_limits<uint32_t>::max()) return kArray;
        return kUnsigned32;
    case Json::value_t::number_integer:
        for (const Json& v : a) {
            const auto x = v.get<int64_t>();
            if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) return kArray;
        }
        return kInts32;
    default:
        return kArray;
    }
}

// Appends one value as a tag followed by its data, calling itself for the items of plain arrays
// and objects. Decoder::Value mirrors it, so a change to either needs the same change in the
// other.
void Encode(const Json& v, std::string& out) {
    switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        out += static_cast<char>(kNull);
        return;
    case Json::value_t::boolean:
        out += static_cast<char>(v.get<bool>() ? kTrue : kFalse);
        return;
    case Json::value_t::number_integer:
        out += static_cast<char>(kInt);
        Put(out, v.get<int64_t>());
        return;
    case Json::value_t::number_unsigned:
        out += static_cast<char>(kUnsigned);
        Put(out, v.get<uint64_t>());
        return;
    case Json::value_t::number_float:
        out += static_cast<char>(kDouble);
        Put(out, v.get<double>());
        return;
    case Json::value_t::string: {
        const auto& s = v.get_ref<const std::string&>();
        out += static_cast<char>(kString);
        PutCount(out, s.size());
        out += s;
        return;
    }
    case Json::value_t::binary: // never in a parsed text
        out += static_cast<char>(kNull);
        return;
    case Json::value_t::array: {
        const auto& a = v.get_ref<const Json::array_t&>();
        const Tag tag = PackedTag(a);
        out += static_cast<char>(tag);
        PutCount(out, a.size());
        // Packed items go out bare, without tags. The narrowing casts lose nothing because
        // PackedTag has checked the range of each item.
        for (const Json& item : a) {
            if (tag == kDoubles)
                Put(out, item.get<double>());
            else if (tag == kUnsigned32)
                Put(out, static_cast<uint32_t>(item.get<uint64_t>()));
            else if (tag == kInts32)
                Put(out, static_cast<int32_t>(item.get<int64_t>()));
            else
                Encode(item, out);
        }
        return;
    }
    case Json::value_t::object: {
        out += static_cast<char>(kObject);
        PutCount(out, v.size());
        for (auto it = v.begin(); it != v.end(); ++it) {
            PutCount(out, it.key().size());
            out += it.key();
            Encode(it.value(), out);
        }
        return;
    }
    }
}

// Reads the bytes Encode writes, moving p_ forward through a view it does not own, so the input
// must outlive it. Every length is checked against what is left before it is used, and the first
// failure ends the whole decode with its reason in why_.
class Decoder {
public:
    explicit Decoder(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool Document(Json& out, std::string& error) {
        if (!Value(out, 0)) {
            error = why_;
            return false;
        }
        // A valid value followed by more bytes is refused as well, so the input has to be exactly
        // one document.
        if (p_ != end_) {
            error = "bytes left over after the document";
            return false;
        }
        return true;
    }

private:
    // Returns false so that a check can fail and return in one statement. It keeps only the
    // pointer, so pass string literals.
    bool Fail(const char* why) {
        why_ = why;
        return false;
    }
    template <class T> bool Get(T& v) {
        // p_ never passes end_, so the difference is not negative and the cast to size_t is sound.
        // The copy below goes through memcpy because values sit at unaligned offsets.
        if (static_cast<size_t>(end_ - p_) < sizeof(T)) return Fail("cut short");
        std::memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        return true;
    }
    // A count of items each at least `least` bytes long, which the rest of the input must hold.
    bool Count(uint32_t& n, size_t least) {
        if (!Get(n)) return false;
        // Stops a damaged count before any memory is reserved for it: 1000000 doubles would need
        // 8000000 bytes, so with 100 left it fails here. The product is taken in 64 bits, where a
        // 32-bit count times these small sizes cannot overflow.
        if (static_cast<uint64_t>(n) * least > static_cast<uint64_t>(end_ - p_))
            return Fail("a count runs past the end");
        return true;
    }
    bool Text(std::string& s) {
        uint32_t n = 0;
        if (!Count(n, 1)) return false;
        s.assign(p_, n);
        p_ += n;
        return true;
    }
    // Does no bounds checks of its own: Count must already have passed for n items of sizeof(T). T
    // is the stored type and J the wider one handed to Json, so a uint32 comes back as the
    // unsigned 64-bit kind that Encode saw.
    template <class T, class J> bool Packed(Json& out, uint32_t n) {
        auto& a = *out.get_ptr<Json::array_t*>();
        a.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            T x;
            std::memcpy(&x, p_, sizeof(T));
            p_ += sizeof(T);
            a.emplace_back(static_cast<J>(x));
        }
        return true;
    }

    // Decodes one value and, through recursion, what it contains. On failure out may be left half
    // filled, which is why DecodeDocument works on a local.
    bool Value(Json& out, int depth) {
        uint8_t tag = 0;
        if (!Get(tag)) return false;
        switch (tag) {
        case kNull:
            out = nullptr;
            return true;
        case kFalse:
        case kTrue:
            out = tag == kTrue;
            return true;
        case kInt: {
            int64_t x = 0;
            if (!Get(x)) return false;
            out = x;
            return true;
        }
        case kUnsigned: {
            uint64_t x = 0;
            if (!Get(x)) return false;
            out = x;
            return true;
        }
        case kDouble: {
            double x = 0;
            if (!Get(x)) return false;
            out = x;
            return true;
        }
        case kString: {
            std::string s;
            if (!Text(s)) return false;
            out = std::move(s);
            return true;
        }
        default:
            break;
        }
        // Only containers get this far with a known tag, so scalars are still accepted at the
        // deepest level. The limit bounds the recursion, and with it the stack that a damaged or
        // odd input can use.
        if (depth >= kMaxJsonDepth) return Fail("nests too deeply");
        uint32_t n = 0;
        switch (tag) {
        case kDoubles:
            if (!Count(n, sizeof(double))) return false;
            out = Json::array();
            return Packed<double, double>(out, n);
        case kUnsigned32:
            if (!Count(n, sizeof(uint32_t))) return false;
            out = Json::array();
            return Packed<uint32_t, uint64_t>(out, n);
        case kInts32:
            if (!Count(n, sizeof(int32_t))) return false;
            out = Json::array();
            return Packed<int32_t, int64_t>(out, n);
        case kArray: {
            // The smallest value is a lone tag byte, such as null, hence at least 1 byte per item.
            if (!Count(n, 1)) return false;
            out = Json::array();
            auto& a = *out.get_ptr<Json::array_t*>();
            // Sized in full before the loop, so the references to items stay valid while nested
            // values are decoded.
            a.resize(n);
            for (auto& item : a)
                if (!Value(item, depth + 1)) return false;
            return true;
        }
        case kObject: {
            // The smallest member is 5 bytes: a 4-byte length for an empty key, then a 1-byte
            // value.
            if (!Count(n, 5)) return false;
            out = Json::object();
            auto& m = *out.get_ptr<Json::object_t*>();
            m.reserve(n);
            std::string key;
            for (uint32_t i = 0; i < n; ++i) {
                if (!Text(key)) return false;
                // The writer saw unique keys; a repeat means the bytes are not its.
                for (auto& kv : m)
                    if (kv.first == key) return Fail("a key repeats");
                // Appends at the end, which preserves the order of the keys; the null is a
                // placeholder that the next line decodes into.
                m.emplace_back(key, nullptr);
                if (!Value(m.back().second, depth + 1)) return false;
            }
            return true;
        }
        default:
            return Fail("an unknown value tag");
        }
    }

    // The next unread byte.
    const char* p_;
    const char* end_;
    const char* why_ = "";
};

// The cache file's fixed head: what it was built from and what follows.
struct Head {
    char magic[4];
    uint32_t format;
    uint64_t sourceSize, sourceHash, payloadSize, payloadHash;
};
// 4 + 4 + 4 * 8 = 40 leaves no padding, so the struct can be copied to and from the file as raw
// bytes, with the payload starting right behind it.
static_assert(sizeof(Head) == 40);

// Gives an empty string when the file cannot be opened, is empty, is too large or reads short.
// CheckCached then reports it as shorter than its header.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // tellg gives -1 on failure, which the first test catches as well. The upper bound is checked
    // before the buffer is allocated.
    if (size <= 0 || static_cast<uint64_t>(size) > 4 * kMaxJsonBytes) return {};
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(bytes.data(), size);
    if (!in) return {};
    return bytes;
}

// Why a cached form cannot stand for the source; empty when it can (doc then holds it).
std::string CheckCached(const std::string& bytes, std::string_view source, Json& doc, bool& stale) {
    // Set only for a changed source or another format, which are expected in normal use; Read logs
    // those more quietly than damage.
    stale = false;
    Head head{};
    if (bytes.size() < sizeof(Head)) return "shorter than its header";
    std::memcpy(&head, bytes.data(), sizeof(Head));
    if (std::memcmp(head.magic, kMagic, sizeof kMagic) != 0) return "not a cache file";
    if (head.format != kFormat) {
        stale = true;
        return "written in another format";
    }
    // The sizes are compared first, so the source is hashed only when they agree.
    if (head.sourceSize != source.size() || head.sourceHash != ContentHash64(source)) {
        stale = true;
        return "its source has changed";
    }
    std::string_view payload(bytes.data() + sizeof(Head), bytes.size() - sizeof(Head));
    // The size and hash are checked before decoding, so a cut or altered payload is normally
    // caught here and not halfway through the decoder.
    if (head.payloadSize != payload.size()) return "cut short or overlong";
    if (head.payloadHash != ContentHash64(payload)) return "damaged (its bytes do not match their hash)";
    std::string why;
    if (!DecodeDocument(payload, doc, why)) return "undecodable: " + why;
    return {};
}

// Failure is logged and not returned, because the caller already holds the parsed document and can
// go on without a cache file.
void WriteCached(const std::string& cachePath, std::string_view source, const Json& doc) {
    const std::string payload = EncodeDocument(doc);
    Head head{};
    std::memcpy(head.magic, kMagic, sizeof kMagic);
    head.format = kFormat;
    head.sourceSize = source.size();
    head.sourceHash = ContentHash64(source);
    head.payloadSize = payload.size();
    head.payloadHash = ContentHash64(payload);
    std::error_code ec;
    fs::create_directories(fs::path(cachePath).parent_path(), ec);
    // Written beside its place and renamed over it: a reader sees the old file or the whole new one.
    const std::string tmp = cachePath + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&head), sizeof head);
        out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
        // A failed open or write leaves the stream in a failed state, so this one test covers
        // those and the flush.
        if (!out.flush()) {
            out.close();
            fs::remove(tmp, ec);
            Log::Warning("scene", "cannot write the cache file " + cachePath + "; the JSON is read each time");
            return;
        }
    }
    // The block above has closed the stream by now, so the complete file is what gets renamed.
    fs::rename(tmp, cachePath, ec);
    if (ec) {
        fs::remove(tmp, ec);
        Log::Warning("scene", "cannot write the cache file " + cachePath + ": " + ec.message());
    }
}

} // namespace

// Serves for spotting changed or damaged content and for naming cache files; it is not a
// cryptographic hash. Its results are stored on disk, so altering it makes existing cache files
// miss.
uint64_t ContentHash64(std::string_view bytes) {
    // Four independent FNV-style lanes over 8-byte words, then the tail: fast on a megabyte.
    constexpr uint64_t kPrime = 0x100000001b3ull;
    uint64_t lane[4] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full};
    const char* p = bytes.data();
    size_t n = bytes.size();
    // Each round feeds 8 bytes to each of the four lanes. An input of 100 bytes takes three
    // rounds, 96 bytes, and leaves 4 for the tail loop.
    while (n >= 32) {
        for (uint64_t& h : lane) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * kPrime;
            // Multiplication carries changes only towards the high bits; the shift folds them back
            // into the low ones.
            h ^= h >> 29;
            p += 8;
        }
        n -= 32;
    }
    // Starting from the length sets apart inputs that differ only in how many bytes they have.
    uint64_t h = bytes.size() * kPrime;
    for (uint64_t l : lane)
        h = (h ^ l) * kPrime, h ^= h >> 31;
    // Takes the last 0 to 31 bytes one at a time. The unsigned cast keeps bytes above 127 from
    // being sign-extended where char is signed.
    for (; n; --n, ++p)
        h = (h ^ static_cast<unsigned char>(*p)) * kPrime;
    return h ^ (h >> 33);
}

std::string EncodeDocument(const Json& doc) {
    std::string out;
    Encode(doc, out);
    return out;
}

// Decodes into a local and moves it out at the end, so doc is untouched on failure.
bool DecodeDocument(std::string_view bytes, Json& doc, std::string& error) {
    Json out;
    Decoder d(bytes);
    if (!d.Document(out, error)) return false;
    doc = std::move(out);
    return true;
}

namespace {
// Empty until SetFolder is called, and an empty folder turns caching off.
std::string& CacheFolder() {
    static std::string folder;
    return folder;
}
} // namespace

void DocumentCache::SetFolder(std::string folder) { CacheFolder() = std::move(folder); }
const std::string& DocumentCache::Folder() { return CacheFolder(); }

std::string DocumentCache::CachePathFor(const std::string& path) {
    const std::string& folder = Folder();
    if (folder.empty()) return {};
    std::error_code ec;
    // Resolves relative parts and links, so different spellings of one path, such as a/b.json and
    // a/../a/b.json, lead to the same cache file.
    fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) full = path;
    // The stem keeps the folder readable; the path's hash keeps two files of one name apart.
    const std::string whole = full.string();
    // 16 hex digits for 64 bits, plus the terminating zero. The format pads with zeros, so the
    // suffix has a fixed length.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(ContentHash64(whole)));
    return folder + "/" + full.stem().string() + "-" + hex + ".bin";
}

// The source text is read on each call, even when a cache file exists, since its size and hash
// decide whether that file still applies. What a hit saves is the parsing; a missing source fails
// regardless of the cache.
bool DocumentCache::Read(const std::string& path, Json& doc, std::string& error) {
    std::string text;
    if (!ReadJsonText(path, text, error)) return false;
    const std::string cachePath = CachePathFor(path);
    if (cachePath.empty()) return ParseJsonText(text, path, doc, error);

    std::error_code ec;
    // No cache file yet is the ordinary first run, so it goes on to parse without a message.
    if (fs::exists(cachePath, ec)) {
        bool stale = false;
        Json cached;
        const std::string why = CheckCached(ReadWhole(cachePath), text, cached, stale);
        if (why.empty()) {
            doc = std::move(cached);
            return true;
        }
        const std::string line = "cache file " + cachePath + " ignored: " + why + "; rebuilding it from " + path;
        if (stale)
            Log::Info("scene", line);
        else
            Log::Warning("scene", line);
    }
    Json parsed;
    if (!ParseJsonText(text, path, parsed, error)) return false;
    // Comes after a successful parse, so broken JSON is never cached, and before the move below,
    // which would leave parsed with nothing to encode.
    WriteCached(cachePath, text, parsed);
    doc = std::move(parsed);
    return true;
}

} // namespace engine
