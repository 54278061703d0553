// Arrow: a pointer model that turns smoothly towards the finish line's arrow target.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class Arrow : public engine::Behaviour {
    SPOKES_COMPONENT(Arrow)
public:
    float lookSpeed = 1; // 1/s
    engine::Ref<engine::Transform> target;
    engine::Vector3 dir{0, 0, 1};
    engine::Quaternion lookRot{1, 0, 0, 0};

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
};
