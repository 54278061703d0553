// WavWriter: RIFF header first with the sizes left open, the PCM as it comes, then the cue list and the sizes.
#include "platform/audio/WavWriter.h"

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Streams interleaved 16-bit samples to a WAV file, keeping just the markers in memory until the
// end. Open resets the state and writes a provisional header, Append and Mark do nothing while no
// file is open, and Close adds the tail and patches the header. Write errors are sticky: once Put
// sets failed_, later writes are skipped and the loss surfaces in Close's result, not in Append.
// full_ latches in the same way when the size limit is reached.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// These offsets mirror the order in which Open builds the header: 12 bytes up to WAVE and 24 of
// format chunk, then the data tag, which puts its size at 40 and the first sample at 44.
constexpr long kRiffSizeAt = 4, kDataSizeAt = 40, kHeaderBytes = 44;
// RIFF sizes are 32-bit; the data stops short so the cue list still fits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (64ull << 20);

} // namespace

WavWriter::~WavWriter() {
    std::string ignored;
    Close(ignored);
}

// An earlier recording is finished first and its error dropped, even if the new layout is then
// rejected.
bool WavWriter::Open(const std::string& path, int channels, int frequency, std::string& error) {
    std::string ignored;
    Close(ignored);
    if (channels < 1 || channels > 2 || frequency < 1000) {
        error = "unsupported WAV layout";
        return false;
    }
    file_ = std::fopen(path.c_str(), "wbe");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    channels_ = channels;
    frequency_ = frequency;
    frames_ = 0;
    dataBytes_ = 0;
    failed_ = full_ = false;
    cues_.clear();
    std::vector<uint8_t> h;
    PutTag(h, "RIFF");
    PutU32(h, 0);
    PutTag(h, "WAVE");
    PutTag(h, "fmt ");
    PutU32(h, 16);
    PutU16(h, 1); // PCM
    PutU16(h, static_cast<uint16_t>(channels));
    PutU32(h, static_cast<uint32_t>(frequency));
    // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
    PutU32(h, static_cast<uint32_t>(frequency * channels * 2));
    PutU16(h, static_cast<uint16_t>(channels * 2));
    PutU16(h, 16);
    PutTag(h, "data");
    PutU32(h, 0);
    Put(h.data(), h.size());
    if (failed_) {
        error = "cannot write " + path;
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

void WavWriter::Put(const void* bytes, size_t size) {
    if (!failed_ && std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
}

void WavWriter::Append(const int16_t* samples, size_t frames) {
    if (!file_) return;
    // Counted before the limit check, so the clock keeps running when samples are dropped.
    frames_ += static_cast<int64_t>(frames);
    const uint64_t bytes = frames * static_cast<uint64_t>(channels_) * 2;
    // A block that would pass the limit is dropped whole, and full_ keeps a later, smaller block
    // from landing after the gap.
    if (full_ || dataBytes_ + bytes > kMaxDataBytes) {
        full_ = true;
        return;
    }
    // Little-endian on every machine the game runs on, so the samples go out as they are.
    Put(samples, bytes);
    dataBytes_ += bytes;
}

void WavWriter::Mark(int64_t frame, const std::string& label) {
    if (!file_ || full_ || frame < 0) return;
    cues_.push_back({static_cast<uint32_t>(frame), label});
}

bool WavWriter::Close(std::string& error) {
    if (!file_) return true;
    std::vector<uint8_t> tail;
    if (!cues_.empty()) {
        PutTag(tail, "cue ");
        // The chunk size covers the 4-byte count and 24 bytes per cue, so two cues give 52.
        PutU32(tail, static_cast<uint32_t>(4 + 24 * cues_.size()));
        PutU32(tail, static_cast<uint32_t>(cues_.size()));
        for (size_t i = 0; i < cues_.size(); ++i) {
            PutU32(tail, static_cast<uint32_t>(i + 1)); // cue id
            PutU32(tail, cues_[i].frame);               // play order position
            PutTag(tail, "data");
            PutU32(tail, 0); // chunk start
            PutU32(tail, 0); // block start
            PutU32(tail, cues_[i].frame);
        }
        std::vector<uint8_t> labels;
        PutTag(labels, "adtl");
        for (size_t i = 0; i < cues_.size(); ++i) {
            const std::string& text = cues_[i].label;
            // Id, text and terminating zero: "Go" gives 4 + 2 + 1 = 7. That is odd, so a pad byte
            // follows which this size leaves out but the enclosing LIST size includes.
            const uint32_t size = static_cast<uint32_t>(4 + text.size() + 1);
            PutTag(labels, "labl");
            PutU32(labels, size);
            PutU32(labels, static_cast<uint32_t>(i + 1));
            labels.insert(labels.end(), text.begin(), text.end());
            labels.push_back(0);
            if (size & 1) labels.push_back(0);
        }
        PutTag(tail, "LIST");
        PutU32(tail, static_cast<uint32_t>(labels.size()));
        tail.insert(tail.end(), labels.begin(), labels.end());
    }
    // Without cues the tail is empty, and writing zero bytes counts as success.
    Put(tail.data(), tail.size());
    // The data chunk is whole frames of 16-bit samples, always even, so no pad byte sits before the cues.
    const uint64_t riff = kHeaderBytes - 8 + dataBytes_ + tail.size();
    std::vector<uint8_t> size;
    PutU32(size, static_cast<uint32_t>(riff));
    if (std::fseek(file_, kRiffSizeAt, SEEK_SET) != 0) failed_ = true;
    Put(size.data(), 4);
    size.clear();
    PutU32(size, static_cast<uint32_t>(dataBytes_));
    if (std::fseek(file_, kDataSizeAt, SEEK_SET) != 0) failed_ = true;
    Put(size.data(), 4);
    // Closing flushes buffered data, so a failure here can mean lost samples.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    if (failed_)
        error = "could not write all of " + path_;
    else if (full_)
        error = path_ + " is full: the recording stops at " + std::to_string(dataBytes_ >> 20) + " MB";
    return !failed_ && !full_;
}

} // namespace engine
