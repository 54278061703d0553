// MusicRecipe: the background tune, 12 bars of a bouncy C-G-Am-F pop loop at 120 beats a minute.
#include <cmath>
#include <vector>

#include "sound/clips/SoundRecipes.h"

namespace soundclips {

using engine::Adsr;
using engine::FilterType;
using engine::NoiseColor;
using engine::Wave;

namespace {

// The tune is built as four layers, drums, bass, chords and melody, each rendered into its own
// buffer by mixing short sounds in at the time At gives for a bar and beat. Each buffer is three
// seconds longer than the loop so that tails have room. MakeMusic sums the layers at their own
// levels, folds the overhang back onto the start and sets the final level. The bar number ties the
// layers together: it picks the melody row directly and the chord modulo four.
constexpr double kBeat = 0.5; // seconds
// Melody reads one kMelody row per bar with no wrapping or bounds check, so a higher count needs
// as many rows. A multiple of four keeps the chord cycle whole at the loop point.
constexpr int kBars = 12;
constexpr double kLoop = kBars * 4 * kBeat; // 24 s

// Onset and length are in beats, not seconds. In kMelody the pitch is absolute, but Bass stores
// semitones above the chord root in the same field.
struct Note {
    double beat, beats; // from the start of its bar
    int midi;
};

// Three phrases over the same four chords: a tune, its answer, and a higher chorus leading back to the top.
const std::vector<std::vector<Note>> kMelody = {
    {{0, 1, 76}, {1, 1, 79}, {2, 1, 84}, {3, 0.5, 79}, {3.5, 0.5, 76}},
    {{0, 1, 74}, {1, 1, 79}, {2, 1.5, 83}, {3.5, 0.5, 81}},
    {{0, 1, 84}, {1, 0.5, 83}, {1.5, 0.5, 81}, {2, 1, 76}, {3, 1, 81}},
    {{0, 0.5, 77}, {0.5, 0.5, 79}, {1, 1, 81}, {2, 1.5, 79}},
    {{0, 0.5, 79}, {0.5, 0.5, 76}, {1, 0.5, 79}, {1.5, 0.5, 84}, {2, 1, 88}, {3, 0.5, 86}, {3.5, 0.5, 84}},
    {{0, 1, 83}, {1, 1, 86}, {2, 1.5, 79}},
    {{0, 0.5, 81}, {0.5, 0.5, 83}, {1, 1, 84}, {2, 1, 88}, {3, 0.5, 86}, {3.5, 0.5, 84}},
    {{0, 1, 81}, {1, 0.5, 77}, {1.5, 0.5, 81}, {2, 2, 79}},
    {{0, 0.5, 84}, {0.5, 0.5, 84}, {1, 0.5, 86}, {1.5, 0.5, 88}, {2, 1, 91}, {3, 1, 88}},
    {{0, 0.5, 86}, {0.5, 0.5, 86}, {1, 0.5, 83}, {1.5, 0.5, 86}, {2, 1.5, 91}},
    {{0, 0.5, 84}, {0.5, 0.5, 83}, {1, 0.5, 81}, {1.5, 0.5, 83}, {2, 1, 84}, {3, 1, 76}},
    {{0, 1, 77}, {1, 1, 81}, {2, 0.5, 79}, {2.5, 0.5, 77}, {3, 0.5, 76}, {3.5, 0.5, 74}},
};

struct Chord {
    int root;              // bass note
    std::vector<int> keys; // the voicing around middle C
};
// The upper notes are inverted so that each moves little between chords: from the first to the
// second, 60 goes to 59, 64 to 62 and 67 stays.
const Chord kChords[4] = {{48, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}}};

// Bars count from 0 and have four beats, so At(2, 1.5) is 9.5 beats, or 4.75 s.
double At(int bar, double beat) { return (bar * 4 + beat) * kBeat; }

Signal Kick() {
    Signal s = Synth::Sweep(Wave::Sine, 150, 48, 0.09, 1, true, kRate);
    Synth::MixInto(s, Synth::Tone(Wave::Sine, 48, 0.26, 1, kRate), 0.09);
    // One decay runs over the sweep and the tone together, so the tone carries on from the faded
    // level. The click is mixed in afterwards and keeps its own decay.
    s = Synth::Decay(std::move(s), 0.07);
    Synth::MixInto(s, Grain(3000, 0.8, 0.004, 0.001, 201, 0.5f), 0);
    return Synth::Fade(std::move(s), 0.001, 0.02);
}

Signal Snare() {
    Signal s = Synth::Decay(Synth::Tone(Wave::Sine, 190, 0.25, 0.7f, kRate), 0.03);
    Signal rattle =
        Synth::Filter(Synth::Noise(NoiseColor::White, 0.25, 202, 1, kRate), FilterType::BandPass, 2600, 0.6);
    // Tone and rattle decay separately before they are mixed, which lets the noise outlast the
    // pitched part.
    Synth::MixInto(s, Synth::Decay(std::move(rattle), 0.05), 0);
    return Synth::Fade(std::move(s), 0.001, 0.03);
}

Signal Hat(double halfLife, double seconds) {
    Signal s = Synth::Filter(Synth::Noise(NoiseColor::White, seconds, 203, 1, kRate), FilterType::HighPass, 7000);
    return Synth::Fade(Synth::Decay(std::move(s), halfLife), 0.0005, 0.01);
}

Signal Crash() {
    Signal s = Synth::Filter(Synth::Noise(NoiseColor::White, 2.5, 204, 1, kRate), FilterType::HighPass, 3500);
    return Synth::Fade(Synth::Decay(std::move(s), 0.45), 0.001, 0.2);
}

Signal Drums() {
    const Signal kick = Kick(), snare = Snare(), hat = Hat(0.012, 0.06), crash = Crash();
    // The last fill hit starts at 23.875 s and lasts 0.25 s, so it ends at 24.125 s, past the loop
    // point.
    Signal s = Synth::Silence(kLoop + 3, kRate);
    for (int bar = 0; bar < kBars; ++bar) {
        const bool last = bar == kBars - 1;
        for (double b : bar % 2 ? std::vector<double>{0, 1.75, 2} : std::vector<double>{0, 2, 2.5})
            Synth::MixInto(s, kick, At(bar, b), 0.9f);
        Synth::MixInto(s, snare, At(bar, 1), 0.55f);
        // The last bar skips this hit because the fill below starts on the same beat and would
        // double it.
        if (!last) Synth::MixInto(s, snare, At(bar, 3), 0.55f);
        // Eight half-beat steps; the odd ones fall between the beats and are louder.
        for (int e = 0; e < 8; ++e)
            Synth::MixInto(s, hat, At(bar, e * 0.5), e % 2 ? 0.3f : 0.18f);
        // Four hits a quarter beat apart, rising in level: 0.35, 0.43, 0.51, 0.59.
        if (last) // a fill back to the top
            for (int k = 0; k < 4; ++k)
                Synth::MixInto(s, snare, At(bar, 3 + k * 0.25), 0.35f + 0.08f * k);
    }
    Synth::MixInto(s, crash, At(0, 0), 0.25f);
    Synth::MixInto(s, crash, At(8, 0), 0.25f);
    return s;
}

Signal Bass() {
    const Patch bass{Wave::Saw, 0, 0.5f, 1000, 320, 0.08, 1.0, Adsr{0.004, 0.1, 0.7f, 0.04}};
    // The last number is an offset from the root: 12 is an octave, 7 a fifth. Over root 43 the bar
    // plays 43, 43, 55, 43, 50, 43, 55.
    const Note pattern[] = {{0, 0.75, 0},    {0.75, 0.25, 0}, {1.5, 0.5, 12}, {2, 0.75, 0},
                            {2.75, 0.25, 7}, {3, 0.5, 0},     {3.5, 0.5, 12}};
    Signal s = Synth::Silence(kLoop + 3, kRate);
    // Notes get 90% of their written length to keep repeats apart: 0.75 beats is 0.375 s, of which
    // 0.3375 s is played.
    for (int bar = 0; bar < kBars; ++bar)
        for (const Note& n : pattern)
            Synth::MixInto(s, Voice(bass, kChords[bar % 4].root + n.midi, n.beats * kBeat * 0.9), At(bar, n.beat));
    return s;
}

Signal Chords() {
    const Patch stab{Wave::Saw, 10, 0, 3200, 700, 0.05, 0.9, Adsr{0.003, 0.08, 0.4f, 0.05}};
    const Patch pad{Wave::Triangle, 6, 0, 1500, 1200, 1.0, 0.7, Adsr{0.25, 0.3, 0.8f, 0.4}};
    Signal s = Synth::Silence(kLoop + 3, kRate);
    for (int bar = 0; bar < kBars; ++bar)
        for (int key : kChords[bar % 4].keys) {
            for (int b = 0; b < 4; ++b) // off-beat stabs give the bounce
                Synth::MixInto(s, Voice(stab, key, 0.16, 0.3f), At(bar, b + 0.5));
            // The pad sits an octave below the stabs and is held for the whole 2 s bar, at a lower
            // level.
            Synth::MixInto(s, Voice(pad, key - 12, 4 * kBeat, 0.12f), At(bar, 0));
        }
    return s;
}

Signal Melody() {
    // The last three values are vibrato rate, depth in cents and delay. A half-beat note lasts
    // 0.23 s, so with a 0.18 s delay only longer notes get a clear vibrato.
    const Patch lead{Wave::Square, 7, 0, 5000, 2200, 0.15, 0.8, Adsr{0.008, 0.12, 0.65f, 0.07}, 5.5, 14, 0.18};
    Signal s = Synth::Silence(kLoop + 3, kRate);
    for (int bar = 0; bar < kBars; ++bar)
        for (const Note& n : kMelody[static_cast<size_t>(bar)])
            Synth::MixInto(s, Voice(lead, n.midi, n.beats * kBeat * 0.92), At(bar, n.beat));
    // The echo runs over the whole line, 0.375 s apart, before the fold, so repeats of the last
    // notes can carry over into the first bar.
    return Synth::Echo(std::move(s), 0.75 * kBeat, 0.22f, 3);
}

} // namespace

// Folding must come before the drive and the normalising, since it adds samples together and
// changes the peak.
Signal MakeMusic() {
    Signal mix = Drums();
    Synth::MixInto(mix, Bass(), 0, 0.5f);
    Synth::MixInto(mix, Chords(), 0, 0.3f);
    Synth::MixInto(mix, Melody(), 0, 0.42f);
    // What rings past the last bar lands on the first, so the loop point is not heard.
    return Synth::Normalize(Synth::Drive(FoldLoop(mix, kLoop), 1.2f), 0.85f);
}

} // namespace soundclips
