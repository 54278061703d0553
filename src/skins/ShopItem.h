// ShopItem: one purchasable cosmetic item: price, card picture, preview model, statistics and its keys.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "flow/SkinEnums.h"
#include "platform/serial/FieldVisitor.h"

class ShopItem {
public:
    using SliderType = ShopSliderType;
    // Catalogue data only: nothing in the game decides by it.
    enum class PurchaseType : int { RewardedAd = 0, Currency = 1, InAppPurchase = 2, Race = 3 };

    struct EffectedValueType {
        SliderType type = SliderType::Speed;
        int32_t value = 0; // percent of a full bar
        void Visit(engine::FieldVisitor& v);
    };

    int32_t skinPrice = 1000;
    std::string icon;               // sprite name; empty: no picture
    engine::PrefabRef skinPrefabUI; // the model shown in the shop preview and in offers
    bool isSelected = false;        // run-time cache: the equipped item of its kind
    bool isUnlocked = false;        // run-time cache
    PurchaseType purchaseType = PurchaseType::RewardedAd;
    int32_t adsToUnlock = 1; // catalogue data; one rewarded ad always unlocks
    std::vector<EffectedValueType> effectedValueType;
    std::string prefKey;         // the unlock key, e.g. "Glove_2"
    std::string selectedPrefKey; // the kind's selection key, e.g. "Glove"

    virtual ~ShopItem() = default;
    void VisitShopItem(engine::FieldVisitor& v);
};

const char* SliderTypeName(ShopSliderType type);
