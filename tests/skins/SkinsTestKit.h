// SkinsTestKit: a shop page of one kind with its two unlock buttons (the coin one with its fade
// group), price label and coin counter, in a world on a fresh store; and a recorder of the skin events.
#pragma once
#include "../ads/AdsTestKit.h"

#include <string>
#include <utility>
#include <vector>

#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Prefs.h"
#include "platform/serial/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "skins/RewardedAds.h"
#include "skins/SkinsController.h"
#include "skins/SkinsData.h"

namespace skinstest {

using Kind = SkinsData::ItemType;
using Keldrin::Tools::GlobalPrefs;

// Everything the skin code announces, in order.
struct SkinEvents {
    std::vector<std::pair<int, Kind>> changes; // OnPlayerSkinChange
    std::vector<int> previews;                 // OnPlayerSkinChangeShop
    std::vector<std::string> models;           // OnCardClicked
    std::vector<std::pair<int, ShopSliderType>> stats;
    int bossBike = 0; // OnClickUnlockBossBike

    void Listen() {
        subs.Add(EventManager::OnPlayerSkinChange, {this, &SkinEvents::Change});
        subs.Add(EventManager::OnPlayerSkinChangeShop, {this, &SkinEvents::Preview});
        subs.Add(EventManager::OnCardClicked, {this, &SkinEvents::Model});
        subs.Add(EventManager::OnChangeSliderValue, {this, &SkinEvents::Stat});
        subs.Add(EventManager::OnClickUnlockBossBike, {this, &SkinEvents::Boss});
    }
    void Clear() { changes.clear(), previews.clear(), models.clear(), stats.clear(), bossBike = 0; }
    void Stop() { subs.Clear(); }

private:
    void Change(int i, Kind k) { changes.emplace_back(i, k); }
    void Preview(int i) { previews.push_back(i); }
    void Model(const engine::PrefabRef& p, Kind) { models.push_back(p.name); }
    void Stat(int v, ShopSliderType t) { stats.emplace_back(v, t); }
    void Boss() { ++bossBike; }
    ScopedSubscriptions subs;
};

struct Page {
    SkinsController* controller = nullptr;
    engine::Button* adButton = nullptr;
    engine::Button* cashButton = nullptr;
    engine::CanvasGroup* cashGroup = nullptr;
    engine::Text* price = nullptr;
    engine::GameObject* coinsBar = nullptr;
    bool ButtonsShown() const { return adButton->gameObject().activeSelf() && cashButton->gameObject().activeSelf(); }
};

// The page is filled while asleep and then shown, as the shop's tab does.
inline Page MakePage(Kind kind) {
    Page p;
    auto& page = engine::GameObject::Create(std::string("Page") + ItemTypeName(kind));
    page.SetActive(false);
    auto child = [&](const char* name) -> engine::GameObject& {
        auto& o = engine::GameObject::Create(name);
        o.transform().SetParent(&page.transform(), false);
        return o;
    };
    p.adButton = &child("BtnGetSkinAD").AddComponent<engine::Button>();
    auto& cash = child("BtnGetSkinCash");
    p.cashButton = &cash.AddComponent<engine::Button>();
    p.cashGroup = &cash.AddComponent<engine::CanvasGroup>();
    p.price = &child("Price").AddComponent<engine::Text>();
    p.coinsBar = &child("CoinsBar");
    p.controller = &page.AddComponent<SkinsController>();
    p.controller->skinType = kind;
    p.controller->btnGetSkinAD.Reset(p.adButton);
    p.controller->btnGetSkinCash.Reset(p.cashButton);
    p.controller->btnGetSkinCashTxt.Reset(p.price);
    p.controller->coinsBar.Reset(p.coinsBar);
    page.SetActive(true);
    return p;
}

inline int Key(const std::string& key) { return engine::Prefs::GetInt(key, -1); }

// A world on a fresh store and the shipped catalogue; the ads manager only where a test makes one.
class SkinsWorld : public adstest::AdsWorld {
protected:
    void SetUp() override {
        AdsWorld::SetUp();
        engine::Application::SetAssetsDir(std::string(SPOKES_SOURCE_DIR) + "/assets");
        engine::Resources::UnloadAll();
        ShopData::skinsData.reset();
        engine::Prefs::DeleteAll();
        RewardedAds::SetProvider([](const std::string& placement, std::function<void(bool)> callback) {
            if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardedAd(placement, std::move(callback));
        });
    }
    void TearDown() override {
        events.Stop();
        RewardedAds::SetProvider(nullptr);
        ShopData::skinsData.reset();
        engine::Resources::UnloadAll();
        AdsWorld::TearDown();
    }
    // A world without ads (most tests).
    void MakePlainWorld() {
        world = std::make_unique<engine::World>();
        world->scenes().CreateScene("GameplayUI");
    }
    SkinsData& Catalogue() { return *SkinsData::Load(); }
    int Price(Kind k, int i) { return Catalogue().Item(k, i)->skinPrice; }
    int Last(Kind k) { return Catalogue().Count(k) - 1; }

    SkinEvents events;
};

} // namespace skinstest
