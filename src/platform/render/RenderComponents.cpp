// RenderComponents: the render module's entries in the component registry.
#include "platform/render/RenderComponents.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderEnvironment.h"
#include "platform/render/TextMesh.h"
#include "platform/serial/ComponentRegistry.h"

namespace engine {

// Makes the six component types of the render module known to the registry passed in, which the
// caller owns; a new render component needs its own line here before the registry can know it.
void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<Camera>();
    registry.Register<MeshRenderer>();
    registry.Register<Light>();
    registry.Register<TextMesh>();
    registry.Register<ParticleSystem>();
    registry.Register<RenderEnvironment>();
}

} // namespace engine
