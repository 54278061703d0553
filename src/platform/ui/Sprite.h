// Sprite: a rectangle of a texture with optional nine-slice borders; built-in art and PNG sprites by name.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h" // Rect

namespace engine {

class Texture2D;

struct Sprite {
    std::string name;
    std::shared_ptr<Texture2D> texture;
    Rect pixels;                // within the texture, y up
    Vector4 border{0, 0, 0, 0}; // nine-slice insets in pixels: left, bottom, right, top
    Vector2 uvMin() const;
    Vector2 uvMax() const;
    // The uv of a point given in the sprite's own pixels from its lower-left corner.
    Vector2 UvAt(Vector2 spritePixel) const;
    float aspect() const { return pixels.height > 0 ? pixels.width / pixels.height : 1; }
    // The texture to draw the sprite with. Built-in art is painted into its atlas the first time
    // this is asked for, so start-up pays only for the art that is shown.
    const Texture2D* DrawTexture() const;
    // Paints the sprite's pixels into its texture; set for built-in art, run once and dropped.
    mutable std::function<void()> paint;
};

// Names of the built-in art (drawn in code when first shown, so panels need no image files).
namespace sprites {
inline constexpr const char* kWhite = "white";
inline constexpr const char* kRounded = "rounded"; // nine-sliced rounded rectangle, 32 px corners
inline constexpr const char* kSoft = "soft";       // blurred rounded rectangle for drop shadows
inline constexpr const char* kCircle = "circle";
inline constexpr const char* kWheel = "wheel";    // bicycle wheel with spokes (the game's mark)
inline constexpr const char* kNoWifi = "no_wifi"; // signal arcs struck through
inline constexpr const char* kCoin = "coin";
inline constexpr const char* kStar = "star";
inline constexpr const char* kStarShape = "star_shape"; // white silhouette for tinted (unearned) stars
inline constexpr const char* kFlag = "flag";
inline constexpr const char* kCrown = "crown";
inline constexpr const char* kAd = "ad"; // video-advertisement badge
inline constexpr const char* kGear = "gear";
inline constexpr const char* kClose = "close";
inline constexpr const char* kLock = "lock";
inline constexpr const char* kCheck = "check";
inline constexpr const char* kArrow = "arrow";
inline constexpr const char* kSound = "sound";         // a speaker with its waves
inline constexpr const char* kMusic = "music";         // two beamed notes
inline constexpr const char* kVibration = "vibration"; // a phone between shake marks
inline constexpr const char* kShop = "shop";           // a shopping bag
} // namespace sprites

class SpriteLibrary {
public:
    // A built-in sprite, else assets/textures/<name>.png as one whole sprite; nullptr (logged once) otherwise.
    static std::shared_ptr<const Sprite> Find(const std::string& name);
    // The sprite of a <sprite=N> text tag: 0 coin, 1 star, 2 crown, 3 flag, 4 ad, 5 lock, 6 check; nullptr beyond.
    static std::shared_ptr<const Sprite> Inline(int index);
    static int InlineCount();
    static const Sprite& White();
    // Adds or replaces a named sprite (tests, generated icons).
    static void Add(std::shared_ptr<const Sprite> sprite);
};

} // namespace engine
