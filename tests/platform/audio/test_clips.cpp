// Audio clips: WAV decoding of every supported layout, refusals of bad files, the clip library and scene data.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/core/Application.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Appends the low `bytes` bytes of v, least significant first, which is the order RIFF fields use:
// Put(b, 0x1234, 2) adds 0x34 and then 0x12. Higher bytes are dropped silently, and `bytes` must
// not exceed 4, since a 32-bit value may not be shifted by 32 or more.
void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A RIFF/WAVE file with the given fmt fields around raw sample bytes.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows its own field: 4 bytes of "WAVE", 24 of fmt chunk with its
    // header and 8 of data header make 36, plus the samples.
    Put(b, static_cast<uint32_t>(36 + data.size()), 4);
    for (char c : std::string("WAVEfmt "))
        b.push_back(static_cast<uint8_t>(c));
    // Size of the fmt body, which the next six calls must fill exactly: 2 + 2 + 4 + 4 + 2 + 2
    // bytes.
    Put(b, 16, 4);
    Put(b, format, 2);
    Put(b, channels, 2);
    Put(b, rate, 4);
    // Bytes per second, then bytes per frame: 8000 Hz stereo at 16 bits gives 32000 and 4. The
    // division is integral, so the 4-bit mono case below writes a frame size of 0.
    Put(b, rate * channels * bits / 8, 4);
    Put(b, channels * bits / 8, 2);
    Put(b, bits, 2);
    for (char c : std::string("data"))
        b.push_back(static_cast<uint8_t>(c));
    Put(b, static_cast<uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::vector<uint8_t> FloatBytes(std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float f : values) {
        uint32_t u;
        // Copies the bit pattern, where a cast would convert the value: 0.25f is 0x3E800000 and
        // goes out as 00 00 80 3E.
        std::memcpy(&u, &f, 4);
        Put(out, u, 4);
    }
    return out;
}

struct DecodeCase {
    const char* label;
    std::vector<uint8_t> file;
    int channels;
    std::vector<float> expected; // interleaved
};

class WavDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(WavDecode, SamplesComeOutInRange) {
    const auto& c = GetParam();
    std::string err;
    auto clip = AudioClip::DecodeWav(c.file, "x", err);
    // Has to be an ASSERT, because the checks below dereference the clip.
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), 8000);
    ASSERT_EQ(clip->data().size(), c.expected.size());
    // The tolerance absorbs the uneven integer range: the largest 16-bit sample is 32767 / 32768,
    // a little short of the 1.0 the table asks for.
    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_NEAR(clip->data()[i], c.expected[i], 1e-3) << i;
}

// Integer samples are expected as value over half the range: 24-bit 0x400000 / 0x800000 is 0.5,
// and 8-bit data is centred on 128, so 255 gives 127 / 128 = 0.992. The float 7.0 must come out
// clamped to 1. Labels become test names, so they have to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavDecode,
    ::testing::Values(DecodeCase{"pcm8", Wav(1, 1, 8000, 8, {0, 128, 255}), 1, {-1.0f, 0.0f, 0.992f}},
                      DecodeCase{"pcm16", Wav(1, 1, 8000, 16, {0x00, 0x80, 0xFF, 0x7F}), 1, {-1.0f, 1.0f}},
                      DecodeCase{"pcm24", Wav(1, 1, 8000, 24, {0x00, 0x00, 0x40}), 1, {0.5f}},
                      DecodeCase{"pcm32", Wav(1, 1, 8000, 32, {0, 0, 0, 0xC0}), 1, {-0.5f}},
                      DecodeCase{"float", Wav(3, 1, 8000, 32, FloatBytes({0.25f, 7.0f})), 1, {0.25f, 1.0f}},
                      DecodeCase{"stereo", Wav(1, 2, 8000, 16, {0x00, 0x40, 0x00, 0xC0}), 2, {0.5f, -0.5f}},
                      // an odd trailing byte is not a whole frame
                      DecodeCase{"partial", Wav(1, 1, 8000, 16, {0x00, 0x40, 0x11}), 1, {0.5f}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WavDecode, BadFilesAreRefusedWithTheReason) {
    struct Bad {
        std::vector<uint8_t> file;
        const char* reason;
    };
    auto noData = Wav(1, 1, 8000, 16, {});
    // A full header is 12 + 24 + 8 = 44 bytes, so 36 keeps RIFF and fmt whole and drops just the
    // data header.
    noData.resize(36); // cut before the data chunk
    // Each reason is matched as a substring, so a message may say more than the table does. The
    // empty file must be refused like one with a wrong signature.
    const std::vector<Bad> cases = {
        {{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF/WAVE"},
        {noData, "no data chunk"},
        {Wav(2, 1, 8000, 4, {1, 2}), "unsupported sample format 2"},
        {Wav(1, 6, 8000, 16, {0, 0}), "6 channels"},
        {Wav(1, 1, 12, 16, {0, 0}), "sample rate 12"},
        {{}, "not a RIFF/WAVE"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(AudioClip::DecodeWav(c.file, "bad", err));
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
}

class ClipFiles : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("spokes_clips_" + std::to_string(::getpid()));
    // Read when the fixture is built, before a test body can point the assets folder elsewhere.
    std::string savedAssets = Application::AssetsDir();
    void SetUp() override { fs::create_directories(dir / "audio"); }
    // The assets folder and the clip library are static state that outlives a test, so both are
    // reset here; otherwise a later test could find this one's clips or look in a deleted folder.
    void TearDown() override {
        Application::SetAssetsDir(savedAssets);
        AudioClipLibrary::Clear();
        fs::remove_all(dir);
    }
};

TEST_F(ClipFiles, SavedWavLoadsBackWithItsShape) {
    auto clip = Synth::ToStereoClip("pair", Synth::Tone(Wave::Sine, 300, 0.25, 0.8f, 22050), -0.5f);
    std::string err;
    const std::string path = (dir / "pair.wav").string();
    ASSERT_TRUE(clip->SaveWav(path, err)) << err;
    auto back = AudioClip::LoadWav(path, "pair2", err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->frequency(), 22050);
    EXPECT_EQ(back->samples(), clip->samples());
    EXPECT_DOUBLE_EQ(back->length(), clip->length());
    // The samples are interleaved and the step is odd, so the checks alternate between channels: 0
    // is left, 97 right, 194 left. The tolerance is about two steps of 1/32768.
    for (size_t i = 0; i < clip->data().size(); i += 97)
        EXPECT_NEAR(back->data()[i], clip->data()[i], 1.0 / 16000);
}

TEST_F(ClipFiles, LibraryFindsLiveClipsThenAssetFilesAndRefusesPathNames) {
    // Creating the clip is enough for the library to find it by name, and the pointer comparison
    // shows that it hands out this very clip and no copy.
    auto live = Synth::ToClip("beep", Synth::Tone(Wave::Square, 880, 0.1));
    EXPECT_EQ(AudioClipLibrary::Get("beep"), live);

    std::string err;
    // The clip is called "tmp" but its file is thud.wav, so the lookup of "thud" can succeed only
    // through the file name in the audio folder.
    ASSERT_TRUE(Synth::ToClip("tmp", Synth::Silence(0.5))->SaveWav((dir / "audio" / "thud.wav").string(), err));
    Application::SetAssetsDir(dir.string());
    auto thud = AudioClipLibrary::Get("thud", err);
    ASSERT_TRUE(thud) << err;
    EXPECT_NEAR(thud->length(), 0.5, 1e-9);
    EXPECT_EQ(AudioClipLibrary::Get("thud"), thud); // loaded once

    // Parent steps, separators, a leading dot and an empty name are refused for their form, with
    // another message than a well-formed name that finds nothing.
    for (const char* bad : {"../audio/thud", "a/b", ".hidden", ""}) {
        EXPECT_FALSE(AudioClipLibrary::Get(bad, err)) << bad;
        EXPECT_NE(err.find("not a valid file name"), std::string::npos) << err;
    }
    EXPECT_FALSE(AudioClipLibrary::Get("missing", err));
    EXPECT_NE(err.find("no audio clip named \"missing\""), std::string::npos) << err;
}

TEST_F(ClipFiles, SourcesKeepTheirClipThroughSceneFilesAndCopies) {
    World w;
    // The scene text names the component by its type, so the audio types are registered before
    // anything is written or read.
    RegisterAudioComponents(ComponentRegistry::Instance());
    Scene& scene = *Scenes().CreateScene("bells");
    auto clip = Synth::ToClip("ring", Synth::Tone(Wave::Sine, 660, 0.2));
    auto& src = GameObject::Create("Bell", &scene).AddComponent<AudioSource>();
    src.clip = clip;
    src.volume = 0.25f;
    src.loop = true;
    src.playOnStart = false;

    auto& copy = *Instantiate(src.gameObject());
    auto* c = copy.GetComponent<AudioSource>();
    ASSERT_TRUE(c);
    // Pointer equality: the copy shares the clip and does not duplicate its samples.
    EXPECT_EQ(c->clip, clip);
    EXPECT_FLOAT_EQ(c->volume, 0.25f);
    EXPECT_TRUE(c->loop);

    Json doc;
    std::string err;
    ASSERT_TRUE(SceneFile::Write(scene, doc, err)) << err;
    // The file holds the clip's name and no samples, so reading it back has to look the name up;
    // `clip` is still alive here and is what the lookup must return.
    EXPECT_NE(SceneFile::Dump(doc).find("\"clip\": \"ring\""), std::string::npos);
    std::vector<GameObject*> created;
    ASSERT_TRUE(SceneFile::ReadJson(doc, "bells.json", *Scenes().CreateScene("again"), created, err)) << err;
    // A successful read is completed with FinishConstruction before its objects are used; the
    // failed read below goes to DiscardConstruction instead.
    w.FinishConstruction(created);
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created.front()->GetComponent<AudioSource>()->clip, clip);

    // A name nothing answers to is a load error naming the field.
    Json bad = Json::parse(R"({"objects": [{"id": "a", "name": "A", "components": [
        {"type": "AudioSource", "clip": "nowhere"}]}]})");
    // Emptied first, so that the discard below gets no objects from the good load.
    created.clear();
    EXPECT_FALSE(SceneFile::ReadJson(bad, "bad.json", *Scenes().CreateScene("bad"), created, err));
    w.DiscardConstruction(created);
    EXPECT_NE(err.find("clip"), std::string::npos) << err;
    EXPECT_NE(err.find("nowhere"), std::string::npos) << err;
}

} // namespace
