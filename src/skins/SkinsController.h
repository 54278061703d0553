// SkinsController: the shop page of one kind of item. It lists the kind's cards, previews the clicked
// item, equips it when it is unlocked, shows the two unlock buttons for a locked one, and carries out
// every way of unlocking: coins, a rewarded ad, an offer (with or without an ad) and the boss bike.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/serial/FieldVisitor.h"
#include "skins/SkinsData.h"

namespace engine {
class Button;
class RectTransform;
class Text;
} // namespace engine

class SkinShopItem;

class SkinsController : public engine::Behaviour {
    SPOKES_COMPONENT(SkinsController)
public:
    static constexpr float kDimmedCashAlpha = 0.65f;
    static constexpr float kGrantDelaySeconds = 0.5f;   // real time after the ad's reward
    static constexpr float kCoinsRefreshSeconds = 0.1f; // real time
    static constexpr float kButtonPopScale = 0.8f;
    static constexpr float kButtonPopSeconds = 0.25f;

    SkinsData::ItemType skinType = SkinsData::ItemType::Cycle;
    engine::PrefabRef skinItemPrefab; // the card template; none: the page keeps no cards
    engine::Ref<engine::RectTransform> skinsContainer;
    engine::Ref<engine::Button> btnGetSkinAD;
    engine::Ref<engine::Button> btnGetSkinCash; // its CanvasGroup dims it
    engine::Ref<engine::Text> btnGetSkinCashTxt;
    engine::Ref<engine::GameObject> coinsBar;
    std::shared_ptr<SkinsData> skinsData;
    std::vector<engine::Ref<SkinShopItem>> skinShopItems;
    int currentSkin = 0; // the previewed item (may be locked)

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void InitData();
    void LoadSkins();
    void UpdateSkins();
    void CardClicked(int index);
    bool HasCash() const;
    static std::string SkinPrice(int _price);
    void ChangeSliderValue(int index);
    void ChangeSkin(int index);
    void UnlockSkinOnCash();
    void UnlockSkinOnRewardAd();
    void SkinUnlocked();
    void SkinUnlockedOnOfferWithAd(SkinsData::ItemType type, int index);
    void SkinUnlockedOnOfferWithoutAd(SkinsData::ItemType type, int index);
    void UnlockBossBike();
    void UpdateCoins();
    void HideButtonGetSkin();

    // What the page shows, for the shop screen and tests.
    bool UnlockButtonsShown() const { return buttonsShown_; }
    float CashButtonAlpha() const { return cashAlpha_; }
    const std::string& PriceLabel() const { return priceLabel_; }
    int ItemCount() const;
    // "character_unlock_offer_" and what follows it for an offer of `index` made on this page.
    std::string OfferPlacement(int index) const;

private:
    void Grant(SkinsData::ItemType kind, int index, bool bossPath);
    void ShowUnlockButtons(bool show);
    void SetCashAlpha(float alpha);
    void MoveCardsToStart();
    SkinsData::Skin* Item(int index) const;

    bool buttonsShown_ = false;
    float cashAlpha_ = 1;
    std::string priceLabel_;
    ScopedSubscriptions subscriptions_;
};
