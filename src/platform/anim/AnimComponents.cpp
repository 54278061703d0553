// AnimComponents: the animation module's entries in the component registry.
#include "platform/anim/AnimComponents.h"

#include "platform/anim/Animator.h"
#include "platform/serial/ComponentRegistry.h"

namespace engine {

void RegisterAnimComponents(ComponentRegistry& registry) { registry.Register<Animator>(); }

} // namespace engine
