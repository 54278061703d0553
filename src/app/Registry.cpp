// Registry: the one list of component types known to scene files.
#include "ads/AdsComponents.h"
#include "ads/AdsManager.h"
#include "analytics/AnalyticsComponents.h"
#include "app/Game.h"
#include "bot/BotComponents.h"
#include "config/ConfigComponents.h"
#include "flow/FlowComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/camera/CameraComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/pool/PoolComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/spline/SplineComponents.h"
#include "platform/tween/TweenComponents.h"
#include "platform/ui/UiComponents.h"
#include "race/RaceComponents.h"
#include "rating/RatingComponents.h"
#include "rider/RiderComponents.h"
#include "screens/CatalogueBikeOffer.h"
#include "screens/ScreensComponents.h"
#include "shop/ShopComponents.h"
#include "skins/RewardedAds.h"
#include "skins/SkinsComponents.h"
#include "sound/SoundComponents.h"
#include "startup/StartupComponents.h"
#include "tools/ToolsComponents.h"

namespace spokes {

// Fills the one shared component registry, group by group, with the types a scene file may name,
// engine groups first and then the game's own, and then connects two game services to their
// providers. Game::Setup calls it before the world exists and before the first scene loads, since
// building a scene depends on the registry being filled. A new group of components needs its call
// here as well as its own register function.
void RegisterAllComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    engine::RegisterSerialComponents(r);
    engine::RegisterAudioComponents(r);
    engine::RegisterPhysicsComponents(r);
    engine::RegisterRenderComponents(r);
    engine::RegisterCameraComponents(r);
    engine::RegisterUiComponents(r);
    engine::RegisterTweenComponents(r);
    engine::RegisterAnimComponents(r);
    engine::RegisterSplineComponents(r);
    engine::RegisterPoolComponents(r);
    RegisterToolsComponents(r);
    RegisterConfigComponents(r);
    RegisterFlowComponents(r);
    RegisterSoundComponents(r);
    RegisterRiderComponents(r);
    RegisterRaceComponents(r);
    RegisterSkinsComponents(r);
    RegisterBotComponents(r);
    RegisterAnalyticsComponents(r);
    RegisterAdsComponents(r);
    RegisterRatingComponents(r);
    RegisterScreensComponents(r);
    RegisterShopComponents(r);
    RegisterStartupComponents(r);
    // The shop's rewarded unlocks go to the ads manager, which comes after the skins.
    RewardedAds::SetProvider([](const std::string& placement, std::function<void(bool)> callback) {
        // The manager is looked up at each request and not captured, because set-up runs this
        // before a scene or prefab has brought one in. With no manager at that moment the request
        // ends here and the callback is not called. The callback is moved on, so this lambda must
        // not use it afterwards.
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardedAd(placement, std::move(callback));
    });
    // The fail screen's bicycle offer and the boss bike come from the catalogue.
    BikeOffer::SetCurrent(&CatalogueBikeOffer::Instance());
}

} // namespace spokes
