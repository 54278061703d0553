// SkinsData: the "SkinData" catalogue of cosmetic items (bicycles, gloves, helmets, speedometers), one
// shared instance, and the persisted keys that record what is unlocked and what is worn.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/serial/Resources.h"
#include "skins/ShopItem.h"

class SkinsData : public engine::DataAsset {
public:
    using ItemType = SkinItemType;
    static constexpr int kKindCount = 4;
    static constexpr const char* kAssetName = "SkinData";

    class Skin : public ShopItem {
    public:
        std::string skinName = "Skin";
        void Visit(engine::FieldVisitor& v);
    };

    struct ShopSkin {
        std::string typeName;
        ItemType itemType = ItemType::Cycle;
        std::vector<Skin> skins; // in shop order; index 0 is the kind's first item
        void Visit(engine::FieldVisitor& v);
    };

    std::vector<ShopSkin> shopSkin; // indexed by kind

    // Refuses a catalogue that is not four kinds in order, each with at least one item.
    void Visit(engine::FieldVisitor& v) override;

    // The shared instance from resources/SkinData.json (nullptr, logged, when it cannot be read).
    static std::shared_ptr<SkinsData> Load();

    // The kind's items; empty for a kind out of range.
    std::vector<Skin>& Items(ItemType kind);
    int Count(ItemType kind) const;
    Skin* Item(ItemType kind, int index);
};

// The key names: "Cycle_3" unlocks, "Cycle" names the equipped index.
const char* ItemTypeName(SkinItemType kind);
// The kind of that value, false when no kind has it.
bool ItemTypeOf(int value, SkinItemType& kind);
std::string UnlockKey(SkinItemType kind, int index);
std::string SelectionKey(SkinItemType kind);

// The persisted state of the items, read from the store each time.
namespace skin_keys {
// Absent reads 0.
int Selected(SkinItemType kind);
// As the shop cards read it: greater than 0.
bool IsUnlocked(SkinItemType kind, int index);
// As the in-game models read it: exactly 1.
bool IsUnlockedExactly(SkinItemType kind, int index);
// Unlocks and equips the item, and tells the worn models (OnPlayerSkinChange).
void Grant(SkinItemType kind, int index);
} // namespace skin_keys

// The static holder of the shared catalogue.
class ShopData {
public:
    static inline std::shared_ptr<SkinsData> skinsData;
    static void SetSkinsData(std::shared_ptr<SkinsData> _skinsData) { skinsData = std::move(_skinsData); }
    // The first item of the kind whose isSelected cache is set, else 0.
    static int GetCurrentCycle();
    static int GetCurrentGlove();
    static int GetCurrentHelmet();
    static int GetCurrentSpeedMeter();

private:
    static int Current(SkinItemType kind);
};
