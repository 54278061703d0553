// BakeSounds: writes the game's synthesised clips as mono 22.05 kHz 16-bit WAVs (usage: bake DIR [NAME...]).
#include <cstdio>
#include <cstring>
#include <string>

#include "sound/clips/SoundRecipes.h"

// Walks the recipes, synthesises those asked for, saves each as a WAV and prints its length and
// levels. The exit code is 2 for a missing directory, 1 when a save failed or nothing was written,
// and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [CLIP_NAME...]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    int failures = 0, written = 0;
    for (const auto& r : soundclips::Recipes()) {
        // With only a directory given, argc is 2, the name loop does not run and each recipe is
        // wanted.
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i)
            wanted = wanted || std::strcmp(argv[i], r.name) == 0;
        if (!wanted) continue;
        const engine::Signal s = r.make();
        std::string error;
        if (!engine::Synth::ToClip(r.name, s)->SaveWav(dir + "/" + r.name + ".wav", error)) {
            std::fprintf(stderr, "%s: %s\n", r.name, error.c_str());
            ++failures;
            // One failed save does not stop the rest, but it still makes the exit code 1.
            continue;
        }
        ++written;
        std::printf("%-18s %6.2f s  peak %.2f  rms %.3f  %s\n", r.name, s.length(), engine::Synth::Peak(s),
                    engine::Synth::Rms(s), r.what);
    }
    if (written == 0 && failures == 0) std::fprintf(stderr, "no clip of those names\n");
    return failures || written == 0 ? 1 : 0;
}
