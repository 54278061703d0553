// Synth: a small offline synthesis kit (oscillators, noise, envelopes, filters, mixing) for making clips in code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine {

// Mono samples at a rate; every Synth operation takes and returns these.
struct Signal {
    int rate = 44100;
    std::vector<float> samples;
    double length() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0; }
};

enum class Wave { Sine, Square, Triangle, Saw };
enum class NoiseColor { White, Pink, Brown };
enum class FilterType { LowPass, HighPass, BandPass };

// Attack, decay and sustain from the start; the release ends at the signal's end.
struct Adsr {
    double attack = 0.01, decay = 0.1;
    float sustain = 0.7f;
    double release = 0.2;
};

// A point of a breakpoint envelope; values are linear between points and held past the ends.
struct Breakpoint {
    double time;
    float value;
};

class Synth {
public:
    static constexpr int kRate = 44100;

    // ---- sources ----
    static Signal Silence(double seconds, int rate = kRate);
    // One sample of a waveform at phase 0..1 advancing by dt per sample, with band-limited edges:
    // for recipes that drive their own phase.
    static double OscillatorSample(Wave wave, double phase, double dt);
    static Signal Tone(Wave wave, double frequency, double seconds, float amplitude = 1, int rate = kRate);
    // Frequency glides from f0 to f1, exponentially (equal pitch steps) or linearly.
    static Signal Sweep(Wave wave, double f0, double f1, double seconds, float amplitude = 1, bool exponential = true,
                        int rate = kRate);
    // Sine carrier phase-modulated by a sine; inharmonic ratios give bells and metal.
    static Signal Fm(double carrier, double modulator, double index, double seconds, float amplitude = 1,
                     int rate = kRate);
    // Deterministic for a seed.
    static Signal Noise(NoiseColor color, double seconds, uint32_t seed = 1, float amplitude = 1, int rate = kRate);

    // ---- envelopes ----
    static Signal Envelope(Signal s, const Adsr& adsr);
    static Signal Envelope(Signal s, const std::vector<Breakpoint>& points);
    // Exponential decay: the level halves every halfLife seconds.
    static Signal Decay(Signal s, double halfLife);
    // Linear fade in and out, seconds each (clicks at cut ends go away with a few ms).
    static Signal Fade(Signal s, double in, double out);

    // ---- filters (biquad, RBJ cookbook) ----
    static Signal Filter(Signal s, FilterType type, double cutoff, double q = 0.7071);
    // Cutoff glides exponentially over the signal: whooshes and wah.
    static Signal FilterSweep(Signal s, FilterType type, double cutoffFrom, double cutoffTo, double q = 0.7071);

    // ---- shaping ----
    static Signal Gain(Signal s, float gain);
    // tanh saturation; drive 1 is gentle, 10 is harsh.
    static Signal Drive(Signal s, float drive);
    // Amplitude wobble: depth 0 none, 1 full.
    static Signal Tremolo(Signal s, double rate, float depth);
    // Repeats after delay seconds, each feedback times quieter; the signal grows to hold them.
    static Signal Echo(Signal s, double delay, float feedback, int repeats);
    static Signal Normalize(Signal s, float peak = 0.9f);
    static Signal Reverse(Signal s);

    // ---- mixing ----
    // Sum of the two, as long as the longer one.
    static Signal Mix(const Signal& a, const Signal& b, float gainA = 1, float gainB = 1);
    // Adds src into dst starting at atSeconds, growing dst as needed (src is resampled to dst's rate).
    static void MixInto(Signal& dst, const Signal& src, double atSeconds, float gain = 1);
    static Signal Concat(const std::vector<Signal>& parts);
    static Signal Repeat(const Signal& s, int times);

    // ---- measuring ----
    static float Peak(const Signal& s);
    static float Rms(const Signal& s);
    // MIDI note number to Hz (69 = A4 = 440 Hz).
    static double NoteFrequency(double midiNote);

    // ---- clips ----
    static AudioClipPtr ToClip(const std::string& name, const Signal& mono);
    // Equal-power pan, -1 left .. 1 right.
    static AudioClipPtr ToStereoClip(const std::string& name, const Signal& mono, float pan);
    static AudioClipPtr ToStereoClip(const std::string& name, const Signal& left, const Signal& right);
};

} // namespace engine
