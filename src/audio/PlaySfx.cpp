// PlaySfx: hands its sound to the controller.
#include "audio/PlaySfx.h"

#include "audio/SoundsController.h"

void PlaySfx::PlaySound() { SoundsController::PlaySound(soundType); }

void PlaySfx::Visit(engine::FieldVisitor& v) { v("soundType", soundType); }
