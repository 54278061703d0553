// MultiSoundEffect: its fields in the "Sounds" table.
#include "sound/MultiSoundEffect.h"

#include <algorithm>

// Reads one sound with its variants and rejects an empty list or a missing clip, so a random pick
// always finds one.
void MultiSoundEffect::Visit(engine::FieldVisitor& v) {
    v("type", type)("clip", clip);
    if (!v.reading() || v.failed()) return;
    if (clip.empty())
        v.Fail("clip", "needs at least one clip");
    else if (std::any_of(clip.begin(), clip.end(), [](const auto& c) { return !c; }))
        v.Fail("clip", "a variant has no clip");
}
