// RenderComponents: registers the render module's components with the scene-file registry.
#pragma once

namespace engine {

class ComponentRegistry;
// Camera, MeshRenderer, Light, TextMesh, ParticleSystem, RenderEnvironment.
void RegisterRenderComponents(ComponentRegistry& registry);

} // namespace engine
