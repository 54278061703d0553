// NpcEnabler: starts a waiting rider's follower when the level starts.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class SplineFollower;
}

class NpcEnabler : public engine::Behaviour {
    SPOKES_COMPONENT(NpcEnabler)
public:
    engine::Ref<engine::SplineFollower> npc;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void EnableNPC();
};
