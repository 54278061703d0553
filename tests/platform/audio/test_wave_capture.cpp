// A tone played through OpenAL Soft's wave backend lands in the WAV file at its length, and is not silent.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>

#include "platform/audio/AudioClip.h"

extern char** environ;

using namespace engine;
namespace fs = std::filesystem;

namespace {

int RunChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Span {
    double start, end;
};

// First and last moment any channel rises above the threshold.
Span Audible(const AudioClip& clip, float threshold) {
    const auto& d = clip.data();
    size_t first = d.size(), last = 0;
    for (size_t i = 0; i < d.size(); ++i)
        if (std::abs(d[i]) > threshold) first = std::min(first, i), last = i;
    const double perSecond = static_cast<double>(clip.frequency()) * clip.channels();
    return {first / perSecond, (last + 1) / perSecond};
}

struct CaptureCase {
    double seconds;
    float pitch;
};

class WaveCapture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(WaveCapture, ToneHasItsLengthOverPitchInTheFile) {
    const auto& c = GetParam();
    const fs::path wav = fs::temp_directory_path() / ("spokes_wave_" + std::to_string(::getpid()) + ".wav");
    ASSERT_EQ(RunChild({AUDIO_WAVE_CHILD, wav.string(), std::to_string(c.seconds), std::to_string(c.pitch)}), 0);
    std::string err;
    auto clip = AudioClip::LoadWav(wav.string(), "captured", err);
    ASSERT_TRUE(clip) << err;
    const double expected = c.seconds / c.pitch;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_GE(clip->length(), expected); // the device ran a little before and after

    Span s = Audible(*clip, 0.02f);
    EXPECT_NEAR(s.end - s.start, expected, 0.01);
    double sum = 0;
    size_t n = 0;
    const auto& d = clip->data();
    for (size_t i = static_cast<size_t>(s.start * 88200); i < static_cast<size_t>(s.end * 88200) && i < d.size(); ++i)
        sum += d[i] * d[i], ++n;
    EXPECT_GT(std::sqrt(sum / std::max<size_t>(n, 1)), 0.1); // a 0.5 tone, centred: about 0.25 a channel
    fs::remove(wav);
    fs::remove(wav.string() + ".alsoft.conf");
}

INSTANTIATE_TEST_SUITE_P(Table, WaveCapture, ::testing::Values(CaptureCase{0.4, 1.0f}, CaptureCase{0.6, 2.0f}),
                         [](const auto& info) {
                             return "len" + std::to_string(static_cast<int>(info.param.seconds * 100)) + "_pitch" +
                                    std::to_string(static_cast<int>(info.param.pitch * 100));
                         });

} // namespace
