// ShopComponents: the scene-file names of the shop screen and the skin offer.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterShopComponents(engine::ComponentRegistry& registry);
