// The audio module's scene components, for the component registry.
#pragma once

namespace engine {
class ComponentRegistry;
void RegisterAudioComponents(ComponentRegistry& registry);
} // namespace engine
