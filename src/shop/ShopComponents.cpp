// ShopComponents: scene-file names of the shop module, and the methods its buttons may call.
#include "shop/ShopComponents.h"

#include "platform/serial/ComponentRegistry.h"
#include "platform/ui/UiEvent.h"
#include "shop/OfferManager.h"
#include "shop/SkinsHolder.h"
#include "shop/StatsHolder.h"
#include "shop/TabGroup.h"

// Registers five component types with the registry it is given, then binds three action names to
// methods, each action keyed by its component's type name and its own name.
void RegisterShopComponents(engine::ComponentRegistry& registry) {
    registry.Register<TabGroup>();
    registry.Register<TabButton>();
    registry.Register<SkinsHolder>();
    registry.Register<StatsHolder>();
    registry.Register<OfferManager>();
    // The cast is unchecked, so an action may only be invoked on a component of the type it is
    // registered under. The string argument is ignored in all three.
    engine::UiActions::Register(OfferManager::kTypeName, "GetOffer", [](engine::Component& c, const std::string&) {
        static_cast<OfferManager&>(c).GetOffer();
    });
    engine::UiActions::Register(
        OfferManager::kTypeName, "HideOfferPanel",
        [](engine::Component& c, const std::string&) { static_cast<OfferManager&>(c).HideOfferPanel(); });
    engine::UiActions::Register(TabButton::kTypeName, "Select",
                                [](engine::Component& c, const std::string&) { static_cast<TabButton&>(c).Select(); });
}
