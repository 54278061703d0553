// SplineComponents: registers the spline module's scene components.
#pragma once

namespace engine {
class ComponentRegistry;
void RegisterSplineComponents(ComponentRegistry& registry);
} // namespace engine
