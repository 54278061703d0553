// PoolComponents: the pool module's entries in the component registry.
#include "platform/pool/PoolComponents.h"

#include "platform/pool/ObjectPool.h"
#include "platform/serial/ComponentRegistry.h"

namespace engine {

void RegisterPoolComponents(ComponentRegistry& registry) { registry.Register<ObjectPool>(); }

} // namespace engine
