// TweenComponents: the tween module's entries in the component registry.
#include "platform/tween/TweenComponents.h"

#include "platform/serial/ComponentRegistry.h"
#include "platform/tween/TweenAnimation.h"

namespace engine {

void RegisterTweenComponents(ComponentRegistry& registry) { registry.Register<TweenAnimation>(); }

} // namespace engine
