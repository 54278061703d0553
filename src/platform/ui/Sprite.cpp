// Sprite: uv arithmetic and the name lookup of built-in and file sprites.
#include "platform/ui/Sprite.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/SpriteArt.h"

namespace engine {

// Turns a sprite's pixel rectangle into texture coordinates and resolves sprite names through one
// shared table. The table is filled with the built-in art on first use and then grows as textures
// are found by name; names that fail are remembered, so asking again neither searches nor warns.
// Painting built-in art is put off until DrawTexture is called.
Vector2 Sprite::uvMin() const {
    if (!texture) return {0, 0};
    return {pixels.xMin() / texture->width(), pixels.yMin() / texture->height()};
}
Vector2 Sprite::uvMax() const {
    if (!texture) return {1, 1};
    return {pixels.xMax() / texture->width(), pixels.yMax() / texture->height()};
}
const Texture2D* Sprite::DrawTexture() const {
    if (paint) {
        // The callback is moved out and cleared before it runs, so a nested call would not start
        // it again, and what it captured is freed on return.
        auto once = std::move(paint);
        paint = nullptr;
        once();
    }
    return texture.get();
}

Vector2 Sprite::UvAt(Vector2 p) const {
    if (!texture) return {0, 0};
    return {(pixels.x + p.x) / texture->width(), (pixels.y + p.y) / texture->height()};
}

namespace {
struct Library {
    std::map<std::string, std::shared_ptr<const Sprite>> byName;
    std::set<std::string> missing;
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        for (auto& s : BuildSpriteArt())
            byName[s->name] = s;
    }
};
Library& Lib() {
    static Library lib;
    lib.Build();
    return lib;
}
const char* const kInline[] = {sprites::kCoin, sprites::kStar, sprites::kCrown, sprites::kFlag,
                               sprites::kAd,   sprites::kLock, sprites::kCheck};
} // namespace

std::shared_ptr<const Sprite> SpriteLibrary::Find(const std::string& name) {
    auto& lib = Lib();
    if (name.empty()) return nullptr;
    if (auto it = lib.byName.find(name); it != lib.byName.end()) return it->second;
    if (lib.missing.count(name)) return nullptr;
    auto tex = Texture2D::Find(name);
    if (!tex) {
        lib.missing.insert(name);
        Log::Warning("ui", "sprite \"" + name + "\" not found");
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->texture = tex;
    s->pixels = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    lib.byName[name] = s;
    return s;
}

std::shared_ptr<const Sprite> SpriteLibrary::Inline(int index) {
    if (index < 0 || index >= InlineCount()) return nullptr;
    return Find(kInline[index]);
}

int SpriteLibrary::InlineCount() { return static_cast<int>(std::size(kInline)); }

// The dereference relies on the built-in art containing this name; Lib has registered that art
// before the lookup starts.
const Sprite& SpriteLibrary::White() { return *Find(sprites::kWhite); }

void SpriteLibrary::Add(std::shared_ptr<const Sprite> sprite) {
    auto& lib = Lib();
    lib.missing.erase(sprite->name);
    // std::move is only a cast here: the pointer is moved inside the assignment, after
    // sprite->name has been read as the key.
    lib.byName[sprite->name] = std::move(sprite);
}

} // namespace engine
