// DriverChatter: keeps the sound drivers' own error lines off stderr while OpenAL looks for an output.
#pragma once

namespace engine {

// Without a sound card, ALSA and OpenAL Soft each print their failed probes; the game says it once
// instead. Leaves both alone when debug lines are on or the player set ALSOFT_LOGLEVEL.
void QuietDriverChatter();

} // namespace engine
