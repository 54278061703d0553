// NameAssigner: Bicycle0, Bicycle1, ... on the computer racers.
#include "race/NameAssigner.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/serial/FieldVisitor.h"
#include "race/RaceAuthoring.h"
#include "race/TrackPoint.h"
#include "rider/BicycleController.h"

// Numbers come from a racer's index among the TrackPoints collected from the scene, so those must
// exist first; the member call only passes its scene and stored prefix to the static one.
void NameAssigner::Visit(engine::FieldVisitor& v) { v("prefix", prefix); }

void NameAssigner::AssignRacerNames() {
    if (engine::Scene* scene = gameObject().scene()) AssignRacerNames(*scene, prefix);
}

void NameAssigner::AssignRacerNames(engine::Scene& scene, const std::string& prefix) {
    std::vector<TrackPoint*> racers;
    race_authoring::CollectInScene(scene, racers);
    for (size_t i = 0; i < racers.size(); ++i) {
        engine::GameObject& racer = racers[i]->gameObject();
        // The index still advances: with the player second of three, the others become Bicycle0
        // and Bicycle2.
        if (racer.GetComponent<BicycleController>()) continue; // the player's number is skipped
        racer.SetName(prefix + std::to_string(i));
    }
}
