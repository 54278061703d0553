// Ambiance: the repeating routine.
#include "sound/Ambiance.h"

#include "platform/serial/FieldVisitor.h"
#include "sound/SoundsController.h"

void Ambiance::Visit(engine::FieldVisitor& v) { v("delay", delay)("sound", sound); }

void Ambiance::Start() { StartRoutine(Repeat()); }

engine::Routine Ambiance::Repeat() {
    for (;;) {
        SoundsController::PlaySound(sound);
        co_await engine::WaitForSeconds(delay); // a zero delay still waits a frame
    }
}
