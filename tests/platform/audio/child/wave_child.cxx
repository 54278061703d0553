// Plays a synthesised tone through OpenAL Soft's wave backend into the WAV named on the command line.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/core/World.h"

using namespace engine;

// usage: audio_wave_child OUT.wav TONE_SECONDS PITCH
int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::string error;
    if (!AudioSystem::CaptureToWav(argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    const double seconds = std::stod(argv[2]);
    const float pitch = std::stof(argv[3]);
    {
        World world;
        auto tone = Synth::Fade(Synth::Tone(Wave::Sine, 440, seconds, 0.5f), 0.002, 0.002);
        auto& src = GameObject::Create("Speaker").AddComponent<AudioSource>();
        src.clip = Synth::ToClip("tone", tone);
        src.pitch = pitch;
        src.Play();
        if (world.GetSystem<AudioSystem>().nullDevice()) return 4;
        // Real frames at the wall clock, so the device's own clock and ours agree.
        auto last = std::chrono::steady_clock::now();
        double afterEnd = 0;
        for (int i = 0; i < 2000 && afterEnd < 0.5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto now = std::chrono::steady_clock::now();
            double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            world.Frame(dt);
            if (!src.isPlaying()) afterEnd += dt;
        }
    } // the device closes with the world, which finishes the WAV header
    return 0;
}
