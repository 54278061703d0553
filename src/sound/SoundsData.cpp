// SoundsData: reading the table and looking sounds up in it.
#include "sound/SoundsData.h"

#include <set>

#include "platform/core/Random.h"

namespace {

// insert() reports false for a type already in the set, so the first repeat found is returned:
// rows Grunt, BikeHit, Grunt give Grunt. Without a repeat, duplicate is left untouched.
template <class Row> bool FindDuplicate(const std::vector<Row>& rows, SoundType& duplicate) {
    std::set<SoundType> seen;
    for (const auto& r : rows)
        if (!seen.insert(r.type).second) {
            duplicate = r.type;
            return true;
        }
    return false;
}

// Searches from the back. The pointer leads into the vector, so it holds only until the rows
// change.
const SoundEffect* LastRow(const std::vector<SoundEffect>& rows, SoundType type) {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->type == type) return &*it;
    return nullptr;
}

} // namespace

void SoundsData::Visit(engine::FieldVisitor& v) {
    v("m_SoundEffectArray", m_SoundEffectArray)("m_MultiSoundEffectArray", m_MultiSoundEffectArray);
    if (!v.reading() || v.failed()) return;
    SoundType dup{};
    // Each array is checked by itself, so a sound may have one plain row and one variant row.
    // PlayMultiSound uses both.
    if (FindDuplicate(m_SoundEffectArray, dup))
        v.Fail("m_SoundEffectArray", std::string("two rows for ") + SoundTypeName(dup));
    else if (FindDuplicate(m_MultiSoundEffectArray, dup))
        v.Fail("m_MultiSoundEffectArray", std::string("two rows for ") + SoundTypeName(dup));
}

engine::AudioClipPtr SoundsData::Clip(SoundType type) const {
    for (const auto& r : m_SoundEffectArray)
        if (r.type == type) return r.clip;
    return nullptr;
}

float SoundsData::Volume(SoundType type) const {
    // Clip() takes the first matching row and this the last; with one row per type, which reading
    // enforces, they are the same row.
    const SoundEffect* r = LastRow(m_SoundEffectArray, type);
    return r ? r->volume : 1.0f;
}

float SoundsData::Pitch(SoundType type) const {
    const SoundEffect* r = LastRow(m_SoundEffectArray, type);
    return r ? r->pitch : 1.0f;
}

const MultiSoundEffect* SoundsData::Variants(SoundType type) const {
    for (const auto& r : m_MultiSoundEffectArray)
        if (r.type == type) return &r;
    return nullptr;
}

engine::AudioClipPtr SoundsData::VariantClip(SoundType type) const {
    const MultiSoundEffect* row = Variants(type);
    // The empty test must come before the draw, as index 0 would already lie outside an empty
    // list. With three clips the draw gives 0, 1 or 2.
    if (!row || row->clip.empty()) return nullptr;
    return row->clip[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(row->clip.size())))];
}
