// OfferManager: the random skin offer. At a normal level load past the offer's start level (and its
// cooldown) it proposes the first locked item of a weighted random kind, shown turning in its panel; the
// player takes it for a rewarded ad, and a taken offer waits rv_offer_level_interval levels.
#pragma once
#include <memory>
#include <vector>

#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/serial/FieldVisitor.h"
#include "skins/SkinsData.h"

namespace engine {
class Pool;
}
class SkinsController;

class OfferManager : public engine::Behaviour {
    SPOKES_COMPONENT(OfferManager)
public:
    static constexpr int kMaxDraws = 5; // the first draw and up to totalSkinTypes more

    engine::Ref<engine::GameObject> inputCanvas; // off while the offer is open
    engine::Ref<engine::GameObject> offerPanel;
    engine::Ref<engine::GameObject> shop; // on for the grant, so its pages can work
    engine::Ref<SkinsController> skinsController;
    engine::Ref<engine::GameObject> offerHolder; // parent of the preview instance
    // The camera and light that draw offerHolder into the panel: on exactly while the panel is.
    engine::Ref<engine::GameObject> previewRig;
    // The preview's scale by kind, as the shop's holder has it (the kinds' models differ seven times in size).
    std::vector<float> kindScales;
    std::shared_ptr<SkinsData> skinsData;
    SkinsData::ItemType itemType = SkinsData::ItemType::Cycle;
    SkinsData::Skin* unlockedSkin = nullptr;
    engine::Ref<engine::GameObject> spawnedSkin;
    int rand = 0;
    int index = 0;
    int totalSkinTypes = 0;

    OfferManager();
    ~OfferManager() override;

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowOfferPanel();
    void GetOffer();
    // The panel's close and accept buttons: the panel goes and the touch layer comes back.
    void HideOfferPanel();
    bool IsOpen() const;

    // The weighted draw: r in 1..100 picks SpeedMeter 35 %, Cycle 35 %, Helmet 15 %, Glove 15 %.
    static SkinsData::ItemType KindForDraw(int r);
    SkinsData::ItemType GenerateWeightBasedRandom();

private:
    std::unique_ptr<engine::Pool> pool_;
    engine::PrefabRef poolPrefab_;
    ScopedSubscriptions subscriptions_;
};
