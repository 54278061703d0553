// Registry: the one list of component types known to scene files.
#include "app/Game.h"
#include "platform/serial/ComponentRegistry.h"

namespace spokes {

void RegisterAllComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    engine::RegisterSerialComponents(r);
}

} // namespace spokes
