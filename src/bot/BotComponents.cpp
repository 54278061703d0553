// BotComponents: the bot's component, by the name scene files use.
#include "bot/BotComponents.h"

#include "bot/RateUsBot.h"
#include "bot/RidingBot.h"
#include "platform/serial/ComponentRegistry.h"

void RegisterBotComponents(engine::ComponentRegistry& registry) {
    registry.Register<RidingBot>();
    registry.Register<RateUsBot>();
}
