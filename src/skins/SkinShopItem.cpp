// SkinShopItem: a card's refresh from the store and its highlight.
#include "skins/SkinShopItem.h"

#include "flow/EventManager.h"
#include "platform/ui/Image.h"

// Draws a shop card from a shared catalogue record and the saved keys. InitCard ties the card to
// its record, and each tab change then runs UpdateCard, which refreshes the cached flags, sets the
// marks and announces the equipped item. Selection events move only the highlight, without
// touching the record.
void SkinShopItem::Visit(engine::FieldVisitor& v) {
    v("imgCharIcon", imgCharIcon)("disabled", disabled)("purchased", purchased)("selected", selected);
    v("disabledColor", disabledColor)("cardIndex", cardIndex);
}

void SkinShopItem::OnEnable() {
    subscriptions_.Add(EventManager::OnTabChanged, {this, &SkinShopItem::UpdateCard});
    subscriptions_.Add(EventManager::OnPlayerSkinChangeShop, {this, &SkinShopItem::SelectSkin});
    // With nothing equipped, card 0 lights up and the others go dark, as each compares the index
    // with its own.
    if (CanSelectFirst()) SelectSkin(0);
    if (skin && skin->isSelected) SelectSkin(cardIndex);
}

void SkinShopItem::OnDisable() { subscriptions_.Clear(); }

void SkinShopItem::InitCard(std::vector<SkinsData::Skin>& _skins, SkinsData::Skin& _skin, int index,
                            const std::string& prefKey, SkinsData::ItemType _skinType) {
    // Only pointers are kept, so the vector must not reallocate while the card uses them.
    skins = &_skins;
    skinType = _skinType;
    skin = &_skin;
    cardIndex = index;
    // Prefix "Glove" and index 2 give the unlock key "Glove_2" and the selection key "Glove".
    skin->prefKey = prefKey + "_" + std::to_string(index);
    skin->selectedPrefKey = prefKey;
}

void SkinShopItem::RefreshCache(SkinsData::Skin& item, SkinsData::ItemType kind, int index) {
    item.isUnlocked = skin_keys::IsUnlocked(kind, index);
    item.isSelected = item.isUnlocked && skin_keys::Selected(kind) == index;
}

void SkinShopItem::UpdateCard() {
    if (!skin) return;
    if (!skin->icon.empty() && imgCharIcon) imgCharIcon->SetSprite(skin->icon);
    // Must come before the lines below, which read the refreshed flags.
    RefreshCache(*skin, skinType, cardIndex);
    if (imgCharIcon) imgCharIcon->color = skin->isUnlocked ? engine::Color::White() : disabledColor;
    if (disabled) disabled->SetActive(!skin->isUnlocked);
    if (purchased) purchased->SetActive(skin->isUnlocked);
    if (selected) selected->SetActive(skin->isSelected);
    ChangeSliderValue();
    ChangeSkin();
}

void SkinShopItem::SelectSkin(int index) {
    if (selected) selected->SetActive(index == cardIndex);
}

bool SkinShopItem::IsHighlighted() const { return selected && selected->activeSelf(); }

bool SkinShopItem::CanSelectFirst() const {
    // A card without records, or with an empty list, counts as having nothing equipped.
    if (!skins || skins->empty()) return true;
    for (const auto& s : *skins)
        if (s.isSelected) return false;
    return true;
}

void SkinShopItem::ChangeSliderValue() {
    if (!skin || skin_keys::Selected(skinType) != cardIndex) return;
    for (const auto& stat : skin->effectedValueType)
        EventManager::DoFireChangeSliderValue(stat.value, stat.type);
}

void SkinShopItem::ChangeSkin() {
    // Sends the same event a card click does, so the preview loads this item's model on a refresh
    // too.
    if (skin && skin->isSelected) EventManager::DoFireCardClicked(skin->skinPrefabUI, skinType);
}
