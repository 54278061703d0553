// PlayMusicOnStart: one call at start.
#include "sound/PlayMusicOnStart.h"

#include "platform/serial/FieldVisitor.h"
#include "sound/SoundsController.h"

// Asks SoundsController once, at start, to play the music chosen in the scene.
void PlayMusicOnStart::Visit(engine::FieldVisitor& v) { v("music", music); }

void PlayMusicOnStart::Start() { SoundsController::PlayMusicSound(music); }
