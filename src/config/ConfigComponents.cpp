// ConfigComponents: the loading-scene components join here as they are built.
#include "config/ConfigComponents.h"

#include "platform/serial/ComponentRegistry.h"

void RegisterConfigComponents(engine::ComponentRegistry& /*registry*/) {}
