// SkinsController: page creation and enabling, card clicks, the price label and the unlock paths.
#include "skins/SkinsController.h"

#include <cmath>

#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Transform.h"
#include "platform/serial/SceneFile.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "skins/RewardedAds.h"
#include "skins/SkinShopItem.h"

using Keldrin::Tools::GlobalPrefs;

namespace {

// Digits of a whole number with a comma every three places.
std::string Grouped(long long whole) {
    // The sign is set aside so that only digits are counted for the commas: 1234567 gets one
    // before index 1 (six digits left) and index 4 (three left), giving 1,234,567.
    std::string digits = std::to_string(whole < 0 ? -whole : whole), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return whole < 0 ? "-" + out : out;
}

// One decimal, rounded half away from zero, grouped.
std::string OneDecimal(double value) {
    // Working in whole tenths lets a carry reach the integer part: 1.25 becomes 13 tenths, so 1.3.
    // The remainder takes the sign of tenths, hence llabs.
    long long tenths = std::llround(value * 10.0);
    long long whole = tenths / 10, frac = std::llabs(tenths % 10);
    return Grouped(whole) + "." + std::to_string(frac);
}

} // namespace

void SkinsController::Visit(engine::FieldVisitor& v) {
    using K = SkinsData::ItemType;
    // The kind is matched by name, with the same four names that ItemTypeName puts into the
    // preference keys.
    v.Enum("skinType", skinType,
           {{K::Cycle, "Cycle"}, {K::Glove, "Glove"}, {K::Helmet, "Helmet"}, {K::SpeedMeter, "SpeedMeter"}});
    v("skinItemPrefab", skinItemPrefab)("skinsContainer", skinsContainer)("btnGetSkinAD", btnGetSkinAD);
    v("btnGetSkinCash", btnGetSkinCash)("btnGetSkinCashTxt", btnGetSkinCashTxt)("coinsBar", coinsBar);
}

// ---- creation and enabling --------------------------------------------------------------------

void SkinsController::Awake() {
    // The catalogue must be loaded first, because LoadSkins builds its cards from skinsData and
    // does nothing without it.
    InitData();
    LoadSkins();
}

void SkinsController::InitData() {
    skinsData = SkinsData::Load();
    // Published before the early return, so a page of any kind fills the shared holder.
    ShopData::SetSkinsData(skinsData);
    if (skinType != SkinsData::ItemType::Cycle) return;
    // Only the Cycle page unlocks its first item unasked. The item's own prefKey wins if it has
    // one; an empty key or no catalogue falls back to Cycle_0.
    const SkinsData::Skin* first = Item(0);
    engine::Prefs::SetInt(first && !first->prefKey.empty() ? first->prefKey : UnlockKey(skinType, 0), 1);
}

void SkinsController::LoadSkins() {
    skinShopItems.clear();
    if (!skinsData) return;
    size_t kind = static_cast<size_t>(skinType);
    // The list is found by position, so the entry's own itemType must agree; otherwise the page
    // would sell one kind's items under another kind's keys.
    if (kind >= skinsData->shopSkin.size() || skinsData->shopSkin[kind].itemType != skinType) {
        engine::Log::Warning("skins", std::string("the catalogue's entry for ") + ItemTypeName(skinType) +
                                          " is another kind: no cards");
        return;
    }
    auto& items = skinsData->shopSkin[kind].skins;
    for (size_t i = 0; i < items.size(); ++i) {
        // Without a card template the keys are still set as a card would set them.
        items[i].prefKey = UnlockKey(skinType, static_cast<int>(i));
        // All items of a kind share this key, whose value is the index of the equipped one;
        // prefKey above is separate for each item.
        items[i].selectedPrefKey = SelectionKey(skinType);
        if (skinItemPrefab.empty()) continue;
        engine::GameObject* card =
            engine::Instantiate(skinItemPrefab, skinsContainer ? &skinsContainer->gameObject().transform() : nullptr);
        // A failed card is skipped, not fatal, so skinShopItems can be shorter than the catalogue
        // and its positions are not item indexes.
        SkinShopItem* item = card ? card->GetComponent<SkinShopItem>() : nullptr;
        if (!item) {
            engine::Log::Warning("skins", "card template " + skinItemPrefab.name + " has no SkinShopItem");
            continue;
        }
        // The listener captures this copy, so a click reports the catalogue index even when
        // earlier cards were skipped.
        int index = static_cast<int>(i);
        item->InitCard(items, items[i], index, ItemTypeName(skinType), skinType);
        if (auto* button = card->GetComponent<engine::Button>())
            button->onClick.AddListener(this, [this, index] { CardClicked(index); });
        skinShopItems.emplace_back(item);
    }
}

void SkinsController::OnEnable() {
    // Refreshed before the clicks below, because CardClicked decides by item->isUnlocked.
    UpdateSkins();
    subscriptions_.Add(EventManager::OnTabChanged, {this, &SkinsController::HideButtonGetSkin});
    subscriptions_.Add(EventManager::OnTabChanged, {this, &SkinsController::MoveCardsToStart});
    if (btnGetSkinAD) btnGetSkinAD->onClick.AddListener(this, [this] { UnlockSkinOnRewardAd(); });
    if (btnGetSkinCash) btnGetSkinCash->onClick.AddListener(this, [this] { UnlockSkinOnCash(); });
    // When the first item is still locked it is previewed first; then the stored selection is
    // clicked, which is 0 if nothing was ever stored.
    if (engine::Prefs::GetInt(UnlockKey(skinType, 0), 0) == 0) CardClicked(0);
    CardClicked(skin_keys::Selected(skinType));
}

// Undoes what OnEnable added; otherwise each re-enable would add the handlers again and one tap
// would unlock twice. The card listeners stay, since LoadSkins adds them once from Awake.
void SkinsController::OnDisable() {
    subscriptions_.Clear();
    if (btnGetSkinAD) btnGetSkinAD->onClick.RemoveListenersOf(this);
    if (btnGetSkinCash) btnGetSkinCash->onClick.RemoveListenersOf(this);
}

// Refreshes the catalogue items first, including those without a card, and then redraws the cards
// that still exist.
void SkinsController::UpdateSkins() {
    if (!skinsData) return;
    auto& items = skinsData->Items(skinType);
    for (size_t i = 0; i < items.size(); ++i)
        SkinShopItem::RefreshCache(items[i], skinType, static_cast<int>(i));
    for (auto& card : skinShopItems)
        if (card) card->UpdateCard();
}

int SkinsController::ItemCount() const { return skinsData ? skinsData->Count(skinType) : 0; }

// Gives nullptr without a catalogue or for an index out of range, so callers test the result
// instead of checking the index.
SkinsData::Skin* SkinsController::Item(int index) const {
    return skinsData ? skinsData->Item(skinType, index) : nullptr;
}

// ---- preview ----------------------------------------------------------------------------------

void SkinsController::CardClicked(int index) {
    SkinsData::Skin* item = Item(index);
    if (!item) {
        engine::Log::Warning("skins", std::string(ItemTypeName(skinType)) + " has no item " + std::to_string(index));
        return;
    }
    // The buttons pop only when the preview moves to another item. Running tweens are killed
    // first, so an unfinished pop cannot fight the new one from 0.8 back to 1.
    if (index != currentSkin) {
        for (engine::Button* button : {btnGetSkinAD.Get(), btnGetSkinCash.Get()}) {
            if (!button) continue;
            engine::Transform& t = button->gameObject().transform();
            engine::Tweens().KillTweensOf(&t);
            t.SetLocalScale(engine::Vector3(kButtonPopScale));
            engine::Tweens().Scale(t, 1.0f, kButtonPopSeconds);
        }
    }
    // Must be set before HasCash below, which prices currentSkin.
    currentSkin = index;
    ShowUnlockButtons(!item->isUnlocked);
    SetCashAlpha(HasCash() ? 1.0f : kDimmedCashAlpha);
    priceLabel_ = SkinPrice(item->skinPrice);
    if (btnGetSkinCashTxt) btnGetSkinCashTxt->SetText(priceLabel_);
    EventManager::DoFirePlayerSkinChangeShop(index);
    ChangeSliderValue(index);
    ChangeSkin(index);
    // A locked item stops here: it has been previewed and priced, but the stored selection and the
    // worn skin stay as they were.
    if (!item->isUnlocked) return;
    engine::Prefs::SetInt(SelectionKey(skinType), index);
    GlobalPrefs::SetCurrentPlayerSkinIndex(index);
    EventManager::DoFirePlayerSkinChange(index, skinType);
    UpdateSkins();
}

// Judges the previewed item; cash equal to the price is enough. False when there is no such item,
// which UnlockSkinOnCash relies on before it dereferences Item(currentSkin).
bool SkinsController::HasCash() const {
    const SkinsData::Skin* item = Item(currentSkin);
    return item && GlobalPrefs::TotalCash() >= item->skinPrice;
}

std::string SkinsController::SkinPrice(int _price) {
    double price = _price;
    // The unit is chosen before rounding: 999 stays 999 and 1250 gives 1.3K, while 999999 is still
    // in the K range and rounds to 1,000.0K.
    if (_price <= 999) return Grouped(_price);
    if (_price <= 999'999) return OneDecimal(price / 1'000.0) + "K";
    if (_price <= 999'999'999) return OneDecimal(price / 1'000'000.0) + "M";
    return OneDecimal(price / 1'000'000'000.0) + "B";
}

// Fires one event per stat of the item, so an item without stats leaves the sliders untouched.
void SkinsController::ChangeSliderValue(int index) {
    if (const SkinsData::Skin* item = Item(index))
        for (const auto& stat : item->effectedValueType)
            EventManager::DoFireChangeSliderValue(stat.value, stat.type);
}

void SkinsController::ChangeSkin(int index) {
    const SkinsData::Skin* item = Item(index);
    if (!item) return;
    engine::Log::Debug("skins", item->skinPrefabUI.name);
    EventManager::DoFireCardClicked(item->skinPrefabUI, skinType);
}

void SkinsController::ShowUnlockButtons(bool show) {
    // Recorded even when the buttons are not assigned, so UnlockButtonsShown still answers for a
    // page without them.
    buttonsShown_ = show;
    if (btnGetSkinAD) btnGetSkinAD->gameObject().SetActive(show);
    if (btnGetSkinCash) btnGetSkinCash->gameObject().SetActive(show);
}

void SkinsController::HideButtonGetSkin() { ShowUnlockButtons(false); }

void SkinsController::SetCashAlpha(float alpha) {
    // Kept for CashButtonAlpha whether or not there is a button with a CanvasGroup to dim.
    cashAlpha_ = alpha;
    if (!btnGetSkinCash) return;
    if (auto* group = btnGetSkinCash->gameObject().GetComponent<engine::CanvasGroup>()) group->alpha = alpha;
}

// Resets only x, undoing sideways scrolling when the tab changes; y and z are kept.
void SkinsController::MoveCardsToStart() {
    if (!skinsContainer) return;
    engine::Transform& t = skinsContainer->gameObject().transform();
    engine::Vector3 p = t.position();
    t.SetPosition({0, p.y, p.z});
}

// ---- unlocking --------------------------------------------------------------------------------

void SkinsController::UnlockSkinOnCash() {
    if (!HasCash()) return;
    // Read before unlocking, since the events fired by the grant run other code before the cash is
    // reduced. The coins bar refresh queued by the grant comes 0.1 s later and so follows the
    // deduction.
    int price = Item(currentSkin)->skinPrice;
    SkinUnlocked();
    GlobalPrefs::SetTotalCash(GlobalPrefs::TotalCash() - price);
}

void SkinsController::UnlockSkinOnRewardAd() {
    // The ad may outlast the page, so the callbacks hold a Ref and test it before the delayed
    // grant instead of using a bare this.
    engine::Ref<SkinsController> self(this);
    RewardedAds::Show("character_unlock_" + UnlockKey(skinType, currentSkin), [self](bool success) {
        if (!success) return;
        engine::Tweens().DelayedCall(kGrantDelaySeconds, [self] {
            if (self) self->SkinUnlocked();
        });
    });
}

void SkinsController::SkinUnlocked() { Grant(skinType, currentSkin, false); }

// The name comes from the page's kind number plus the index, not from the offered kind: on the
// Glove page (1), index 1 gives 2 and ends in Helmet. A sum beyond the last kind is written as a
// number, so SpeedMeter (3) with index 2 ends in 5.
std::string SkinsController::OfferPlacement(int index) const {
    SkinsData::ItemType named{};
    int value = static_cast<int>(skinType) + index;
    return std::string("character_unlock_offer_") +
           (ItemTypeOf(value, named) ? ItemTypeName(named) : std::to_string(value));
}

void SkinsController::SkinUnlockedOnOfferWithAd(SkinsData::ItemType type, int index) {
    engine::Ref<SkinsController> self(this);
    // Kind and index are captured by value, so clicking other cards during the ad does not change
    // what is granted.
    RewardedAds::Show(OfferPlacement(index), [self, type, index](bool success) {
        if (!success) return;
        engine::Tweens().DelayedCall(kGrantDelaySeconds, [self, type, index] {
            if (self) self->Grant(type, index, false);
        });
    });
}

void SkinsController::SkinUnlockedOnOfferWithoutAd(SkinsData::ItemType type, int index) { Grant(type, index, false); }

// The boss bike is the last item of the page's kind. Without a catalogue or items, last is -1 and
// nothing is granted.
void SkinsController::UnlockBossBike() {
    int last = skinsData ? skinsData->Count(skinType) - 1 : -1;
    if (last < 0) return;
    Grant(skinType, last, true);
}

// The common end of every unlock. The index is checked against the given kind, which for an offer
// may differ from the page's, because skin_keys::Grant writes keys without a range check. Keys are
// stored before the cards are refreshed.
void SkinsController::Grant(SkinsData::ItemType kind, int index, bool bossPath) {
    int count = skinsData ? skinsData->Count(kind) : 0;
    if (index < 0 || index >= count) {
        engine::Log::Warning("skins",
                             std::string(ItemTypeName(kind)) + " has no item " + std::to_string(index) + " to unlock");
        return;
    }
    skin_keys::Grant(kind, index);
    if (!bossPath) HideButtonGetSkin();
    UpdateSkins();
    UpdateCoins();
    // Obtaining the last item by coins, ad or offer also announces the boss bike; bossPath keeps
    // UnlockBossBike from raising that event itself.
    if (!bossPath && index == count - 1) EventManager::DoFireClickUnlockBossBike();
}

void SkinsController::UpdateCoins() {
    engine::Log::Info("skins", "==================> Cash Updated");
    // The callback copies this Ref rather than capturing the page, so it can run after the page is
    // gone and does nothing if the bar is.
    engine::Ref<engine::GameObject> bar = coinsBar;
    engine::Tweens().DelayedCall(kCoinsRefreshSeconds, [bar] {
        if (!bar) return;
        bar->SetActive(false);
        bar->SetActive(true);
    });
}
