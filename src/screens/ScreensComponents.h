// ScreensComponents: the scene-file names of the screens' components and the methods their buttons call.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterScreensComponents(engine::ComponentRegistry& registry);
