// AudioClip: immutable PCM samples with their rate and channel count, WAV files, and the named clip library.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial/FieldVisitor.h"

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    // Interleaved samples in -1..1; channels is 1 or 2. Every live clip can be found by name.
    static AudioClipPtr Create(std::string name, int channels, int frequency, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one value per channel each).
    int64_t samples() const { return static_cast<int64_t>(data_.size()) / channels_; }
    // Seconds at pitch 1.
    double length() const { return frequency_ > 0 ? static_cast<double>(samples()) / frequency_ : 0.0; }
    const std::vector<float>& data() const { return data_; }
    // Unique for the life of the process; the audio device keys its buffers by it.
    uint64_t id() const { return id_; }

    // 16-bit PCM WAV.
    bool SaveWav(const std::string& path, std::string& error) const;
    // PCM 8/16/24/32-bit or 32-bit float, mono or stereo; nullptr with the reason on bad input.
    static AudioClipPtr LoadWav(const std::string& path, const std::string& name, std::string& error);
    static AudioClipPtr DecodeWav(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error);

    AudioClip(std::string name, int channels, int frequency, std::vector<float> samples, uint64_t id);

private:
    std::string name_;
    int channels_;
    int frequency_;
    std::vector<float> data_;
    uint64_t id_;
};

// Clips by name: every clip created in code while it lives, clips kept with Add, and
// <assets>/audio/<name>.wav loaded on first request.
class AudioClipLibrary {
public:
    // Keeps the clip alive and findable until Clear.
    static void Add(const AudioClipPtr& clip);
    // nullptr with the reason when no live clip has the name and no WAV file loads.
    static AudioClipPtr Get(const std::string& name, std::string& error);
    static AudioClipPtr Get(const std::string& name);
    static void Clear();
    // Names usable as file names: letters, digits, '_', '-', '.', not starting with '.'.
    static bool IsValidName(const std::string& name);

private:
    friend class AudioClip;
    static void Track(const std::shared_ptr<const AudioClip>& clip);
};

// Scene data holds a clip by its library name (or null).
template <> struct FieldCodec<AudioClipPtr> {
    static bool Read(const Json& j, AudioClipPtr& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const AudioClipPtr& v, SerialContext&);
};

} // namespace engine
