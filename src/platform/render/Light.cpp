// Light: registration with the render system and scene-data fields.
#include "platform/render/Light.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

// Keeps a light registered with the render system while it is enabled, and exposes its scene
// fields. Disabling checks that the world and the render system still exist, so it does nothing
// when either is gone.
void Light::Visit(FieldVisitor& v) {
    v.Enum("lightType", type, {{LightType::Directional, "Directional"}});
    v("color", color);
    v("intensity", intensity);
}

void Light::OnEnable() { World::Current().GetSystem<RenderSystem>().Add(this); }
void Light::OnDisable() {
    if (auto* w = World::CurrentOrNull())
        if (auto* rs = w->FindSystem<RenderSystem>()) rs->Remove(this);
}

Vector3 Light::direction() const { return transform().forward(); }

} // namespace engine
