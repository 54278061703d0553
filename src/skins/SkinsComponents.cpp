// SkinsComponents: scene-file names of the skin module, and the methods buttons may call.
#include "skins/SkinsComponents.h"

#include "platform/serial/ComponentRegistry.h"
#include "platform/ui/UiEvent.h"
#include "skins/OpponentOutfitter.h"
#include "skins/OpponentSkins.h"
#include "skins/PlayerSkinInGame.h"
#include "skins/SkinShopItem.h"
#include "skins/SkinsController.h"

// Makes the module's five component types known to the registry, then publishes two
// SkinsController methods as actions that UI buttons can call by name. Each action is filed under
// SkinsController::kTypeName, which is what the static_cast in its lambda relies on. Both ignore
// the string argument.
void RegisterSkinsComponents(engine::ComponentRegistry& registry) {
    registry.Register<SkinsController>();
    registry.Register<SkinShopItem>();
    registry.Register<PlayerSkinInGame>();
    registry.Register<OpponentSkins>();
    registry.Register<OpponentOutfitter>();
    engine::UiActions::Register(
        SkinsController::kTypeName, "UnlockSkinOnCash",
        [](engine::Component& c, const std::string&) { static_cast<SkinsController&>(c).UnlockSkinOnCash(); });
    engine::UiActions::Register(
        SkinsController::kTypeName, "UnlockSkinOnRewardAd",
        [](engine::Component& c, const std::string&) { static_cast<SkinsController&>(c).UnlockSkinOnRewardAd(); });
}
