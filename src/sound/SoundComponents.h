// SoundComponents: registers the sound and haptics components and their scene actions.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterSoundComponents(engine::ComponentRegistry& registry);
