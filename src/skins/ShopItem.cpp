// ShopItem: the item record's fields in data files.
#include "skins/ShopItem.h"

namespace {

// Reads and writes item records through a field visitor, with enums given by name. This helper
// holds the statistic names for data files, and SliderTypeName returns the same words for code, so
// a new statistic has to be added to both.
void SliderEnum(engine::FieldVisitor& v, const char* name, ShopSliderType& t) {
    using S = ShopSliderType;
    v.Enum(name, t, {{S::Speed, "Speed"}, {S::Handling, "Handling"}, {S::Coins, "Coins"}, {S::Merge, "Merge"}});
}

} // namespace

const char* SliderTypeName(ShopSliderType type) {
    switch (type) {
    case ShopSliderType::Speed:
        return "Speed";
    case ShopSliderType::Handling:
        return "Handling";
    case ShopSliderType::Coins:
        return "Coins";
    case ShopSliderType::Merge:
        return "Merge";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "?";
}

void ShopItem::EffectedValueType::Visit(engine::FieldVisitor& v) {
    SliderEnum(v, "type", type);
    v("value", value);
}

// The run-time flags isSelected and isUnlocked are left out, so they never pass through catalogue
// data.
void ShopItem::VisitShopItem(engine::FieldVisitor& v) {
    using P = PurchaseType;
    v("skinPrice", skinPrice)("icon", icon)("skinPrefabUI", skinPrefabUI);
    v.Enum("purchaseType", purchaseType,
           {{P::RewardedAd, "RewardedAd"},
            {P::Currency, "Currency"},
            {P::InAppPurchase, "InAppPurchase"},
            {P::Race, "Race"}});
    v("adsToUnlock", adsToUnlock)("effectedValueType", effectedValueType)("prefKey", prefKey)("selectedPrefKey",
                                                                                              selectedPrefKey);
}
