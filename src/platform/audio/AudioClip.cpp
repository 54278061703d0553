// AudioClip: WAV decoding and encoding, and the library that finds clips by name.
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/core/Application.h"
#include "platform/core/FileSystem.h"

namespace engine {

namespace {

// Turns WAV bytes and raw sample lists into immutable clips, and finds clips by name. LoadWav
// reads a file into DecodeWav, which checks the header and converts the samples to floats; decoded
// and code-made clips alike go through Create. Create tidies the samples, assigns an id and
// registers a named clip in the shared Library, where Get looks before it tries a file. Scene data
// stores only the name and reads it back through Get.
std::atomic<uint64_t> g_nextClipId{1};

struct Library {
    // Weak entries: being listed here does not keep a clip alive, and an expired one sends Get to
    // the file.
    std::map<std::string, std::weak_ptr<const AudioClip>> live;
    std::map<std::string, AudioClipPtr> kept;
};
Library& Lib() {
    static Library lib;
    return lib;
}

// Little-endian by shifts, whatever the host's byte order or alignment: 44 AC 00 00 in hex gives
// 44100. The top byte is made unsigned before the shift, as a value from 128 up would not fit an
// int.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

constexpr uint16_t kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE;

float DecodeSample(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        uint32_t u = ReadU32(p);
        std::memcpy(&f, &u, 4);
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    switch (bits) {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1 and 192 gives 0.5.
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
        return static_cast<int16_t>(ReadU16(p)) / 32768.0f;
    case 24: {
        // The three bytes go into the top of the int so that the shift back carries the sign down:
        // FF FF FF becomes -256, then -1.
        int32_t v = (p[0] << 8) | (p[1] << 16) | (static_cast<int32_t>(p[2]) << 24);
        return static_cast<float>(v >> 8) / 8388608.0f;
    }
    default:
        return static_cast<float>(static_cast<int32_t>(ReadU32(p)) / 2147483648.0);
    }
}

} // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples, uint64_t id)
    : name_(std::move(name)), channels_(channels), frequency_(frequency), data_(std::move(samples)), id_(id) {}

AudioClipPtr AudioClip::Create(std::string name, int channels, int frequency, std::vector<float> samples) {
    // The clamp comes first because the modulo below would divide by 0 for no channels. In stereo,
    // 7 samples are cut to 6.
    channels = std::clamp(channels, 1, 2);
    frequency = std::max(frequency, 1);
    samples.resize(samples.size() - samples.size() % channels); // whole frames only
    for (float& s : samples)
        s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    auto clip =
        std::make_shared<const AudioClip>(std::move(name), channels, frequency, std::move(samples), g_nextClipId++);
    AudioClipLibrary::Track(clip);
    return clip;
}

bool AudioClip::SaveWav(const std::string& path, std::string& error) const {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = static_cast<uint32_t>(data_.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the fmt chunk, 8 for
    // the data header, then the samples.
    PutU32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, kFormatPcm);
    PutU16(out, static_cast<uint16_t>(channels_));
    PutU32(out, static_cast<uint32_t>(frequency_));
    PutU32(out, static_cast<uint32_t>(frequency_ * channels_ * 2));
    PutU16(out, static_cast<uint16_t>(channels_ * 2));
    PutU16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, dataBytes);
    // Scaling by 32767 keeps 1.0 inside 16 bits. DecodeSample divides by 32768, so a full-scale
    // sample reads back as about 0.99997.
    for (float s : data_)
        PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))));
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!f) error = "cannot write " + path;
    return static_cast<bool>(f);
}

AudioClipPtr AudioClip::LoadWav(const std::string& path, const std::string& name, std::string& error) {
    std::string text;
    if (!ReadFileText(path, text)) {
        error = path + ": cannot open";
        return nullptr;
    }
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    auto clip = DecodeWav(bytes, name, error);
    if (!clip) error = path + ": " + error;
    return clip;
}

AudioClipPtr AudioClip::DecodeWav(const std::vector<uint8_t>& b, const std::string& name, std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    int channels = 0, rate = 0, bits = 0;
    uint16_t format = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Walks the chunks in whatever order they come and skips unknown ones. The condition
    // guarantees a full 8-byte chunk header, which also keeps avail from wrapping below 0.
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint8_t* chunk = b.data() + pos;
        size_t size = ReadU32(chunk + 4);
        size_t avail = b.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > avail) {
                error = "broken fmt chunk";
                return nullptr;
            }
            format = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            rate = static_cast<int>(ReadU32(chunk + 12));
            bits = ReadU16(chunk + 22);
            // The extensible format keeps its real code in the first two bytes of the sub-format,
            // 24 bytes into the chunk body; a size of 40 ensures they are there.
            if (format == kFormatExtensible && size >= 40) format = ReadU16(chunk + 32); // sub-format GUID
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = std::min(size, avail); // a writer that never fixed the size up: take what is there
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        pos += 8 + size + (size & 1);
    }
    if (!format) {
        error = "no fmt chunk";
        return nullptr;
    }
    if (!data) {
        error = "no data chunk";
        return nullptr;
    }
    bool isFloat = format == kFormatFloat;
    if (!(format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(isFloat && bits == 32)) {
        error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        error = std::to_string(channels) + " channels (mono or stereo only)";
        return nullptr;
    }
    if (rate < 1000 || rate > 384000) {
        error = "sample rate " + std::to_string(rate) + " out of range";
        return nullptr;
    }
    const size_t bytesPer = bits / 8;
    // Rounds down to whole frames: 11 bytes of 16-bit stereo hold 5 samples, of which 4 are used.
    // The checks above keep both divisors above 0.
    const size_t count = dataSize / bytesPer / channels * channels;
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = DecodeSample(data + i * bytesPer, bits, isFloat);
    return Create(name, channels, rate, std::move(samples));
}

// ---- library ----------------------------------------------------------------------------------

void AudioClipLibrary::Track(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip->name().empty()) Lib().live[clip->name()] = clip;
}

void AudioClipLibrary::Add(const AudioClipPtr& clip) {
    if (!clip || clip->name().empty()) return;
    Lib().kept[clip->name()] = clip;
    Lib().live[clip->name()] = clip;
}

// Get builds a file path from the name, so separators are refused, and the leading dot rule shuts
// out '..'. The length is in bytes.
bool AudioClipLibrary::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

AudioClipPtr AudioClipLibrary::Get(const std::string& name, std::string& error) {
    auto& lib = Lib();
    // Live clips are matched before the name check, so a clip made in code may have a name that no
    // file could.
    if (auto it = lib.live.find(name); it != lib.live.end()) {
        if (auto clip = it->second.lock()) return clip;
    }
    if (!IsValidName(name)) {
        error = "audio clip name \"" + name +
                "\" is not a valid file name (1 to 128 letters, digits, '_', '-' or '.', not starting with '.')";
        return nullptr;
    }
    const std::string path = Application::AssetsDir() + "/audio/" + name + ".wav";
    auto clip = AudioClip::LoadWav(path, name, error);
    if (!clip) {
        error = "no audio clip named \"" + name + "\" (" + error + ")";
        return nullptr;
    }
    lib.kept[name] = clip; // loaded files stay, as assets do
    return clip;
}

AudioClipPtr AudioClipLibrary::Get(const std::string& name) {
    std::string ignored;
    return Get(name, ignored);
}

// Clips held elsewhere live on but can no longer be found by name.
void AudioClipLibrary::Clear() {
    Lib().kept.clear();
    Lib().live.clear();
}

// ---- scene data -------------------------------------------------------------------------------

bool FieldCodec<AudioClipPtr>::Read(const Json& j, AudioClipPtr& v, std::string& err, SerialContext&,
                                    const std::string&) {
    // Emptied first, so a wrong type or failed lookup leaves null rather than the old clip. A JSON
    // null is valid and means no clip.
    v.reset();
    if (j.is_null()) return true;
    if (!j.is_string()) {
        err = "expected an audio clip name or null";
        return false;
    }
    v = AudioClipLibrary::Get(j.get<std::string>(), err);
    return v != nullptr;
}

Json FieldCodec<AudioClipPtr>::Write(const AudioClipPtr& v, SerialContext&) {
    if (!v) return nullptr;
    return v->name();
}

} // namespace engine
