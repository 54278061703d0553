// VolumeSetter: one look at GlobalPrefs.Sound when it starts.
#include "sound/VolumeSetter.h"

#include "flow/GlobalPrefs.h"
#include "platform/serial/FieldVisitor.h"

void VolumeSetter::Visit(engine::FieldVisitor& v) { v("audioSource", audioSource); }

void VolumeSetter::Start() {
    audioSource.Reset(GetComponent<engine::AudioSource>());
    if (audioSource && Keldrin::Tools::GlobalPrefs::Sound() == 0) audioSource->volume = 0;
}
