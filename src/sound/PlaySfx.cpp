// PlaySfx: hands its sound to the controller.
#include "sound/PlaySfx.h"

#include "sound/SoundsController.h"

void PlaySfx::PlaySound() { SoundsController::PlaySound(soundType); }

void PlaySfx::Visit(engine::FieldVisitor& v) { v("soundType", soundType); }
