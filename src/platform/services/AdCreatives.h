// AdCreatives: the made-up products the simulated ad sources advertise, and how each one looks.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

struct AdCreative {
    std::string id;           // "crv-..." as the ad source names it
    std::string product;      // the advertised product
    std::string tagline;      // one short line under the name
    std::string callToAction; // the button's label
    std::string icon;         // a built-in interface sprite drawn as the product's art
    Color background;         // full-screen backdrop
    Color accent;             // art tile and button
    float rating = 4.5f;      // stars shown under the tagline
};

// Every creative the simulation can serve (never empty).
const std::vector<AdCreative>& AdCreatives();

} // namespace engine
