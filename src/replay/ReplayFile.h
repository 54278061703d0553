// ReplayFile: the .replay format. A fixed start (magic, format number), a header, then blocks of about a
// second of frames, each with its length and checksum, so a killed run leaves every whole block readable;
// an end block closes a run that finished.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Outcomes.h"
#include "platform/render/Input.h"

namespace replay {

constexpr uint32_t kFormat = 1;
// The game's version: a replay is played only by the version that recorded it.
const char* GameVersion();

// What came into one frame from outside the simulation.
struct FrameRecord {
    int64_t deltaNs = -1;     // the frame's real time; -1: the headless 1/60 s
    int64_t clockDeltaMs = 0; // the wall clock since the previous frame
    std::vector<engine::QueuedInput> inputs;
    std::vector<engine::Outcomes::Entry> outcomes;
    std::vector<uint8_t> focus; // the window losing (1) and regaining (0) focus, in order
    std::optional<std::pair<int, int>> screen;
    std::optional<int> routed;       // the route tables' answer changed
    std::optional<int> mode;         // the reachability mode changed (engine::ReachabilityMode)
    std::optional<std::string> quit; // a quit asked before the frame ran (window closed)
    void Clear();
};

void EncodeFrame(const FrameRecord& frame, std::string& out);

// Writes a recording as it goes: whole blocks only, flushed when written.
class ReplayWriter {
public:
    ~ReplayWriter();
    bool Open(const std::string& path, const nlohmann::json& header, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }
    // Frames gather into a block, written once it holds kFramesPerBlock.
    void Add(const FrameRecord& frame);
    void Flush();
    // The end block, then the file is closed.
    void Finish(const nlohmann::json& end);
    static constexpr int kFramesPerBlock = 60;

private:
    void WriteBlock(char type, const std::string& payload);
    std::FILE* file_ = nullptr;
    std::string frames_, payload_, block_; // kept between blocks: a steady frame allocates nothing
    int pending_ = 0;
};

struct Recording {
    nlohmann::json header;
    std::vector<FrameRecord> frames;
    std::optional<nlohmann::json> end; // absent: the run was ended before it could close its file
};

// Reads a whole file; false with a message naming the file and what is wrong (another version, cut short,
// damaged, not a replay).
bool ReadReplay(const std::string& path, Recording& out, std::string& error);

} // namespace replay
