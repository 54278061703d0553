// NameAssigner: authoring tool giving every computer racer a unique name for the ranking.
#pragma once
#include <string>

#include "platform/core/Component.h"

namespace engine {
class Scene;
}

class NameAssigner : public engine::Behaviour {
    SPOKES_COMPONENT(NameAssigner)
public:
    std::string prefix = "Bicycle";

    void Visit(engine::FieldVisitor& v) override;

    // Every TrackPoint of the scene, numbered from 0 in hierarchy order; the player keeps its name.
    void AssignRacerNames();
    static void AssignRacerNames(engine::Scene& scene, const std::string& prefix);
};
