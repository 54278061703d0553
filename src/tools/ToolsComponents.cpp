// ToolsComponents: the behaviour components of the tool library join here as they are built.
#include "tools/ToolsComponents.h"

#include "platform/serial/ComponentRegistry.h"

void RegisterToolsComponents(engine::ComponentRegistry& /*registry*/) {}
