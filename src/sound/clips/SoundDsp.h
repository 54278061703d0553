// SoundDsp: the few building blocks the sound recipes need beyond Synth: seeded draws, moving filters, loops, voices.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/audio/Synth.h"

namespace soundclips {

using engine::Signal;
using engine::Synth;

// Every baked clip: mono 22.05 kHz, 16-bit when written.
inline constexpr int kRate = 22050;

// Deterministic draws for placing grains, clinks and birds.
class Dice {
public:
    explicit Dice(uint32_t seed) : state_(seed ? seed : 0x2545F491u) {}
    double Uniform(double lo, double hi);
    int Int(int lo, int hiInclusive);
    bool Chance(double p) { return Uniform(0, 1) < p; }
    uint32_t Seed() { return static_cast<uint32_t>(Uniform(1, 4.0e9)); }

private:
    uint32_t state_;
};

using Curve = std::function<double(double t)>;

// An oscillator whose frequency follows a curve (Hz at t seconds).
Signal Osc(engine::Wave wave, const Curve& frequency, double seconds, float amplitude = 1);
// A decaying sine partial: the building block of bells, coins and thuds.
Signal Partial(double frequency, double seconds, double halfLife, float amplitude = 1);
// A filter whose cutoff follows a curve.
Signal MovingFilter(Signal s, engine::FilterType type, const Curve& cutoff, double q = 0.7071);
// Multiplies by a curve over time.
Signal Shape(Signal s, const Curve& gain);
// Equal-power crossfade of the part past loopSeconds into the start: the end joins the start seamlessly.
Signal CrossfadeLoop(const Signal& s, double loopSeconds, double crossfadeSeconds);
// Adds whatever rings past loopSeconds back onto the start, then cuts there (for placed events).
Signal FoldLoop(const Signal& s, double loopSeconds);
// A short white-noise grain through a band-pass, decaying.
Signal Grain(double centre, double q, double seconds, double halfLife, uint32_t seed, float amplitude = 1);

// A subtractive synth voice: oscillators, a filter with its own envelope, an amplitude envelope, vibrato.
struct Patch {
    engine::Wave wave = engine::Wave::Saw;
    double detuneCents = 0; // a second oscillator this far up (0: none)
    float subOctave = 0;    // level of a sine an octave down
    double cutoffPeak = 4000, cutoffRest = 800, cutoffHalfLife = 0.1;
    double q = 0.9;
    engine::Adsr env{0.005, 0.1, 0.7f, 0.08};
    double vibratoRate = 0, vibratoCents = 0, vibratoDelay = 0.15;
};
Signal Voice(const Patch& p, double midiNote, double seconds, float amplitude = 1);

// A rough vocal sound: a buzzing source through three formant filters, pitch along a curve.
struct Vowel {
    double f1, f2, f3;
};
Signal VoiceGrunt(const Curve& pitch, const Vowel& vowel, double seconds, float roughness, uint32_t seed);

} // namespace soundclips
