// SkinsComponents: the skin module's component types for scene files.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterSkinsComponents(engine::ComponentRegistry& registry);
