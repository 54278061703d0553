// SkinShopItem: one item card of a shop page: picture, locked/unlocked marks, highlight; it refreshes the
// catalogue's caches from the persisted keys and re-announces the equipped item's statistics and model.
#pragma once
#include <string>
#include <vector>

#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "skins/SkinsData.h"

namespace engine {
class Image;
}

class SkinShopItem : public engine::Behaviour {
    SPOKES_COMPONENT(SkinShopItem)
public:
    engine::Ref<engine::Image> imgCharIcon;
    engine::Ref<engine::GameObject> disabled;
    engine::Ref<engine::GameObject> purchased;
    engine::Ref<engine::GameObject> selected;
    engine::Color disabledColor{0.35f, 0.35f, 0.4f, 1};
    int cardIndex = 0;
    // The shared catalogue records (set by InitCard; the catalogue outlives the page).
    SkinsData::Skin* skin = nullptr;
    std::vector<SkinsData::Skin>* skins = nullptr;
    SkinsData::ItemType skinType = SkinsData::ItemType::Cycle;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void InitCard(std::vector<SkinsData::Skin>& _skins, SkinsData::Skin& _skin, int index, const std::string& prefKey,
                  SkinsData::ItemType _skinType);
    void UpdateCard();
    void SelectSkin(int index);
    bool CanSelectFirst() const;
    void ChangeSliderValue();
    void ChangeSkin();
    bool IsUnlocked() const { return skin && skin->isUnlocked; }
    bool IsHighlighted() const;

    // The card rule, for items with or without a card: unlocked above 0, equipped when the kind's
    // selection key names it and it is unlocked.
    static void RefreshCache(SkinsData::Skin& item, SkinsData::ItemType kind, int index);

private:
    ScopedSubscriptions subscriptions_;
};
