// AdCreatives: a handful of invented products; none of them exists.
#include "platform/services/AdCreatives.h"

namespace engine {

namespace {
// Supplies a fixed table of advertisements whose colours are written as 0xRRGGBB and unpacked into
// float channels with full opacity.
constexpr Color Hex(unsigned rgb) {
    // For 0x1d4e89 the bytes are 29, 78 and 137, giving about 0.114, 0.306 and 0.537.
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, 1.0f};
}
} // namespace

const std::vector<AdCreative>& AdCreatives() {
    // Built on the first call and never changed, so AdMediation can keep pointers to its elements.
    static const std::vector<AdCreative> creatives = {
        {"crv-puddle-pirates", "Puddle Pirates", "Sail the bathtub seas. Free to play!", "PLAY NOW", "flag",
         Hex(0x1d4e89), Hex(0xf6a01a), 4.7f},
        {"crv-fizzbolt", "Fizzbolt Soda", "Lightning in a can. Zero sugar.", "TRY IT", "star", Hex(0x5b1a7a),
         Hex(0x35d0ba), 4.4f},
        {"crv-snoozle", "Snoozle Pillow", "Sleep like a cloud, wake like a rocket.", "SHOP NOW", "check", Hex(0x234f3b),
         Hex(0xf2c14e), 4.8f},
        {"crv-coincraft", "Coin Castle Tycoon", "Build an empire, one coin at a time.", "INSTALL", "coin",
         Hex(0x7a2e1d), Hex(0xffc83d), 4.6f},
        {"crv-glimmer", "Glimmer Socks", "Socks that glow on the way home.", "GET YOURS", "crown", Hex(0x163a5f),
         Hex(0xff6f91), 4.3f},
    };
    return creatives;
}

} // namespace engine
