// UiComponents: registers the interface toolkit's components for scene files.
#pragma once

namespace engine {

class ComponentRegistry;
void RegisterUiComponents(ComponentRegistry& registry);

} // namespace engine
