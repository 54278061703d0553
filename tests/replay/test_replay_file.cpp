// The .replay file: what a frame holds comes back as it went in, a killed run's whole blocks still read,
// and a file that is cut, damaged or from another version is refused with a message saying so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/TestDir.h"
#include "replay/ReplayFile.h"

namespace fs = std::filesystem;
using replay::FrameRecord;

namespace {

// All fields at their defaults, which covers a frame that has nothing to record.
FrameRecord Headless() { return {}; }
FrameRecord Desktop() {
    FrameRecord f;
    // One sixtieth of a second in nanoseconds; the clock delta below is the same step in whole
    // milliseconds.
    f.deltaNs = 16'666'667;
    f.clockDeltaMs = 17;
    return f;
}
FrameRecord Pointers() {
    FrameRecord f;
    f.inputs.push_back({engine::QueuedInput::Kind::Pointer, engine::PointerEventType::Down, 0, {12.5f, 900.25f}});
    // A negative coordinate and a very small one, which rounding or a fixed-point format would
    // lose.
    f.inputs.push_back({engine::QueuedInput::Kind::Pointer, engine::PointerEventType::Move, 3, {-1.0f, 1e-7f}});
    // 1 << 40 does not fit in 32 bits, so a source id narrowed on its way through the file would
    // come back different.
    f.inputs.push_back({engine::QueuedInput::Kind::Pointer, engine::PointerEventType::Cancel, 1LL << 40, {0, 0}});
    return f;
}
FrameRecord KeysAndText() {
    FrameRecord f;
    f.inputs.push_back({engine::QueuedInput::Kind::Key, {}, 0, {}, engine::Key::Escape, true});
    f.inputs.push_back({engine::QueuedInput::Kind::Key, {}, 0, {}, engine::Key::F12, false});
    f.inputs.push_back({engine::QueuedInput::Kind::Text, {}, 0, {}, engine::Key::None, false, "é ok"});
    return f;
}
FrameRecord Outside() {
    FrameRecord f;
    f.clockDeltaMs = -3600'000; // the wall clock set back an hour
    // The explicit length keeps the nul inside the payload: 4 + 1 + 8 = 13 bytes. Built from the
    // literal alone, the string would end after "body".
    f.outcomes.push_back({engine::Outcomes::Channel::Web, 7, std::string("body\0with nul", 13)});
    f.outcomes.push_back({engine::Outcomes::Channel::Dependencies, 0, "\x02"});
    f.focus = {1, 0, 1};
    f.screen = std::pair{1080, 1920};
    f.routed = 0;
    f.mode = 2;
    f.quit = "window closed";
    return f;
}

// The sizes are asserted before the loops index both vectors. A fatal failure leaves only this
// helper, and the calling test goes on to its next frame.
void ExpectSame(const FrameRecord& a, const FrameRecord& b) {
    EXPECT_EQ(a.deltaNs, b.deltaNs);
    EXPECT_EQ(a.clockDeltaMs, b.clockDeltaMs);
    ASSERT_EQ(a.inputs.size(), b.inputs.size());
    for (size_t i = 0; i < a.inputs.size(); ++i) {
        EXPECT_EQ(a.inputs[i].kind, b.inputs[i].kind);
        EXPECT_EQ(a.inputs[i].type, b.inputs[i].type);
        EXPECT_EQ(a.inputs[i].source, b.inputs[i].source);
        EXPECT_EQ(a.inputs[i].position, b.inputs[i].position); // bit for bit: the positions feed the game
        EXPECT_EQ(a.inputs[i].key, b.inputs[i].key);
        EXPECT_EQ(a.inputs[i].down, b.inputs[i].down);
        EXPECT_EQ(a.inputs[i].text, b.inputs[i].text);
    }
    ASSERT_EQ(a.outcomes.size(), b.outcomes.size());
    for (size_t i = 0; i < a.outcomes.size(); ++i) {
        EXPECT_EQ(a.outcomes[i].channel, b.outcomes[i].channel);
        EXPECT_EQ(a.outcomes[i].id, b.outcomes[i].id);
        EXPECT_EQ(a.outcomes[i].payload, b.outcomes[i].payload);
    }
    EXPECT_EQ(a.focus, b.focus);
    EXPECT_EQ(a.screen, b.screen);
    EXPECT_EQ(a.routed, b.routed);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.quit, b.quit);
}

// The default is the running game's own version, which the reader accepts; passing another
// produces a file it must refuse. The round-trip test reads the seed back.
nlohmann::json Header(const std::string& version = replay::GameVersion()) {
    return {{"version", version}, {"seed", 5}};
}

// Binary mode keeps the platform from translating line endings, which would upset the offsets and
// byte comparisons made on the result.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void Write(const fs::path& p, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // anything reads it.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class ReplayFile : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::FreshTestDir("spokes_replayfile_"); }
    void TearDown() override { fs::remove_all(dir); }
    // frames frames of the given kinds in turn, and an end block when finished.
    fs::path Record(const std::vector<FrameRecord>& kinds, int frames, bool finished,
                    const nlohmann::json& header = Header()) {
        // The counter gives each recording its own file, so one test can make several without
        // overwriting.
        fs::path p = dir / ("run" + std::to_string(++made) + ".replay");
        replay::ReplayWriter w;
        std::string error;
        EXPECT_TRUE(w.Open(p.string(), header, error)) << error;
        // Frame i takes kinds[i % kinds.size()], the rule the round-trip test uses to find what to
        // compare with. The list must not be empty, or the remainder would divide by zero.
        for (int i = 0; i < frames; ++i)
            w.Add(kinds[static_cast<size_t>(i) % kinds.size()]);
        // Without this call the file has no end block. The writer still puts its last, partly
        // filled block on disk when it is destroyed on return.
        if (finished) w.Finish({{"frames", frames}, {"exit_reason", "levels"}});
        return p;
    }
    fs::path dir;
    int made = 0;
};

TEST_F(ReplayFile, EveryKindOfFrameComesBackAsItWentIn) {
    const std::vector<FrameRecord> kinds{Headless(), Desktop(), Pointers(), KeysAndText(), Outside()};
    const fs::path p = Record(kinds, 150, true); // two whole blocks and a part, then the end
    replay::Recording r;
    std::string error;
    ASSERT_TRUE(replay::ReadReplay(p.string(), r, error)) << error;
    EXPECT_EQ(r.header["seed"], 5);
    ASSERT_EQ(r.frames.size(), 150u);
    for (size_t i = 0; i < r.frames.size(); ++i) {
        // Adds the frame's index to any failure, which ExpectSame itself does not know.
        SCOPED_TRACE(i);
        ExpectSame(r.frames[i], kinds[i % kinds.size()]);
    }
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ((*r.end)["exit_reason"], "levels");
}

// A killed run never writes its end, nor the frames of its last part-second; what it wrote reads.
TEST_F(ReplayFile, AKilledRunsWholeBlocksReadWithoutAnEnd) {
    fs::path p;
    {
        // The copy has to be made while this writer is alive, since its destruction would write
        // out the frames it still holds. Blocks take 60 frames, so of 130 added, 120 are on disk
        // and 10 are not.
        replay::ReplayWriter w;
        std::string error;
        p = dir / "killed.replay";
        ASSERT_TRUE(w.Open(p.string(), Header(), error));
        for (int i = 0; i < 130; ++i)
            w.Add(Desktop());
        // The bytes on disk now are all a kill would leave.
        fs::copy_file(p, dir / "at-kill.replay");
    }
    replay::Recording r;
    std::string error;
    ASSERT_TRUE(replay::ReadReplay((dir / "at-kill.replay").string(), r, error)) << error;
    EXPECT_EQ(r.frames.size(), 120u);
    EXPECT_FALSE(r.end.has_value());
}

TEST_F(ReplayFile, AFileThatCannotBePlayedIsRefusedWithItsReason) {
    const std::string bytes = Bytes(Record({Pointers(), Desktop()}, 130, true));
    // Both recordings hold the same 130 frames, so the difference in their lengths is exactly the
    // end block.
    const size_t endBlock = bytes.size() - Bytes(Record({Pointers(), Desktop()}, 130, false)).size();
    const size_t lastFrames = bytes.size() - endBlock; // where the end block starts
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::string flipped = bytes;
    // Flipping one bit keeps the length unchanged, so the reader has to notice the changed content
    // and cannot go by a missing tail.
    flipped[lastFrames - 20] ^= 0x10; // inside the last frame block
    std::string otherFormat = bytes;
    // The byte at offset 8 carries the format number, which the message is expected to repeat.
    otherFormat[8] = 9;
    // The frame number in a message counts what could still be read. A cut 10 bytes before the end
    // block spoils the last block, frames 121 to 130, and leaves 120; a cut 3 bytes before the end
    // of the file leaves all 130 frames whole.
    const std::vector<Case> cases{
        {"empty", "", "is not a Spokes replay"},
        {"not a replay", "{\"levels\": []}", "is not a Spokes replay"},
        {"cut inside the header", bytes.substr(0, 8 + 4 + 4 + 4 + 3), "cut short inside its header"},
        {"cut inside a frame block", bytes.substr(0, lastFrames - 10), "is cut short after frame 120"},
        {"cut inside the end", bytes.substr(0, bytes.size() - 3), "is cut short after frame 130"},
        {"a damaged block", flipped, "is damaged after frame"},
        {"another format", otherFormat, "format 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, and each Write truncates what the case before left there.
        const fs::path p = dir / "bad.replay";
        Write(p, c.bytes);
        replay::Recording r;
        std::string error;
        EXPECT_FALSE(replay::ReadReplay(p.string(), r, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(p.string()), std::string::npos) << error;
        EXPECT_EQ(Bytes(p), c.bytes); // refused, not repaired
    }
}

TEST_F(ReplayFile, AReplayFromAnotherVersionIsRefused) {
    // Finished and otherwise well formed, so the version in the header is the only reason to
    // refuse it. The message has to name both versions.
    const fs::path p = Record({Headless()}, 10, true, Header("0.0.1"));
    replay::Recording r;
    std::string error;
    EXPECT_FALSE(replay::ReadReplay(p.string(), r, error));
    EXPECT_NE(error.find("recorded by Spokes 0.0.1"), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("this is Spokes ") + replay::GameVersion()), std::string::npos) << error;
}

} // namespace
