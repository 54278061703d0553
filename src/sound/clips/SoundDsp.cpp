// SoundDsp: the recipe building blocks.
#include "sound/clips/SoundDsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundclips {

using engine::FilterType;
using engine::Wave;

namespace {

// These functions generate or reshape whole sample buffers, and anything that moves over time
// comes in as a Curve called with the time in seconds. Osc and MovingFilter are the core: Voice
// and VoiceGrunt feed oscillators through filters and then shape the level. CrossfadeLoop and
// FoldLoop turn a longer buffer into one of exact loop length. Lengths are converted to samples at
// kRate, so the loop functions expect signals at that rate.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// One RBJ biquad whose coefficients may change while it runs.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Only the coefficients change here; the sample history stays, so the cutoff can move
    // mid-signal without restarting the filter.
    void Set(FilterType type, double cutoff, double q, int rate) {
        // At 22050 Hz the cutoff is held between 10 and 9922.5 Hz. Beyond half the rate the sine
        // below would turn negative and the filter could blow up.
        cutoff = std::clamp(cutoff, 10.0, rate * 0.45);
        const double w = kTwoPi * cutoff / rate, cw = std::cos(w), alpha = std::sin(w) / (2 * std::max(q, 0.05));
        // Any type other than low-pass or high-pass gets the band-pass, whose gain is 1 at its
        // centre.
        double n0, n1, n2;
        if (type == FilterType::LowPass)
            n0 = (1 - cw) / 2, n1 = 1 - cw, n2 = (1 - cw) / 2;
        else if (type == FilterType::HighPass)
            n0 = (1 + cw) / 2, n1 = -(1 + cw), n2 = (1 + cw) / 2;
        else
            n0 = alpha, n1 = 0, n2 = -alpha;
        const double a0 = 1 + alpha;
        b0 = n0 / a0, b1 = n1 / a0, b2 = n2 / a0, a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
    }
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values must be shifted first, or both slots would hold the newest sample.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Negative lengths become zero and the rest round to the nearest sample: 0.25 s is 5512.5, which
// gives 5513.
size_t Frames(double seconds) { return static_cast<size_t>(std::lround(std::max(0.0, seconds) * kRate)); }

} // namespace

// A xorshift step. A zero state would stay zero for good, which is why the constructor replaces a
// zero seed. Each draw advances the state, so adding or reordering calls changes all later
// results.
double Dice::Uniform(double lo, double hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return lo + (hi - lo) * (state_ / 4294967296.0);
}

int Dice::Int(int lo, int hiInclusive) {
    // Truncation gives every value an equal share: Int(1, 6) draws from 0 up to 6, cuts to 0..5
    // and adds 1. The min guards the upper end.
    return std::min(hiInclusive, lo + static_cast<int>(Uniform(0, hiInclusive - lo + 1)));
}

Signal Osc(Wave wave, const Curve& frequency, double seconds, float amplitude) {
    Signal s{kRate, std::vector<float>(Frames(seconds))};
    double phase = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        // The step is in cycles per sample: 441 Hz gives 0.02. A negative frequency counts as zero
        // and holds the phase.
        const double dt = std::max(frequency(static_cast<double>(i) / kRate), 0.0) / kRate;
        s.samples[i] = static_cast<float>(amplitude * engine::Synth::OscillatorSample(wave, phase, dt));
        // Adding up steps keeps the wave continuous when the frequency changes; computing it from
        // frequency times time would make it jump.
        phase = std::fmod(phase + dt, 1.0);
    }
    return s;
}

Signal Partial(double frequency, double seconds, double halfLife, float amplitude) {
    // The limit is 10584 Hz. Silence of the same length lets callers mix the result without
    // checking.
    if (frequency >= kRate * 0.48) return Synth::Silence(seconds, kRate); // above what the rate can carry
    Signal s = Synth::Decay(Synth::Tone(Wave::Sine, frequency, seconds, amplitude, kRate), halfLife);
    return Synth::Fade(std::move(s), 0.0005, std::min(0.03, seconds * 0.3)); // a cut tail clicks
}

Signal MovingFilter(Signal s, FilterType type, const Curve& cutoff, double q) {
    Biquad f;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        // Updating every 8 samples saves work on the curve and the trigonometry. Sample 0 is
        // included, so the filter is set before its first run.
        if (i % 8 == 0) f.Set(type, cutoff(static_cast<double>(i) / s.rate), q, s.rate);
        s.samples[i] = static_cast<float>(f.Run(s.samples[i]));
    }
    return s;
}

Signal Shape(Signal s, const Curve& gain) {
    for (size_t i = 0; i < s.samples.size(); ++i)
        s.samples[i] *= static_cast<float>(gain(static_cast<double>(i) / s.rate));
    return s;
}

// The input should last at least the loop plus the crossfade, and the crossfade must not exceed
// the loop. Output sample 0 is s[n], which follows the final s[n - 1] naturally; from there the
// sine and cosine gains, whose squares sum to 1, lead back to the real start.
Signal CrossfadeLoop(const Signal& s, double loopSeconds, double crossfadeSeconds) {
    const size_t n = Frames(loopSeconds), x = Frames(crossfadeSeconds);
    Signal out{s.rate, std::vector<float>(s.samples.begin(), s.samples.begin() + std::min(n, s.samples.size()))};
    // Input shorter than the loop is padded with silence.
    out.samples.resize(n, 0.0f);
    for (size_t i = 0; i < x && n + i < s.samples.size(); ++i) {
        const double u = static_cast<double>(i) / x; // 0 at the loop point
        out.samples[i] = static_cast<float>(s.samples[i] * std::sin(u * std::numbers::pi / 2) +
                                            s.samples[n + i] * std::cos(u * std::numbers::pi / 2));
    }
    return out;
}

// The modulo wraps as often as needed: with a 24 s loop, a sample at 24.1 s is added at 0.1 s. The
// loop must be at least one sample long. Overlaps can raise the peak, so callers normalise
// afterwards.
Signal FoldLoop(const Signal& s, double loopSeconds) {
    const size_t n = Frames(loopSeconds);
    Signal out{s.rate, std::vector<float>(n, 0.0f)};
    for (size_t i = 0; i < s.samples.size(); ++i)
        out.samples[i % n] += s.samples[i];
    return out;
}

Signal Grain(double centre, double q, double seconds, double halfLife, uint32_t seed, float amplitude) {
    Signal g = Synth::Noise(engine::NoiseColor::White, seconds, seed, amplitude, kRate);
    g = Synth::Filter(std::move(g), FilterType::BandPass, centre, q);
    return Synth::Fade(Synth::Decay(std::move(g), halfLife), 0.0005, 0.001);
}

Signal Voice(const Patch& p, double midiNote, double seconds, float amplitude) {
    const double f0 = Synth::NoteFrequency(midiNote);
    auto freq = [&](double cents) {
        // The inner function copies what it uses, because cents is gone once freq returns.
        return [=](double t) {
            double vib = 0;
            // Vibrato starts after the delay and reaches full depth over 0.2 s.
            if (p.vibratoRate > 0 && t > p.vibratoDelay)
                vib = p.vibratoCents * std::min(1.0, (t - p.vibratoDelay) / 0.2) * std::sin(kTwoPi * p.vibratoRate * t);
            return f0 * std::pow(2.0, (cents + vib) / 1200.0);
        };
    };
    Signal s = Osc(p.wave, freq(0), seconds);
    if (p.detuneCents != 0) s = Synth::Mix(s, Osc(p.wave, freq(p.detuneCents), seconds), 0.6f, 0.6f);
    if (p.subOctave > 0) Synth::MixInto(s, Synth::Tone(Wave::Sine, f0 / 2, seconds, p.subOctave, kRate), 0);
    // This makes the exponential halve once per half-life. With the default patch the cutoff is
    // 4000 Hz at first, 2400 after 0.1 s and 1600 after 0.2 s. The floor avoids dividing by zero.
    const double k = std::log(0.5) / std::max(p.cutoffHalfLife, 1e-4);
    s = MovingFilter(
        std::move(s), FilterType::LowPass,
        [&](double t) { return p.cutoffRest + (p.cutoffPeak - p.cutoffRest) * std::exp(k * t); }, p.q);
    return Synth::Gain(Synth::Envelope(std::move(s), p.env), amplitude);
}

Signal VoiceGrunt(const Curve& pitch, const Vowel& vowel, double seconds, float roughness, uint32_t seed) {
    Dice dice(seed);
    // The jitter seed is drawn before the breath seed below; swapping the two draws would change
    // the sound.
    const uint32_t jitterSeed = dice.Seed();
    Signal jitter =
        Synth::Filter(Synth::Noise(engine::NoiseColor::White, seconds, jitterSeed, 1, kRate), FilterType::LowPass, 30);
    // A saw with a soft top is close enough to the glottis' pulses.
    Signal src = Osc(
        Wave::Saw,
        [&](double t) {
            // The index is held to the last sample in case rounding runs past the end.
            size_t i = std::min(jitter.samples.size() - 1, static_cast<size_t>(t * kRate));
            return pitch(t) * (1.0 + 0.25 * jitter.samples[i]);
        },
        seconds);
    src = Synth::Filter(std::move(src), FilterType::LowPass, 2200, 0.6);
    // Vocal fry: the level flutters at half the pitch.
    double phase = 0;
    for (size_t i = 0; i < src.samples.size(); ++i) {
        phase += pitch(static_cast<double>(i) / kRate) / 2 / kRate;
        // The gain swings between 1 - roughness and 1, so 0.45 gives 0.55 to 1.
        src.samples[i] *= static_cast<float>(1.0 - roughness * (0.5 + 0.5 * std::sin(kTwoPi * phase)));
    }
    Signal breath = Synth::Filter(Synth::Noise(engine::NoiseColor::White, seconds, dice.Seed(), 0.35f, kRate),
                                  FilterType::BandPass, 1600, 0.8);
    Signal excitation = Synth::Mix(src, breath);
    // The three formants filter the same source side by side and are summed. In series, each
    // narrow band would remove most of what the others let through.
    Signal out = Synth::Filter(excitation, FilterType::BandPass, vowel.f1, 5);
    Synth::MixInto(out, Synth::Filter(excitation, FilterType::BandPass, vowel.f2, 7), 0, 0.55f);
    Synth::MixInto(out, Synth::Filter(excitation, FilterType::BandPass, vowel.f3, 9), 0, 0.25f);
    return out;
}

} // namespace soundclips
