// LevelFail: the offer chosen at each showing, the free revive, the advertisement behind the others.
#include "screens/LevelFail.h"

#include "ads/AdsManager.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Log.h"
#include "platform/pool/Pool.h"
#include "screens/BikeOffer.h"
#include "screens/BikePreviewStage.h"

using Keldrin::Tools::GlobalPrefs;

LevelFail::LevelFail() = default;
LevelFail::~LevelFail() = default;

void LevelFail::Visit(engine::FieldVisitor& v) {
    v("offerHolder", offerHolder)("shop", shop)("adIcon", adIcon)("index", index);
}

void LevelFail::OnEnable() { Initialize(); }

void LevelFail::Initialize() {
    if (engine::GameObject* icon = adIcon.Get()) icon->SetActive(!GlobalPrefs::CanReviveForFree());
    BikeOffer* offer = BikeOffer::Current();
    const int chosen = offer ? offer->OfferedBike() : -1;
    if (spawnedSkin && previewPool_) previewPool_->Despawn(*spawnedSkin);
    spawnedSkin.Reset();
    if (chosen < 0) {
        offeredPreview = {};
        return;
    }
    index = chosen;
    offeredPreview = offer->BikePreview(index);
    if (offeredPreview.empty()) return;
    if (!previewPool_ || !(poolPrefab_ == offeredPreview)) {
        previewPool_ = std::make_unique<engine::Pool>(offeredPreview);
        poolPrefab_ = offeredPreview;
    }
    // A stage on the holder shows the model through its own camera; the model then lives in the stage's rig.
    engine::Transform* parent = offerHolder.Get();
    if (BikePreviewStage* stage = parent ? parent->gameObject().GetComponent<BikePreviewStage>() : nullptr)
        parent = stage->Holder();
    spawnedSkin.Reset(previewPool_->Spawn(parent));
}

void LevelFail::GetBike() {
    if (GlobalPrefs::CanReviveForFree()) {
        GlobalPrefs::SetCanReviveForFree(false);
        Revive();
        return;
    }
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return;
    engine::Ref<LevelFail> self(this);
    ads->ShowRewardedAd("player_revive", [self](bool success) {
        LevelFail* me = self.Get();
        if (!me) return;
        // The screen may have gone (a retry) while the ad played.
        if (success && me->isActiveAndEnabled()) me->Revive();
    });
}

void LevelFail::Revive() {
    if (engine::GameObject* s = shop.Get()) s->SetActive(true);
    if (BikeOffer* offer = BikeOffer::Current(); offer && offer->BikeCount() > 0) offer->GrantBike(index);
    EventManager::DoFireReviveBtnClick();
    if (engine::GameObject* s = shop.Get()) s->SetActive(false);
}
