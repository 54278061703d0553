// SoundRecipes: how each of the game's clips is made, by name; the baker writes them to assets/audio.
#pragma once
#include <vector>

#include "sound/clips/SoundDsp.h"

namespace soundclips {

struct Recipe {
    const char* name; // the clip's library name and file name
    const char* what; // what it should sound like
    bool loops;       // made to repeat without a seam
    Signal (*make)();
};

const std::vector<Recipe>& Recipes();

// The background tune (in its own file: it is the longest recipe).
Signal MakeMusic();

} // namespace soundclips
