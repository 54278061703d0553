// NpcGenerator: authoring tool on a level that fills its paths with computer riders.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/serial/FieldVisitor.h" // PrefabRef

namespace engine {
class SplineFollower;
class SplinePath;
} // namespace engine

class FileReader;

// Its operations run when a level is authored; the riders they make are stored with the level.
class NpcGenerator : public engine::Behaviour {
    SPOKES_COMPONENT(NpcGenerator)
public:
    // Generation settings.
    float minOffsetX = 1, maxOffsetX = 5;          // sideways offset from the path, either side
    float minSpeed = 5, maxSpeed = 10;             // follow speeds for AssignSpeeds
    float minDistance = 0.01f, maxDistance = 0.5f; // fractions along a path
    float countPerPath = 35;
    engine::PrefabRef npcTemplate{"Rider"};
    std::vector<engine::Ref<engine::SplinePath>> paths;
    // The generated riders, in generation order.
    std::vector<engine::Ref<engine::SplineFollower>> npcList;

    void Visit(engine::FieldVisitor& v) override;

    // Riders from the template along every path, spread over minDistance..maxDistance with a
    // random sideways offset; each follower joins npcList. Uses engine::Random.
    void GenerateNpcs();
    void RemoveNpcs();
    // Speeds along npcList never decrease.
    void AssignSpeeds();
    // Each rider's label gets a name drawn from the level's FileReader (read now if still empty).
    void AssignNames();
    void CacheSkins();

    // The level's name list: a FileReader on this object, else the first in the scene.
    FileReader* NameSource() const;
};
