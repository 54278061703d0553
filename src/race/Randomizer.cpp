// Randomizer: one variant active, the others off.
#include "race/Randomizer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/serial/FieldVisitor.h"

// Draws one index over the list in Awake and switches each listed object on or off by comparing
// its position with that index.
void Randomizer::Visit(engine::FieldVisitor& v) { v("objectsToRandomize", objectsToRandomize); }

void Randomizer::Awake() {
    if (objectsToRandomize.empty()) return;
    const int chosen = engine::Random::Range(0, static_cast<int>(objectsToRandomize.size()));
    // If an empty slot is drawn, the other objects still go off.
    for (size_t i = 0; i < objectsToRandomize.size(); ++i)
        if (engine::GameObject* o = objectsToRandomize[i].Get()) o->SetActive(static_cast<int>(i) == chosen);
}
