// WavWriter: streams 16-bit PCM into a WAV file as it is mixed, with named cue points; the sizes are fixed up at Close.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace engine {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter(); // closes, quietly
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates or truncates the file and writes its header; false with the reason when it cannot.
    bool Open(const std::string& path, int channels, int frequency, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames handed in so far, written or not: the recording's clock.
    int64_t frames() const { return frames_; }
    double seconds() const { return frequency_ > 0 ? static_cast<double>(frames_) / frequency_ : 0.0; }

    // Interleaved samples, channels() per frame.
    void Append(const int16_t* samples, size_t frames);
    // A named marker at a frame: editors show it, and it says where a sound began.
    void Mark(int64_t frame, const std::string& label);
    // Writes the markers and the final sizes; false with the reason when any part of the file was not written.
    bool Close(std::string& error);

private:
    void Put(const void* bytes, size_t size);

    struct Cue {
        uint32_t frame;
        std::string label;
    };
    std::FILE* file_ = nullptr;
    std::string path_;
    int channels_ = 0, frequency_ = 0;
    int64_t frames_ = 0;
    uint64_t dataBytes_ = 0; // what the data chunk holds
    bool failed_ = false, full_ = false;
    std::vector<Cue> cues_;
};

} // namespace engine
