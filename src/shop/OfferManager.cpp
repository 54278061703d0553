// OfferManager: the threshold, the redraws and the cooldown written on accept, whatever the ad then does.
#include "shop/OfferManager.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/pool/Pool.h"
#include "skins/SkinsController.h"

using Keldrin::Tools::GlobalPrefs;

OfferManager::OfferManager() = default;
// Defined here, where Pool is a complete type: the header only declares it, and unique_ptr needs
// the full type to delete the pool.
OfferManager::~OfferManager() = default;

void OfferManager::Visit(engine::FieldVisitor& v) {
    v("inputCanvas", inputCanvas)("offerPanel", offerPanel)("shop", shop)("skinsController", skinsController);
    v("offerHolder", offerHolder)("previewRig", previewRig)("kindScales", kindScales);
}

void OfferManager::Awake() { skinsData = SkinsData::Load(); }

void OfferManager::OnEnable() {
    subscriptions_.Add(EventManager::OnLevelLoaded, {this, &OfferManager::ShowOfferPanel});
}

void OfferManager::OnDisable() { subscriptions_.Clear(); }

SkinsData::ItemType OfferManager::KindForDraw(int r) {
    using K = SkinsData::ItemType;
    // The bounds are cumulative and inclusive: 35 is still SpeedMeter, 36 to 70 Cycle, 71 to 85
    // Helmet, and the rest Glove.
    if (r <= 35) return K::SpeedMeter;
    if (r <= 70) return K::Cycle;
    if (r <= 85) return K::Helmet;
    return K::Glove;
}

SkinsData::ItemType OfferManager::GenerateWeightBasedRandom() {
    rand = engine::Random::Range(1, 101);
    return KindForDraw(rand);
}

void OfferManager::ShowOfferPanel() {
    // Wide: the level count may stand at its maximum.
    const long long threshold =
        std::max<long long>(RemoteConfig::rv_offer_start_level, GlobalPrefs::LastRvOfferLevel());
    // With a threshold of 5, LevelNo 3 stops here and 4 goes on.
    if (static_cast<long long>(GlobalPrefs::LevelNo()) + 1 < threshold) return;
    // The old preview goes back to its own pool before that pool may be cleared and replaced
    // below.
    if (spawnedSkin && pool_) pool_->Despawn(*spawnedSkin);
    spawnedSkin.Reset();
    totalSkinTypes = SkinsData::kKindCount;
    engine::Log::Debug("offer", "skin kinds: " + std::to_string(totalSkinTypes));
    if (!skinsData) return;
    unlockedSkin = nullptr;
    // Draws can repeat a kind, and a kind with nothing locked uses one up. After at most five
    // misses no offer is made at this load, even if another kind still has locked items.
    for (int draw = 0; draw < std::min(kMaxDraws, totalSkinTypes + 1) && !unlockedSkin; ++draw) {
        const SkinsData::ItemType kind = GenerateWeightBasedRandom();
        auto& items = skinsData->Items(kind);
        for (size_t i = 0; i < items.size(); ++i) {
            // Either mark is enough to pass over an item: its own flag or the unlock looked up by
            // kind and index.
            if (items[i].isUnlocked || skin_keys::IsUnlocked(kind, static_cast<int>(i))) continue;
            itemType = kind;
            // Borrowed from the list in skinsData, not owned.
            unlockedSkin = &items[i];
            index = static_cast<int>(i);
            break;
        }
    }
    if (!unlockedSkin) return;
    // A pool serves one prefab. The same prefab as last time reuses it; another one gets a new
    // pool.
    if (!pool_ || !(poolPrefab_ == unlockedSkin->skinPrefabUI)) {
        if (pool_) pool_->Clear();
        poolPrefab_ = unlockedSkin->skinPrefabUI;
        pool_ = std::make_unique<engine::Pool>(poolPrefab_);
    }
    engine::Transform* holder = offerHolder ? &offerHolder->transform() : nullptr;
    if (engine::GameObject* copy = pool_->Spawn(holder)) {
        copy->transform().SetLocalPosition(engine::Vector3(0));
        const size_t kind = static_cast<size_t>(itemType);
        // A missing or non-positive entry leaves the copy's scale alone.
        if (kind < kindScales.size() && kindScales[kind] > 0)
            copy->transform().SetLocalScale(engine::Vector3(kindScales[kind]));
        spawnedSkin.Reset(copy);
    }
    if (inputCanvas) inputCanvas->SetActive(false);
    if (offerPanel) offerPanel->SetActive(true);
    if (previewRig) previewRig->SetActive(true);
    engine::Log::Info("offer", std::string("offering ") + UnlockKey(itemType, index));
}

void OfferManager::GetOffer() {
    // At LevelNo 10 with an interval of 3 this stores 14. ShowOfferPanel compares LevelNo plus
    // one, so offers return at LevelNo 13, unless the start level is higher.
    const long long next = static_cast<long long>(GlobalPrefs::LevelNo()) + RemoteConfig::rv_offer_level_interval + 1;
    GlobalPrefs::SetLastRvOfferLevel(static_cast<int>(std::clamp<long long>(next, INT32_MIN, INT32_MAX)));
    if (shop) shop->SetActive(true);
    if (skinsController) skinsController->SkinUnlockedOnOfferWithAd(itemType, index);
    EventManager::DoFireGetOffer(itemType, index);
    if (shop) shop->SetActive(false);
}

void OfferManager::HideOfferPanel() {
    if (offerPanel) offerPanel->SetActive(false);
    if (previewRig) previewRig->SetActive(false);
    if (inputCanvas) inputCanvas->SetActive(true);
}

bool OfferManager::IsOpen() const { return offerPanel && offerPanel->activeSelf(); }
