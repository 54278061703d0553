// Light: the directional light (the sun); it shines along its transform's forward axis.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

enum class LightType { Directional };

class Light : public Behaviour {
    SPOKES_COMPONENT(Light)
public:
    LightType type = LightType::Directional;
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;

    void Visit(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Where the light travels (world space).
    Vector3 direction() const;
};

} // namespace engine
