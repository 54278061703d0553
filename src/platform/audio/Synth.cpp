// Synth: oscillators with band-limited edges, noise colours, envelopes, biquad filters and mixing.
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Builds sounds as arrays of samples: generators fill a Signal, effects take one by value and
// return it changed, and ToClip or ToStereoClip turns the result into a clip. Tone and Sweep share
// one oscillator loop, and Noise repeats exactly for the same seed. Mix, Echo, Concat and the
// joining of stereo channels with different rates all rest on MixInto, which converts sample rates
// and lengthens its target. Mixing does not limit levels, so a sum can go beyond 1 until Normalize
// or Gain brings it down.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Rounds to the nearest frame, so 0.01 s at 44100 Hz is 441. Zero, negative and NaN lengths give
// no frames.
size_t Frames(double seconds, int rate) { return seconds > 0 ? static_cast<size_t>(std::llround(seconds * rate)) : 0; }

// Smooths the jump of a square or saw at phase wrap (PolyBLEP), which keeps high notes from aliasing.
double PolyBlep(double t, double dt) {
    // A phase that does not move has no edge to smooth, and dt is a divisor below.
    if (dt <= 0) return 0;
    if (t < dt) {
        // Just after the wrap the correction climbs from -1 to 0. With dt 0.1 and phase 0.05, t
        // becomes 0.5 and the result is -0.25, so a square gives 0.75 there and not 1.
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        // Just before the wrap t runs from -1 to 0 and the correction from 0 to 1, meeting the
        // jump from the other side.
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0;
}

// One sample of a waveform at phase 0..1 advancing by dt per sample.
double Oscillate(Wave wave, double phase, double dt) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * phase);
    case Wave::Square: {
        double v = phase < 0.5 ? 1.0 : -1.0;
        v += PolyBlep(phase, dt);
        // The falling edge sits at phase 0.5, so the phase is shifted by half a cycle and the
        // correction subtracted.
        v -= PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
        return v;
    }
    case Wave::Triangle:
        // Runs from -1 at phase 0 to 1 at 0.5 and back. It has corners but no jump, so it needs no
        // correction.
        return 1.0 - 4.0 * std::abs(phase - 0.5);
    case Wave::Saw:
        return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    }
    return 0;
}

} // namespace

double Synth::OscillatorSample(Wave wave, double phase, double dt) { return Oscillate(wave, phase, dt); }

namespace {

// Phase is added up sample by sample and not computed from time, so a changing frequency bends the
// wave without breaks.
template <class FreqAt> Signal Oscillator(Wave wave, double seconds, float amplitude, int rate, FreqAt freqAt) {
    Signal s{rate, std::vector<float>(Frames(seconds, rate))};
    double phase = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        // The share of a cycle per sample: 441 Hz at 44100 Hz is 0.01. A negative frequency counts
        // as 0 and holds the phase.
        double dt = std::max(freqAt(static_cast<double>(i) / rate), 0.0) / rate;
        s.samples[i] = static_cast<float>(amplitude * Oscillate(wave, phase, dt));
        phase = std::fmod(phase + dt, 1.0);
    }
    return s;
}

// A second-order filter that passes its input unchanged until Set is called. Coefficients and past
// samples are separate, so Set can retune it in the middle of a signal without losing its history.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void Set(FilterType type, double cutoff, double q, int rate) {
        // Holds the cutoff below half the sample rate, where these formulas stop working: at 44100
        // Hz the highest is 21609 Hz.
        cutoff = std::clamp(cutoff, 10.0, rate * 0.49);
        q = std::max(q, 0.05);
        const double w = kTwoPi * cutoff / rate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
        double nb0, nb1, nb2;
        switch (type) {
        case FilterType::LowPass:
            nb0 = (1 - cw) / 2, nb1 = 1 - cw, nb2 = (1 - cw) / 2;
            break;
        case FilterType::HighPass:
            nb0 = (1 + cw) / 2, nb1 = -(1 + cw), nb2 = (1 + cw) / 2;
            break;
        default:
            nb0 = alpha, nb1 = 0, nb2 = -alpha;
            break; // band-pass, 0 dB peak
        }
        const double a0 = 1 + alpha;
        // Everything is divided by a0 here, so Run needs no division per sample.
        b0 = nb0 / a0, b1 = nb1 / a0, b2 = nb2 / a0, a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
    }
    float Run(float x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The order matters: the older values are moved on before the newer ones overwrite them.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return static_cast<float>(y);
    }
};

// Small, fast and the same on every machine, unlike std distributions.
struct XorShift {
    uint32_t state;
    // A state of 0 would stay 0 through every shift and xor, so seed 0 is replaced by a fixed
    // non-zero value.
    explicit XorShift(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float Next() { // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state / 4294967295.0 * 2.0 - 1.0);
    }
};

} // namespace

Signal Synth::Silence(double seconds, int rate) { return {rate, std::vector<float>(Frames(seconds, rate))}; }

Signal Synth::Tone(Wave wave, double frequency, double seconds, float amplitude, int rate) {
    return Oscillator(wave, seconds, amplitude, rate, [frequency](double) { return frequency; });
}

Signal Synth::Sweep(Wave wave, double f0, double f1, double seconds, float amplitude, bool exponential, int rate) {
    // A geometric sweep needs two positive ends; otherwise it falls back to a linear one.
    const bool expo = exponential && f0 > 0 && f1 > 0;
    return Oscillator(wave, seconds, amplitude, rate, [=](double t) {
        double u = seconds > 0 ? std::clamp(t / seconds, 0.0, 1.0) : 0.0;
        // Halfway from 100 to 400 Hz the exponential sweep is at 200 and the linear one at 250.
        return expo ? f0 * std::pow(f1 / f0, u) : f0 + (f1 - f0) * u;
    });
}

Signal Synth::Fm(double carrier, double modulator, double index, double seconds, float amplitude, int rate) {
    Signal s{rate, std::vector<float>(Frames(seconds, rate))};
    for (size_t i = 0; i < s.samples.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        // The index is the largest phase shift in radians; at 0 a plain sine at the carrier
        // frequency is left.
        s.samples[i] =
            static_cast<float>(amplitude * std::sin(kTwoPi * carrier * t + index * std::sin(kTwoPi * modulator * t)));
    }
    return s;
}

Signal Synth::Noise(NoiseColor color, double seconds, uint32_t seed, float amplitude, int rate) {
    Signal s{rate, std::vector<float>(Frames(seconds, rate))};
    XorShift rng(seed);
    double b0 = 0, b1 = 0, b2 = 0, brown = 0;
    for (float& out : s.samples) {
        double white = rng.Next();
        double v = white;
        if (color == NoiseColor::Pink) { // Paul Kellet's economy filter
            b0 = 0.99765 * b0 + white * 0.0990460;
            b1 = 0.96300 * b1 + white * 0.2965164;
            b2 = 0.57000 * b2 + white * 1.0526913;
            v = (b0 + b1 + b2 + white * 0.1848) * 0.25;
        } else if (color == NoiseColor::Brown) {
            brown = (brown + 0.02 * white) / 1.02; // leaky so it never drifts off
            v = brown * 3.5;
        }
        // Clamped before scaling, so the output stays within the amplitude whatever the colour.
        out = static_cast<float>(std::clamp(v, -1.0, 1.0) * amplitude);
    }
    return s;
}

Signal Synth::Envelope(Signal s, const Adsr& e) {
    const double len = s.length();
    // The release is counted back from the end and does not lengthen the signal. One longer than
    // the signal begins at 0 with its gain already partly down.
    const double releaseStart = std::max(len - e.release, 0.0);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        double t = static_cast<double>(i) / s.rate, g;
        if (t < e.attack)
            g = t / e.attack;
        else if (t < e.attack + e.decay)
            g = 1.0 - (1.0 - e.sustain) * (t - e.attack) / e.decay;
        else
            g = e.sustain;
        // Multiplies whatever stage is running, so a release that overlaps the attack or decay
        // does not jump. In a 1 s signal with a release of 0.2, the factor at 0.9 s is 0.5.
        if (t >= releaseStart && e.release > 0) g *= std::max(0.0, (len - t) / e.release);
        s.samples[i] *= static_cast<float>(g);
    }
    return s;
}

Signal Synth::Envelope(Signal s, const std::vector<Breakpoint>& points) {
    if (points.empty()) return s;
    // Time only moves forward, so k does too and the points are walked once. They have to be in
    // ascending order of time; with two at the same time the later one wins, which makes a step.
    size_t k = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        double t = static_cast<double>(i) / s.rate;
        while (k + 1 < points.size() && points[k + 1].time <= t)
            ++k;
        float g;
        if (t <= points.front().time)
            g = points.front().value;
        else if (k + 1 >= points.size())
            g = points.back().value;
        else {
            const auto &a = points[k], &b = points[k + 1];
            double u = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.0;
            g = static_cast<float>(a.value + (b.value - a.value) * u);
        }
        s.samples[i] *= g;
    }
    return s;
}

Signal Synth::Decay(Signal s, double halfLife) {
    if (halfLife <= 0) return s;
    // Chosen so that the gain halves every half-life: with 0.1 s at 44100 Hz, sample 4410 is
    // scaled by 0.5.
    const double k = std::log(0.5) / (halfLife * s.rate);
    for (size_t i = 0; i < s.samples.size(); ++i)
        s.samples[i] *= static_cast<float>(std::exp(k * static_cast<double>(i)));
    return s;
}

Signal Synth::Fade(Signal s, double in, double out) {
    // Each fade is cut to the signal's length; where the two overlap, their gains multiply. A
    // fade-in of 4 frames scales by 0, 0.25, 0.5 and 0.75.
    const size_t n = s.samples.size(), fi = std::min(Frames(in, s.rate), n), fo = std::min(Frames(out, s.rate), n);
    for (size_t i = 0; i < fi; ++i)
        s.samples[i] *= static_cast<float>(i) / fi;
    for (size_t i = 0; i < fo; ++i)
        s.samples[n - 1 - i] *= static_cast<float>(i) / fo;
    return s;
}

Signal Synth::Filter(Signal s, FilterType type, double cutoff, double q) {
    Biquad f;
    f.Set(type, cutoff, q, s.rate);
    for (float& x : s.samples)
        x = f.Run(x);
    return s;
}

Signal Synth::FilterSweep(Signal s, FilterType type, double cutoffFrom, double cutoffTo, double q) {
    Biquad f;
    const size_t n = s.samples.size();
    // Both ends must be positive for the ratio and power below.
    cutoffFrom = std::max(cutoffFrom, 10.0), cutoffTo = std::max(cutoffTo, 10.0);
    for (size_t i = 0; i < n; ++i) {
        if (i % 16 == 0) { // coefficients every 16 samples: smooth enough, far cheaper
            double u = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
            // Moves by equal ratios: halfway from 200 to 3200 Hz the cutoff is 800. The filter
            // keeps its past samples, so the retuning does not restart it.
            f.Set(type, cutoffFrom * std::pow(cutoffTo / cutoffFrom, u), q, s.rate);
        }
        s.samples[i] = f.Run(s.samples[i]);
    }
    return s;
}

Signal Synth::Gain(Signal s, float gain) {
    for (float& x : s.samples)
        x *= gain;
    return s;
}

Signal Synth::Drive(Signal s, float drive) {
    // At 0 the norm below would divide by zero.
    drive = std::max(drive, 1e-3f);
    // Scales so that an input of 1 still gives 1, while quieter samples are lifted: with drive 3,
    // 0.5 comes out at about 0.91.
    const float norm = 1.0f / std::tanh(drive);
    for (float& x : s.samples)
        x = std::tanh(x * drive) * norm;
    return s;
}

Signal Synth::Tremolo(Signal s, double rate, float depth) {
    depth = std::clamp(depth, 0.0f, 1.0f);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        // The oscillator runs between 0 and 1, so a depth of 0.5 moves the gain between 1 and 0.5,
        // starting at 0.75.
        double lfo = 0.5 + 0.5 * std::sin(kTwoPi * rate * static_cast<double>(i) / s.rate);
        s.samples[i] *= static_cast<float>(1.0 - depth * lfo);
    }
    return s;
}

Signal Synth::Echo(Signal s, double delay, float feedback, int repeats) {
    const size_t d = Frames(delay, s.rate);
    if (d == 0 || repeats <= 0) return s;
    // Repeats are taken from this copy, because s grows and changes as they are added. With
    // feedback 0.5 they come in at 0.5, 0.25, 0.125 and so on.
    const Signal dry = s;
    float g = 1;
    for (int r = 1; r <= repeats; ++r) {
        g *= feedback;
        MixInto(s, dry, delay * r, g);
    }
    return s;
}

Signal Synth::Normalize(Signal s, float peak) {
    float p = Peak(s);
    // A silent signal is returned as it is, since there is no peak to divide by.
    return p > 1e-9f ? Gain(std::move(s), peak / p) : s;
}

Signal Synth::Reverse(Signal s) {
    std::reverse(s.samples.begin(), s.samples.end());
    return s;
}

Signal Synth::Mix(const Signal& a, const Signal& b, float gainA, float gainB) {
    Signal out = Gain(a, gainA);
    MixInto(out, b, 0, gainB);
    return out;
}

void Synth::MixInto(Signal& dst, const Signal& src, double atSeconds, float gain) {
    // An empty source has to leave here, as size() - 1 below is unsigned and would wrap round.
    if (src.samples.empty() || src.rate <= 0) return;
    const size_t start = Frames(std::max(atSeconds, 0.0), dst.rate);
    // Source samples per target sample: 0.5 for 22050 Hz into 44100 Hz.
    const double step = static_cast<double>(src.rate) / dst.rate;
    // Counts the target samples that fall on or before the last source sample: 100 samples at step
    // 0.5 give 199.
    const size_t count = static_cast<size_t>(std::floor((src.samples.size() - 1) / step)) + 1;
    if (dst.samples.size() < start + count) dst.samples.resize(start + count, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        double p = i * step;
        size_t k = static_cast<size_t>(p);
        double f = p - k;
        float v = src.samples[k];
        // Interpolates between neighbours; the last sample has none after it and is used as it
        // stands.
        if (k + 1 < src.samples.size()) v = static_cast<float>(v + (src.samples[k + 1] - v) * f);
        dst.samples[start + i] += v * gain;
    }
}

Signal Synth::Concat(const std::vector<Signal>& parts) {
    // The first part sets the rate and MixInto converts the others to it. No parts give an empty
    // signal at kRate.
    Signal out{parts.empty() ? kRate : parts.front().rate, {}};
    for (const auto& p : parts)
        MixInto(out, p, out.length());
    return out;
}

Signal Synth::Repeat(const Signal& s, int times) { return Concat(std::vector<Signal>(std::max(times, 0), s)); }

float Synth::Peak(const Signal& s) {
    float p = 0;
    for (float x : s.samples)
        p = std::max(p, std::abs(x));
    return p;
}

float Synth::Rms(const Signal& s) {
    if (s.samples.empty()) return 0;
    // Summed in double, so that a long signal does not lose its small squares to rounding.
    double sum = 0;
    for (float x : s.samples)
        sum += static_cast<double>(x) * x;
    return static_cast<float>(std::sqrt(sum / s.samples.size()));
}

// Twelve notes double the frequency: 69 is 440 Hz, 81 is 880 and 57 is 220.
double Synth::NoteFrequency(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

AudioClipPtr Synth::ToClip(const std::string& name, const Signal& mono) {
    return AudioClip::Create(name, 1, mono.rate, mono.samples);
}

AudioClipPtr Synth::ToStereoClip(const std::string& name, const Signal& mono, float pan) {
    // Pan -1..1 becomes an angle of 0 to a quarter turn. In the centre both sides get about 0.707,
    // so the summed power is the same at each pan.
    double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4;
    return ToStereoClip(name, Gain(mono, static_cast<float>(std::cos(angle))),
                        Gain(mono, static_cast<float>(std::sin(angle))));
}

AudioClipPtr Synth::ToStereoClip(const std::string& name, const Signal& left, const Signal& right) {
    Signal r = right;
    // Both channels share one rate in the clip, so the right one is resampled to the left one's.
    if (r.rate != left.rate) r = Signal{left.rate, {}}, MixInto(r, right, 0);
    size_t n = std::max(left.samples.size(), r.samples.size());
    // Interleaved left and right and filled with zeros, so a shorter channel ends in silence.
    std::vector<float> inter(n * 2, 0.0f);
    for (size_t i = 0; i < left.samples.size(); ++i)
        inter[2 * i] = left.samples[i];
    for (size_t i = 0; i < r.samples.size(); ++i)
        inter[2 * i + 1] = r.samples[i];
    return AudioClip::Create(name, 2, left.rate, std::move(inter));
}

} // namespace engine
