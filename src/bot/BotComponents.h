// BotComponents: registers the bot module's components.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterBotComponents(engine::ComponentRegistry& registry);
