// AdsComponents: the advertising components by their scene-file names.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterAdsComponents(engine::ComponentRegistry& registry);
