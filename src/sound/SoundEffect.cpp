// SoundEffect: its fields in the "Sounds" table.
#include "sound/SoundEffect.h"

void SoundEffect::Visit(engine::FieldVisitor& v) {
    v("type", type)("clip", clip)("volume", volume)("pitch", pitch);
    if (!v.reading() || v.failed()) return;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too; 0 and
    // 1 themselves pass.
    if (!(volume >= 0 && volume <= 1))
        v.Fail("volume", "must be between 0 and 1");
    else if (!(pitch > 0))
        v.Fail("pitch", "must be above 0");
}
