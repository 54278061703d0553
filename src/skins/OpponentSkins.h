// OpponentSkins: a computer rider rides a bicycle and wears a helmet from the shop's catalogue, drawn
// from its place in the level (the same level always shows the same field), so the field looks varied.
// The OpponentOutfitter of the game scene puts one on every rider of a level that has loaded.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class OpponentSkins : public engine::Behaviour {
    SPOKES_COMPONENT(OpponentSkins)
public:
    engine::Ref<engine::GameObject> cycle;       // carries the bicycle; its plain parts are hidden
    engine::Vector3 bikeOffset{0, 0.35f, 0.03f}; // the catalogue's bicycles stand on their axles
    engine::Ref<engine::GameObject> helmet;      // the plain helmets the item replaces, riding and fallen
    engine::Ref<engine::GameObject> deadHelmet;
    engine::Vector3 helmetOffset{0, -0.08f, 0}; // from the plain helmet to the head's centre
    float helmetScale = 1.2f;
    int seed = 0;

    // Chosen at wake-up; -1 until then (and for the boss and bonus riders, who keep their look).
    int bikeIndex = -1;
    int helmetIndex = -1;

    void Visit(engine::FieldVisitor& v) override;
    // Draws the items and puts them in place of the plain parts; once.
    void Dress();

    // A number in [0, count) from the text and the salt, the same on every run and machine.
    static int Pick(const std::string& key, int salt, int count);

private:
    bool dressed_ = false;
    engine::GameObject* Wear(const std::string& templateName, engine::GameObject& plain, engine::Vector3 offset,
                             float scale);
};
