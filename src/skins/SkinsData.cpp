// SkinsData: reading the catalogue, its keys and the shared holder.
#include "skins/SkinsData.h"

#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

namespace {

// Kinds are read and written by name, so catalogue text does not depend on the enum's numbers.
void KindEnum(engine::FieldVisitor& v, const char* name, SkinItemType& t) {
    using K = SkinItemType;
    v.Enum(name, t, {{K::Cycle, "Cycle"}, {K::Glove, "Glove"}, {K::Helmet, "Helmet"}, {K::SpeedMeter, "SpeedMeter"}});
}

} // namespace

void SkinsData::Skin::Visit(engine::FieldVisitor& v) {
    v("skinName", skinName);
    VisitShopItem(v);
}

void SkinsData::ShopSkin::Visit(engine::FieldVisitor& v) {
    v("typeName", typeName);
    KindEnum(v, "itemType", itemType);
    v("skins", skins);
}

void SkinsData::Visit(engine::FieldVisitor& v) {
    v("shopSkin", shopSkin);
    // The checks apply only to a catalogue just read without error; writing, or an earlier
    // failure, skips them.
    if (!v.reading() || v.failed()) return;
    if (shopSkin.size() != kKindCount) return v.Fail("shopSkin", "needs four kinds: Cycle, Glove, Helmet, SpeedMeter");
    // Kinds are named by position here. Whether an entry's itemType matches its position is
    // compared later, in SkinsController::LoadSkins.
    for (size_t i = 0; i < shopSkin.size(); ++i)
        if (shopSkin[i].skins.empty())
            return v.Fail("shopSkin", std::string(ItemTypeName(static_cast<ItemType>(i))) + " has no items");
}

std::shared_ptr<SkinsData> SkinsData::Load() { return engine::Resources::Load<SkinsData>(kAssetName); }

std::vector<SkinsData::Skin>& SkinsData::Items(ItemType kind) {
    static std::vector<Skin> none;
    // A negative kind turns into a huge size_t, so the single comparison below covers both ends.
    size_t i = static_cast<size_t>(kind);
    if (i >= shopSkin.size()) {
        // Callers get a mutable reference to this shared list, so it is emptied each time in case
        // one of them added to it.
        none.clear();
        return none;
    }
    return shopSkin[i].skins;
}

int SkinsData::Count(ItemType kind) const {
    size_t i = static_cast<size_t>(kind);
    return i < shopSkin.size() ? static_cast<int>(shopSkin[i].skins.size()) : 0;
}

// The pointer leads into the kind's vector, so it is valid only until that vector grows or
// shrinks.
SkinsData::Skin* SkinsData::Item(ItemType kind, int index) {
    auto& items = Items(kind);
    if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
    return &items[static_cast<size_t>(index)];
}

// These names are part of the stored preference keys, so changing one would orphan players' saved
// unlocks and selection.
const char* ItemTypeName(SkinItemType kind) {
    switch (kind) {
    case SkinItemType::Cycle:
        return "Cycle";
    case SkinItemType::Glove:
        return "Glove";
    case SkinItemType::Helmet:
        return "Helmet";
    case SkinItemType::SpeedMeter:
        return "SpeedMeter";
    }
    return "?";
}

// Writes kind only on success; on false the caller's value is left as it was.
bool ItemTypeOf(int value, SkinItemType& kind) {
    if (value < 0 || value >= SkinsData::kKindCount) return false;
    kind = static_cast<SkinItemType>(value);
    return true;
}

std::string UnlockKey(SkinItemType kind, int index) {
    return std::string(ItemTypeName(kind)) + "_" + std::to_string(index);
}
// The bare kind name has no underscore, so Glove (what is worn) cannot clash with Glove_2 (what is
// unlocked).
std::string SelectionKey(SkinItemType kind) { return ItemTypeName(kind); }

namespace skin_keys {
int Selected(SkinItemType kind) { return engine::Prefs::GetInt(SelectionKey(kind), 0); }
bool IsUnlocked(SkinItemType kind, int index) { return engine::Prefs::GetInt(UnlockKey(kind, index), 0) > 0; }
// A stored 2 counts as unlocked for IsUnlocked but not here; Grant writes 1, which satisfies both.
bool IsUnlockedExactly(SkinItemType kind, int index) { return engine::Prefs::GetInt(UnlockKey(kind, index), 0) == 1; }
// Everything is stored before the event fires, so listeners that read the keys find the new state.
// The index is not checked here; the caller must pass a valid one.
void Grant(SkinItemType kind, int index) {
    engine::Prefs::SetInt(UnlockKey(kind, index), 1);
    engine::Prefs::SetInt(SelectionKey(kind), index);
    Keldrin::Tools::GlobalPrefs::SetCurrentPlayerSkinIndex(index);
    EventManager::DoFirePlayerSkinChange(index, kind);
}
} // namespace skin_keys

// Reads the cached isSelected flags, not the store, so the answer is as fresh as the last refresh.
// A 0 can mean the first item, no selection or no catalogue.
int ShopData::Current(SkinItemType kind) {
    if (!skinsData) return 0;
    auto& items = skinsData->Items(kind);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].isSelected) return static_cast<int>(i);
    return 0;
}
int ShopData::GetCurrentCycle() { return Current(SkinItemType::Cycle); }
int ShopData::GetCurrentGlove() { return Current(SkinItemType::Glove); }
int ShopData::GetCurrentHelmet() { return Current(SkinItemType::Helmet); }
int ShopData::GetCurrentSpeedMeter() { return Current(SkinItemType::SpeedMeter); }
