// SoundRecipes: the effect and ambience recipes, each a few layers of Synth and SoundDsp parts.
#include "sound/clips/SoundRecipes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundclips {

using engine::Adsr;
using engine::FilterType;
using engine::NoiseColor;
using engine::Wave;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

Signal Empty(double seconds) { return Synth::Silence(seconds, kRate); }
Signal Noise(NoiseColor c, double seconds, uint32_t seed, float amp = 1) {
    return Synth::Noise(c, seconds, seed, amp, kRate);
}
Signal Finish(Signal s, float peak = 0.9f) { return Synth::Fade(Synth::Normalize(std::move(s), peak), 0.001, 0.01); }

// A body thump: a sine falling in pitch, as a tyre, a fist or a cup hitting something.
Signal Thud(double fromHz, double toHz, double seconds, double halfLife) {
    const double glide = seconds * 0.4;
    Signal s = Osc(
        Wave::Sine, [=](double t) { return t < glide ? fromHz * std::pow(toHz / fromHz, t / glide) : toHz; }, seconds);
    return Synth::Fade(Synth::Decay(std::move(s), halfLife), 0.001, std::min(0.03, seconds * 0.3));
}

// A struck piece of metal: a few inharmonic partials, the higher ones dying sooner.
Signal Ping(double f, double seconds, double halfLife, float amp, const std::vector<double>& ratios) {
    Signal s = Empty(seconds);
    float a = 1;
    double h = halfLife;
    for (double r : ratios) {
        Synth::MixInto(s, Partial(f * r, seconds, h, a), 0);
        a *= 0.55f;
        h *= 0.6;
    }
    return Synth::Gain(Synth::Fade(std::move(s), 0.0008, 0.005), amp);
}

// A coin: a bright two-partial ring and a tiny tick of contact.
Signal Clink(double f, float amp, uint32_t seed) {
    Signal s = Ping(f, 0.35, 0.05, 1, {1.0, 2.76, 5.4});
    Synth::MixInto(s, Grain(6000, 1.2, 0.004, 0.001, seed, 0.5f), 0);
    return Synth::Gain(std::move(s), amp);
}

// Metal parts of a bike rattling: pings scattered over a span.
Signal Clatter(double span, int count, double lowHz, double highHz, uint32_t seed) {
    Dice d(seed);
    Signal s = Empty(span + 0.3);
    for (int i = 0; i < count; ++i) {
        const double at = span * std::pow(d.Uniform(0, 1), 1.6); // bunched near the impact
        const float amp = static_cast<float>(d.Uniform(0.25, 1.0) * (1.0 - 0.6 * at / span));
        Synth::MixInto(s, Ping(d.Uniform(lowHz, highHz), 0.25, d.Uniform(0.02, 0.05), amp, {1.0, 1.93, 3.1}), at);
    }
    return s;
}

// Gravel or dirt scraping: band-passed noise that slides down and fades.
Signal Scrape(double seconds, double fromHz, double toHz, uint32_t seed) {
    Signal s = Synth::FilterSweep(Noise(NoiseColor::White, seconds, seed), FilterType::BandPass, fromHz, toHz, 1.2);
    return Synth::Envelope(std::move(s),
                           std::vector<engine::Breakpoint>{{0, 0}, {0.01, 1}, {seconds * 0.4, 0.6}, {seconds, 0}});
}

// ---- interface ----------------------------------------------------------------------------------

Signal ClickAt(double hz, uint32_t seed) {
    Signal s = Synth::Decay(Synth::Sweep(Wave::Sine, hz, hz * 0.5, 0.06, 1, true, kRate), 0.008);
    Synth::MixInto(s, Synth::Decay(Synth::Tone(Wave::Sine, 380, 0.05, 0.5f, kRate), 0.01), 0);
    Synth::MixInto(s, Grain(4500, 1.0, 0.006, 0.0015, seed, 0.6f), 0);
    return Finish(std::move(s), 0.8f);
}
Signal ButtonClick() { return ClickAt(1800, 11); }
Signal ButtonClick2() { return ClickAt(2100, 12); }

Signal WhooshOf(double seconds, double fromHz, double toHz, double peakAt, uint32_t seed) {
    Signal s = Synth::FilterSweep(Noise(NoiseColor::Pink, seconds, seed), FilterType::BandPass, fromHz, toHz, 1.4);
    Synth::MixInto(s,
                   Synth::FilterSweep(Noise(NoiseColor::White, seconds, seed + 1, 0.3f), FilterType::BandPass,
                                      fromHz * 2, toHz * 2, 3.0),
                   0);
    s = Synth::Envelope(std::move(s), std::vector<engine::Breakpoint>{{0, 0}, {seconds * peakAt, 1}, {seconds, 0}});
    return Finish(std::move(s), 0.85f);
}
Signal CardWhoosh() { return WhooshOf(0.42, 350, 2800, 0.65, 21); }
Signal CardWhoosh2() { return WhooshOf(0.36, 2400, 500, 0.35, 23); }

// ---- the bicycle -----------------------------------------------------------------------------

Signal BikeBell() {
    // Two rings of a thumb bell; each ring is three quick strikes, the dome shimmering as its partials beat.
    Signal s = Empty(1.6);
    const double f = 2350;
    for (double ring : {0.0, 0.26}) {
        for (int k = 0; k < 3; ++k) {
            const double at = ring + k * 0.045;
            const float amp = k == 0 ? 1.0f : 0.55f;
            Synth::MixInto(s, Partial(f, 1.3, 0.32, amp), at);
            Synth::MixInto(s, Partial(f + 9, 1.3, 0.3, 0.7f * amp), at); // the beat of a slightly uneven dome
            Synth::MixInto(s, Partial(f * 1.47, 1.0, 0.18, 0.45f * amp), at);
            Synth::MixInto(s, Partial(f * 2.09, 0.7, 0.1, 0.3f * amp), at);
            Synth::MixInto(s, Partial(f * 2.56, 0.5, 0.06, 0.2f * amp), at);
            Synth::MixInto(s, Grain(5000, 2, 0.004, 0.001, 31 + k, 0.4f), at);
        }
    }
    return Finish(std::move(s));
}

Signal BikeGroundLoop() {
    // Tyres rolling on gravel: a low rumble that turns with the wheel, a dense crunch of small stones,
    // a few bigger ones popping, and the freewheel ticking.
    const double loop = 3.0, total = 3.4;
    Dice d(41);
    Signal s = Synth::Filter(Noise(NoiseColor::Brown, total, 42), FilterType::LowPass, 170);
    s = Shape(std::move(s), [](double t) { return 0.75 + 0.25 * std::sin(kTwoPi * 3.0 * t); });
    s = Synth::Gain(std::move(s), 0.5f); // phone speakers hear the crunch, not the rumble
    for (double t = 0; t < total;) {
        const double wheel = 0.7 + 0.3 * std::sin(kTwoPi * 3.0 * t + 1.0);
        t += -std::log(1.0 - d.Uniform(0, 0.999)) / (600.0 * wheel);
        const float amp = static_cast<float>(std::pow(d.Uniform(0, 1), 1.5) * 0.9 * wheel);
        Synth::MixInto(s, Grain(d.Uniform(1500, 5500), 2.0, 0.006, d.Uniform(0.0008, 0.002), d.Seed(), amp), t);
    }
    for (double t = 0; t < total; t += d.Uniform(0.05, 0.18)) // bigger stones under the tyre
        Synth::MixInto(
            s, Grain(d.Uniform(500, 1400), 1.5, 0.02, 0.004, d.Seed(), static_cast<float>(d.Uniform(0.4, 0.9))), t);
    for (double t = 0.02; t < total; t += 1.0 / 9.0) // the freewheel pawls
        Synth::MixInto(s, Grain(3800, 3, 0.004, 0.0007, d.Seed(), 0.2f), t);
    return Synth::Normalize(CrossfadeLoop(s, loop, 0.35), 0.8f);
}

Signal BikeAirLoop() {
    // Air rushing past the ears at speed: broad noise with gusts, a low buffet and a faint whistle.
    const double loop = 3.0, total = 3.5;
    auto gust = [](double t) {
        return 0.7 + 0.18 * std::sin(kTwoPi * t / 3.0) + 0.12 * std::sin(kTwoPi * t * 5.0 / 3.0);
    };
    Signal rush = MovingFilter(
        Noise(NoiseColor::Pink, total, 51), FilterType::BandPass, [&](double t) { return 650 * (0.8 + 0.5 * gust(t)); },
        0.7);
    rush = Shape(std::move(rush), gust);
    Signal buffet = Synth::Filter(Noise(NoiseColor::Brown, total, 52), FilterType::LowPass, 120);
    buffet = Shape(std::move(buffet), [](double t) { return 0.6 + 0.4 * std::sin(kTwoPi * t * 7.0 / 3.0); });
    Signal whistle = MovingFilter(
        Noise(NoiseColor::White, total, 53), FilterType::BandPass,
        [](double t) { return 1500 * (1 + 0.08 * std::sin(kTwoPi * t * 2.0 / 3.0)); }, 14);
    Signal s = Synth::Mix(rush, buffet, 1.0f, 1.2f);
    Synth::MixInto(s, whistle, 0, 0.5f);
    return Synth::Normalize(CrossfadeLoop(s, loop, 0.5), 0.8f);
}

Signal BikeLandOf(uint32_t seed, double thudHz) {
    // Tyres meeting the ground: a thump, the frame and chain rattling, a spray of grit.
    Signal s = Thud(thudHz * 1.7, thudHz, 0.3, 0.05);
    Synth::MixInto(s, Synth::Decay(Synth::Filter(Noise(NoiseColor::White, 0.15, seed), FilterType::LowPass, 900), 0.02),
                   0, 0.6f);
    Synth::MixInto(s, Clatter(0.12, 4, 900, 2600, seed + 1), 0.01, 0.35f);
    Synth::MixInto(s, Synth::Decay(Scrape(0.3, 4000, 2000, seed + 2), 0.08), 0.005, 0.35f);
    return Finish(std::move(s));
}
Signal BikeLand() { return BikeLandOf(61, 75); }
Signal BikeLand2() { return BikeLandOf(64, 62); }

Signal BikeHitOf(uint32_t seed, double thudHz, int pings) {
    // A crash: a heavy body blow, the bike clattering down and scraping along.
    Signal s = Thud(thudHz * 2, thudHz, 0.45, 0.08);
    Synth::MixInto(
        s, Synth::Decay(Synth::Filter(Noise(NoiseColor::White, 0.3, seed), FilterType::LowPass, 1400), 0.035), 0, 0.9f);
    Synth::MixInto(s, Clatter(0.45, pings, 700, 3200, seed + 1), 0.02, 0.5f);
    Synth::MixInto(s, Scrape(0.55, 3000, 900, seed + 2), 0.08, 0.3f);
    return Finish(Synth::Drive(std::move(s), 1.5f));
}
Signal BikeHit() { return BikeHitOf(71, 55, 10); }
Signal BikeHit2() { return BikeHitOf(74, 62, 8); }
Signal BikeHit3() { return BikeHitOf(77, 50, 13); }

// ---- the rider -------------------------------------------------------------------------------

Signal GruntOf(double fromHz, double peakHz, double toHz, double seconds, Vowel v, uint32_t seed) {
    auto pitch = [=](double t) {
        const double u = t / seconds;
        return u < 0.25 ? fromHz + (peakHz - fromHz) * u / 0.25 : peakHz + (toHz - peakHz) * (u - 0.25) / 0.75;
    };
    Signal s = VoiceGrunt(pitch, v, seconds, 0.45f, seed);
    // Pushed out from the chest: a hard onset, then it sags away.
    s = Synth::Envelope(std::move(s),
                        std::vector<engine::Breakpoint>{
                            {0, 0}, {0.015, 1}, {seconds * 0.35, 0.75}, {seconds * 0.8, 0.3}, {seconds, 0}});
    Signal breath = Synth::Filter(Noise(NoiseColor::White, 0.06, seed + 7, 0.25f), FilterType::BandPass, 1200, 1.0);
    Synth::MixInto(s, Synth::Fade(std::move(breath), 0.005, 0.04), 0);
    return Finish(Synth::Drive(std::move(s), 1.3f));
}
Signal Grunt() { return GruntOf(125, 150, 95, 0.34, {640, 1190, 2390}, 81); }   // "uhh"
Signal Grunt2() { return GruntOf(140, 160, 100, 0.28, {450, 880, 2300}, 82); }  // "ohf"
Signal Grunt3() { return GruntOf(160, 185, 130, 0.22, {700, 1250, 2500}, 83); } // "hah"

// ---- rewards and the trophy cup ------------------------------------------------------------------

Signal CupSlam() {
    // A metal cup slammed onto its stand: a heavy blow, then the cup rings out in a small room.
    Signal s = Thud(130, 52, 0.5, 0.09);
    Synth::MixInto(s, Synth::Decay(Synth::Filter(Noise(NoiseColor::White, 0.1, 91), FilterType::LowPass, 2500), 0.015),
                   0, 0.8f);
    Synth::MixInto(s, Ping(523, 1.0, 0.25, 0.8f, {1.0, 1.59, 2.33, 3.11, 4.2}), 0.002);
    Synth::MixInto(s, Ping(1046 * 1.01, 0.6, 0.12, 0.3f, {1.0, 2.7}), 0.002);
    return Finish(Synth::Echo(std::move(s), 0.06, 0.28, 3));
}

Signal CupJump() {
    // The cup springs up: a rising cartoon boing with a wobble, and a sparkle at the top.
    const double rise = 0.26;
    Signal s = Osc(
        Wave::Triangle,
        [=](double t) {
            const double u = std::min(t / rise, 1.0);
            return 240 * std::pow(4.0, u) * (1 + 0.06 * std::sin(kTwoPi * 16 * t));
        },
        0.42);
    s = Synth::Envelope(std::move(s), std::vector<engine::Breakpoint>{{0, 0}, {0.01, 1}, {rise, 0.8}, {0.42, 0}});
    for (int k = 0; k < 3; ++k) {
        const double notes[] = {88, 91, 96}; // E6 G6 C7
        Synth::MixInto(s, Ping(Synth::NoteFrequency(notes[k]), 0.5, 0.09, 0.35f, {1.0, 2.0, 3.0}), 0.2 + k * 0.07);
    }
    return Finish(std::move(s));
}

Signal CoinBurst() {
    // A handful of coins spilling out: clinks close together at first, thinning out, over a glitter.
    Dice d(101);
    Signal s = Empty(1.4);
    for (int i = 0; i < 22; ++i) {
        const double at = 0.9 * std::pow(d.Uniform(0, 1), 1.8);
        Synth::MixInto(s, Clink(d.Uniform(1900, 3000), static_cast<float>(d.Uniform(0.35, 1.0)), d.Seed()), at);
    }
    Signal glitter = Synth::Filter(Noise(NoiseColor::White, 0.9, 102, 0.12f), FilterType::HighPass, 6000);
    Synth::MixInto(s, Synth::Decay(std::move(glitter), 0.2), 0);
    return Finish(std::move(s));
}

Signal CoinLoop() {
    // Coins counted onto a pile: an even run of clinks, a little uneven in pitch and strength.
    Dice d(111);
    const double loop = 1.0;
    Signal s = Empty(loop + 0.4);
    for (int i = 0; i < 10; ++i) {
        const double base = i % 2 ? 2650 : 2250;
        Synth::MixInto(s, Clink(base * d.Uniform(0.97, 1.03), static_cast<float>(d.Uniform(0.6, 1.0)), d.Seed()),
                       i * loop / 10 + d.Uniform(0, 0.012));
    }
    return Synth::Normalize(FoldLoop(s, loop), 0.85f);
}

// ---- stings ----------------------------------------------------------------------------------

Signal LevelComplete() {
    // A short fanfare: a brassy run up the major chord, a held chord with chimes and a cymbal.
    Patch brass{Wave::Saw, 8, 0.0f, 4200, 1400, 0.25, 0.8, Adsr{0.012, 0.12, 0.75f, 0.1}, 5.5, 12, 0.25};
    Signal s = Empty(2.4);
    const double run[] = {72, 76, 79}; // C5 E5 G5
    for (int k = 0; k < 3; ++k)
        Synth::MixInto(s, Voice(brass, run[k], 0.16, 0.5f), k * 0.11);
    Patch held = brass;
    held.env.release = 0.6;
    for (double n : {72.0, 76.0, 79.0, 84.0})
        Synth::MixInto(s, Voice(held, n, 1.7, 0.32f), 0.33);
    Synth::MixInto(s, Thud(120, 65, 0.5, 0.12), 0.33, 0.7f);
    Signal cymbal = Synth::Filter(Noise(NoiseColor::White, 1.8, 121, 0.12f), FilterType::HighPass, 5000);
    Synth::MixInto(s, Synth::Decay(std::move(cymbal), 0.35), 0.33);
    const double chimes[] = {91, 96, 100}; // G6 C7 E7
    for (int k = 0; k < 3; ++k)
        Synth::MixInto(s, Ping(Synth::NoteFrequency(chimes[k]), 0.9, 0.2, 0.3f, {1.0, 2.0, 3.01}), 0.45 + k * 0.09);
    return Finish(Synth::Fade(std::move(s), 0, 0.25));
}

Signal LevelFail() {
    // The sad trombone: three falling "wah"s and a long drooping one with a wobble.
    Signal s = Empty(2.4);
    const double notes[] = {58, 57, 56, 55}; // Bb3 A3 Ab3 G3
    const double starts[] = {0.0, 0.4, 0.8, 1.2}, lengths[] = {0.36, 0.36, 0.36, 1.15};
    for (int k = 0; k < 4; ++k) {
        const bool last = k == 3;
        const double f = Synth::NoteFrequency(notes[k]), len = lengths[k];
        Signal n = Osc(
            Wave::Saw,
            [=](double t) {
                double cents = last && t > 0.25 ? 35 * std::sin(kTwoPi * 5.2 * (t - 0.25)) : 0;
                if (last && t > len - 0.3) cents -= 150 * (t - (len - 0.3)) / 0.3; // droops at the end
                return f * std::pow(2.0, cents / 1200);
            },
            len);
        n = MovingFilter(
            std::move(n), FilterType::LowPass,
            [=](double t) {
                return 350 + 1300 * std::sin(std::numbers::pi * std::min(t / 0.3, 1.0)) + (last ? 300 : 0);
            },
            1.4);
        n = Synth::Envelope(std::move(n), Adsr{0.03, 0.1, 0.8f, last ? 0.35 : 0.08});
        Synth::MixInto(s, n, starts[k]);
    }
    return Finish(std::move(s));
}

// ---- knocking riders down -----------------------------------------------------------------------

Signal NpcHit1() {
    // A punchy smack: a slap of noise, a low punch and a cartoon bonk.
    Signal s = Thud(180, 70, 0.3, 0.05);
    Synth::MixInto(
        s, Synth::Decay(Synth::Filter(Noise(NoiseColor::White, 0.08, 131), FilterType::BandPass, 1800, 0.8), 0.012), 0,
        1.2f);
    Signal bonk = Synth::Decay(Synth::Sweep(Wave::Sine, 700, 330, 0.22, 0.4f, true, kRate), 0.04);
    Synth::MixInto(s, Synth::Fade(std::move(bonk), 0.001, 0.06), 0.005);
    return Finish(Synth::Drive(std::move(s), 1.6f));
}

Signal NpcHit2() {
    // A rider knocked off: a thump, the bike clattering, and a winded "oof".
    Signal s = Thud(140, 60, 0.35, 0.06);
    Synth::MixInto(s, Clatter(0.35, 8, 900, 3400, 141), 0.02, 0.55f);
    Synth::MixInto(s, Synth::Gain(GruntOf(150, 165, 110, 0.24, {450, 880, 2300}, 142), 0.6f), 0.05);
    return Finish(std::move(s));
}

Signal NpcHit3() {
    // A hollow bonk on the helmet and a skid through the dirt.
    Signal s = Synth::Decay(Synth::Sweep(Wave::Triangle, 560, 250, 0.2, 1, true, kRate), 0.05);
    Synth::MixInto(s, Thud(150, 80, 0.2, 0.04), 0, 0.6f);
    Synth::MixInto(s, Scrape(0.5, 2600, 1000, 151), 0.06, 0.45f);
    return Finish(std::move(s));
}

// ---- the forest --------------------------------------------------------------------------------

Signal Chirp(double f0, double f1, double seconds, float amp) {
    Signal c = Synth::Sweep(Wave::Sine, f0, f1, seconds, amp, true, kRate);
    return Shape(std::move(c), [=](double t) { return std::sin(std::numbers::pi * std::min(t / seconds, 1.0)); });
}

Signal Trill(double f, int notes, double every, float amp) {
    Signal s = Empty(notes * every + 0.05);
    for (int k = 0; k < notes; ++k)
        Synth::MixInto(s, Chirp(f * 0.92, f * 1.08, every * 0.7, amp * (k == 0 ? 0.6f : 1.0f)), k * every);
    return s;
}

// A dove's coo: a soft hollow tone that swells up in pitch and sinks back.
Signal Coo(double f, double seconds, float amp) {
    Signal c = Osc(
        Wave::Sine, [=](double t) { return f * (1 + 0.1 * std::sin(std::numbers::pi * t / seconds)); }, seconds, amp);
    return Shape(std::move(c),
                 [=](double t) { return std::pow(std::sin(std::numbers::pi * std::min(t / seconds, 1.0)), 1.5); });
}

Signal Warble(double f, double seconds, float amp) {
    Signal w = Osc(
        Wave::Sine, [=](double t) { return f * (1 + 0.12 * std::sin(kTwoPi * 28 * t)); }, seconds, amp);
    return Shape(std::move(w), [=](double t) { return std::sin(std::numbers::pi * std::min(t / seconds, 1.0)); });
}

Signal ForestAmbiance() {
    // Leaves in a light wind with gusts, and birds: near songbirds, a trill, a far-off dove.
    const double loop = 8.0, total = 9.0;
    auto gusts = [](double t) {
        return 0.55 + 0.25 * std::sin(kTwoPi * t / 8.0) + 0.15 * std::sin(kTwoPi * t * 3.0 / 8.0 + 1) +
               0.05 * std::sin(kTwoPi * t * 7.0 / 8.0);
    };
    Signal leaves = MovingFilter(
        Noise(NoiseColor::Pink, total, 161), FilterType::BandPass, [&](double t) { return 1800 + 1400 * gusts(t); },
        0.6);
    leaves = Shape(std::move(leaves), gusts);
    Signal wind = Shape(Synth::Filter(Noise(NoiseColor::Brown, total, 162), FilterType::LowPass, 350), gusts);
    Signal bed = CrossfadeLoop(Synth::Mix(leaves, wind, 0.5f, 0.5f), loop, 0.8);

    Signal birds = Empty(loop + 1.0);
    // A songbird near by: "tsee-tsee" up-chirps and a falling whistle.
    for (double at : {0.4, 0.55, 0.7})
        Synth::MixInto(birds, Chirp(3200, 4600, 0.09, 0.5f), at);
    Synth::MixInto(birds, Chirp(4200, 2900, 0.32, 0.45f), 0.9);
    Synth::MixInto(birds, Trill(3900, 9, 0.05, 0.35f), 2.3);
    // The far dove: two soft low coos, dulled by distance.
    Signal dove = Empty(1.2);
    Synth::MixInto(dove, Coo(560, 0.3, 0.35f), 0);
    Synth::MixInto(dove, Coo(500, 0.6, 0.35f), 0.4);
    Synth::MixInto(birds, Synth::Filter(dove, FilterType::LowPass, 1500), 3.6);
    // The songbird answers, then another one further away.
    for (double at : {5.0, 5.13, 5.26, 5.39})
        Synth::MixInto(birds, Chirp(3000, 4300, 0.08, 0.42f), at);
    Synth::MixInto(birds, Warble(3500, 0.4, 0.3f), 5.6);
    Synth::MixInto(birds, Synth::Filter(Trill(4400, 6, 0.06, 0.25f), FilterType::LowPass, 4000), 6.7);
    Synth::MixInto(birds, Chirp(4000, 3100, 0.25, 0.22f), 7.6); // rings past the loop point, folded onto the start
    Signal s = Synth::Mix(Synth::Normalize(bed, 0.28f), FoldLoop(birds, loop));
    return Synth::Normalize(std::move(s), 0.8f);
}

} // namespace

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = {
        {"ui_click", "a soft interface click", false, ButtonClick},
        {"ui_click_2", "the same click, a little higher", false, ButtonClick2},
        {"bike_ground_loop", "a bicycle rolling on gravel, with the freewheel ticking", true, BikeGroundLoop},
        {"bike_air_loop", "air rushing past at speed", true, BikeAirLoop},
        {"bike_bell", "a thumb bell rung twice", false, BikeBell},
        {"bike_hit", "a crash: a body blow, clatter and scrape", false, BikeHit},
        {"bike_hit_2", "another crash", false, BikeHit2},
        {"bike_hit_3", "a third crash", false, BikeHit3},
        {"grunt", "a rider's effort grunt \"uhh\"", false, Grunt},
        {"grunt_2", "a winded grunt \"ohf\"", false, Grunt2},
        {"grunt_3", "a short grunt \"hah\"", false, Grunt3},
        {"music_bg", "a cheerful 24 s loop: melody, bass, chords and drums", true, MakeMusic},
        {"bike_land", "tyres landing: thump, rattle and grit", false, BikeLand},
        {"bike_land_2", "a heavier landing", false, BikeLand2},
        {"cup_slam", "a metal cup slammed onto its stand", false, CupSlam},
        {"card_whoosh", "a card swishing past", false, CardWhoosh},
        {"card_whoosh_2", "a card swishing away", false, CardWhoosh2},
        {"cup_jump", "the cup springing up with a sparkle", false, CupJump},
        {"coin_burst", "a handful of coins spilling out", false, CoinBurst},
        {"coin_loop", "coins counted onto a pile, looping", true, CoinLoop},
        {"level_complete", "a short brassy fanfare with chimes", false, LevelComplete},
        {"npc_hit_1", "a punchy smack", false, NpcHit1},
        {"npc_hit_2", "a rider knocked off with an \"oof\"", false, NpcHit2},
        {"npc_hit_3", "a bonk and a skid", false, NpcHit3},
        {"forest_ambience", "leaves in the wind and birds, looping", true, ForestAmbiance},
        {"level_fail", "a sad trombone", false, LevelFail},
    };
    return recipes;
}

} // namespace soundclips
