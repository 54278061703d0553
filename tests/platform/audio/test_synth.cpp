// Synthesis kit: pitch and length of oscillators, noise colours, envelopes, filters and mixing arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/Synth.h"

using namespace engine;

namespace {

// Upward zero crossings per second: the fundamental of a clean periodic signal.
double MeasuredFrequency(const Signal& s, size_t from = 0, size_t to = SIZE_MAX) {
    // Clamping lets the SIZE_MAX default mean "to the end". The range must not be empty, because
    // its length is the divisor below.
    to = std::min(to, s.samples.size());
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s.samples[i - 1] < 0 && s.samples[i] >= 0) ++crossings;
    return crossings * static_cast<double>(s.rate) / static_cast<double>(to - from);
}

// Roughness: RMS of the first difference over RMS, high for bright signals.
double Brightness(const Signal& s) {
    // Neighbouring samples that differ little give a small d, so slow signals come out near 0,
    // while independent random samples give about 1.41. The signal must not be silent, as its RMS
    // is the divisor.
    Signal d{s.rate, {}};
    for (size_t i = 1; i < s.samples.size(); ++i)
        d.samples.push_back(s.samples[i] - s.samples[i - 1]);
    return Synth::Rms(d) / Synth::Rms(s);
}

TEST(Synth, OscillatorsHaveTheirPitchLengthAndLevel) {
    for (Wave w : {Wave::Sine, Wave::Square, Wave::Triangle, Wave::Saw}) {
        Signal s = Synth::Tone(w, 440, 0.5, 0.6f, 48000);
        EXPECT_EQ(s.samples.size(), 24000u);
        // Half a second is measured, so each crossing counts for 2 Hz and the tolerance allows two
        // miscounted ones at the edges.
        EXPECT_NEAR(MeasuredFrequency(s), 440, 4) << static_cast<int>(w);
        EXPECT_NEAR(Synth::Peak(s), 0.6f, 0.08f) << static_cast<int>(w); // band-limited edges overshoot a little
    }
    // 100 Hz over one second is a whole number of periods, so the RMS meets the square root of one
    // half without a leftover part of a wave.
    EXPECT_NEAR(Synth::Rms(Synth::Tone(Wave::Sine, 100, 1, 1)), std::sqrt(0.5), 1e-3);
    // Note numbers follow MIDI: 69 is the A at 440 Hz, and 12 semitones more double it.
    EXPECT_NEAR(Synth::NoteFrequency(69), 440, 1e-9);
    EXPECT_NEAR(Synth::NoteFrequency(81), 880, 1e-9);
}

TEST(Synth, SweepEndsAtItsTargetPitch) {
    Signal s = Synth::Sweep(Wave::Sine, 200, 1600, 1.0);
    // The windows are short so that the pitch moves little inside them, but they then hold few
    // crossings, which is why the tolerances are wide.
    EXPECT_NEAR(MeasuredFrequency(s, 0, 2205), 200, 40);
    EXPECT_NEAR(MeasuredFrequency(s, s.samples.size() - 2205), 1600, 120);
}

TEST(Synth, NoiseIsRepeatableBySeedAndColouredAsAsked) {
    Signal a = Synth::Noise(NoiseColor::White, 0.5, 7), b = Synth::Noise(NoiseColor::White, 0.5, 7);
    // Exact equality, since one seed must give the same samples each time.
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NE(a.samples, Synth::Noise(NoiseColor::White, 0.5, 8).samples);
    Signal pink = Synth::Noise(NoiseColor::Pink, 0.5, 7), brown = Synth::Noise(NoiseColor::Brown, 0.5, 7);
    EXPECT_GT(Synth::Rms(pink), 0.05f);
    EXPECT_GT(Synth::Rms(brown), 0.05f);
    // Only the order of the colours is checked: white changes fastest from sample to sample, then
    // pink, then brown.
    EXPECT_GT(Brightness(a), Brightness(pink));
    EXPECT_GT(Brightness(pink), Brightness(brown));
    EXPECT_LE(Synth::Peak(brown), 1.0f);
}

TEST(Synth, EnvelopesShapeTheLevelOverTime) {
    // At 1000 samples a second an index is a time in milliseconds, so sample 150 is 0.15 s.
    const int rate = 1000;
    Signal ones{rate, std::vector<float>(1000, 1.0f)};
    // Attack ends at 0.1 s and decay at 0.2 s. The release lies inside the signal and takes its
    // last 0.2 s, so at 0.9 s it has halved the sustain level from 0.5 to 0.25.
    Signal adsr = Synth::Envelope(ones, Adsr{0.1, 0.1, 0.5f, 0.2});
    EXPECT_NEAR(adsr.samples[50], 0.5f, 1e-3);  // half-way up the attack
    EXPECT_NEAR(adsr.samples[100], 1.0f, 1e-3); // peak
    EXPECT_NEAR(adsr.samples[150], 0.75f, 1e-3);
    EXPECT_NEAR(adsr.samples[500], 0.5f, 1e-3);  // sustain
    EXPECT_NEAR(adsr.samples[900], 0.25f, 1e-2); // half-way through the release
    EXPECT_NEAR(adsr.samples[999], 0.0f, 1e-2);

    // Pairs of time and level, joined by straight lines; the first level holds before 0.2 s and
    // the last one after 0.4 s.
    Signal bp = Synth::Envelope(ones, {{0.2, 0.0f}, {0.4, 1.0f}});
    EXPECT_FLOAT_EQ(bp.samples[100], 0.0f);
    EXPECT_NEAR(bp.samples[300], 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(bp.samples[800], 1.0f);

    // The time is a half-life: 0.25 s leaves 0.5 and 0.5 s leaves 0.25.
    Signal decay = Synth::Decay(ones, 0.25);
    EXPECT_NEAR(decay.samples[250], 0.5f, 1e-3);
    EXPECT_NEAR(decay.samples[500], 0.25f, 1e-3);

    // Both fades reach exactly zero on the outermost samples and leave the middle untouched.
    Signal faded = Synth::Fade(ones, 0.1, 0.1);
    EXPECT_FLOAT_EQ(faded.samples[0], 0.0f);
    EXPECT_FLOAT_EQ(faded.samples[500], 1.0f);
    EXPECT_FLOAT_EQ(faded.samples[999], 0.0f);
}

struct FilterCase {
    FilterType type;
    double cutoff, tone;
    bool passes;
    // About 1 / sqrt(2), used by the low-pass and high-pass rows; the band-pass rows pass 4 for a
    // narrower band.
    double q = 0.7071;
};

class Filters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filters, PassOrStopATone) {
    const auto& c = GetParam();
    Signal in = Synth::Tone(Wave::Sine, c.tone, 0.5);
    Signal out = Synth::Filter(in, c.type, c.cutoff, c.q);
    // The filter's start-up would distort the level. RMS is an average, so the shortened output
    // can still be compared with the whole input.
    out.samples.erase(out.samples.begin(), out.samples.begin() + 2000); // settle
    double gain = Synth::Rms(out) / Synth::Rms(in);
    if (c.passes) {
        EXPECT_GT(gain, 0.85);
    } else {
        EXPECT_LT(gain, 0.12);
    }
}

// Tones to be stopped lie at least 6.7 times away from the cutoff (1000 against 150 Hz), far from
// the slope where a gain would fall between the two limits.
INSTANTIATE_TEST_SUITE_P(Table, Filters,
                         ::testing::Values(FilterCase{FilterType::LowPass, 1000, 150, true},
                                           FilterCase{FilterType::LowPass, 1000, 8000, false},
                                           FilterCase{FilterType::HighPass, 1000, 8000, true},
                                           FilterCase{FilterType::HighPass, 1000, 150, false},
                                           FilterCase{FilterType::BandPass, 1000, 1000, true, 4},
                                           FilterCase{FilterType::BandPass, 1000, 9000, false, 4}));

TEST(Synth, FilterSweepOpensUpOverTheSignal) {
    Signal noise = Synth::Noise(NoiseColor::White, 1.0, 3);
    Signal swept = Synth::FilterSweep(noise, FilterType::LowPass, 200, 12000);
    // Head and tail both hold 7500 samples, and the head leaves out the first 500. White noise is
    // equally strong throughout, so a louder tail must come from the rising cutoff.
    Signal head{swept.rate, {swept.samples.begin() + 500, swept.samples.begin() + 8000}};
    Signal tail{swept.rate, {swept.samples.end() - 7500, swept.samples.end()}};
    EXPECT_GT(Synth::Rms(tail), 3 * Synth::Rms(head));
}

TEST(Synth, MixingPlacesAndSumsSignals) {
    const int rate = 1000;
    Signal a{rate, std::vector<float>(100, 0.25f)}, b{rate, std::vector<float>(50, 0.5f)};
    Signal dst = a;
    // 0.08 s is sample 80, and 80 + 50 gives the new length of 130. Where the signals overlap the
    // level is 0.25 + 0.5 * 0.5 = 0.5; past sample 100 only the scaled b remains, at 0.25.
    Synth::MixInto(dst, b, 0.08, 0.5f); // 80 ms in, running 30 samples past the end
    ASSERT_EQ(dst.samples.size(), 130u);
    EXPECT_FLOAT_EQ(dst.samples[79], 0.25f);
    EXPECT_FLOAT_EQ(dst.samples[80], 0.5f);
    EXPECT_FLOAT_EQ(dst.samples[120], 0.25f);

    Signal other{2000, std::vector<float>(200, 1.0f)}; // 0.1 s at another rate
    Signal resampled{rate, {}};
    // Copied without resampling, the 200 samples would last 0.2 s at the target's rate.
    Synth::MixInto(resampled, other, 0);
    EXPECT_NEAR(resampled.length(), 0.1, 0.002);

    EXPECT_DOUBLE_EQ(Synth::Concat({a, b, a}).length(), 0.25);
    EXPECT_DOUBLE_EQ(Synth::Repeat(b, 4).length(), 0.2);
    // The mix is as long as its longer input, and the levels add up: 0.25 + 0.5.
    EXPECT_EQ(Synth::Mix(a, b).samples.size(), 100u);
    EXPECT_FLOAT_EQ(Synth::Mix(a, b).samples[10], 0.75f);
    EXPECT_FLOAT_EQ(Synth::Peak(Synth::Normalize(b, 0.9f)), 0.9f);
    // Two repeats 0.1 s apart, each half as loud as the one before: 50 + 2 * 100 samples, and
    // sample 220 lies in the second repeat at 0.5 * 0.5 * 0.5.
    Signal echo = Synth::Echo(b, 0.1, 0.5f, 2);
    EXPECT_EQ(echo.samples.size(), 250u);
    EXPECT_FLOAT_EQ(echo.samples[220], 0.125f);
}

TEST(Synth, StereoPanKeepsPower) {
    Signal tone = Synth::Tone(Wave::Sine, 300, 0.1);
    for (float pan : {-1.0f, -0.3f, 0.0f, 1.0f}) {
        auto clip = Synth::ToStereoClip("", tone, pan);
        double l = 0, r = 0;
        for (size_t i = 0; i < clip->data().size(); i += 2) {
            l += clip->data()[i] * clip->data()[i];
            r += clip->data()[i + 1] * clip->data()[i + 1];
        }
        // RMS squared times the sample count is the sum of squares, the same measure as l + r. A
        // pan that merely split the amplitude in two would give a ratio of 0.5 at the centre.
        double total = l + r, mono = Synth::Rms(tone) * Synth::Rms(tone) * tone.samples.size();
        EXPECT_NEAR(total / mono, 1.0, 1e-3) << pan;
        if (pan < 0) {
            EXPECT_GT(l, r);
        } else if (pan > 0) {
            EXPECT_GT(r, l);
        }
    }
}

} // namespace
