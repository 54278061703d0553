// Built-in sprite art: each sprite's pixels are painted into the shared atlas when it is first drawn.
#include <gtest/gtest.h>

#include "platform/render/Texture.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteArt.h"

using namespace engine;

namespace {

// Texels with any alpha inside the sprite's rectangle of its texture.
int Painted(const Sprite& s) {
    const Texture2D& t = *s.texture;
    int n = 0;
    // Edges are cut to whole texels and the upper ones left out, so sprites that share an edge are
    // not counted twice. Texels lie row by row, four bytes each with alpha last: in a texture 256
    // wide, texel (2, 1) is read at (256 + 2) * 4 + 3 = 1035.
    for (int y = static_cast<int>(s.pixels.y); y < static_cast<int>(s.pixels.yMax()); ++y)
        for (int x = static_cast<int>(s.pixels.x); x < static_cast<int>(s.pixels.xMax()); ++x)
            n += t.pixels()[(static_cast<size_t>(y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)) * 4 + 3]
                     ? 1
                     : 0;
    return n;
}

TEST(SpriteArt, EachSpriteIsPaintedWhenFirstDrawnAndOnlyThen) {
    auto art = BuildSpriteArt();
    ASSERT_GT(art.size(), 3u);
    // Gives an empty pointer for an unknown name, which the assertion below catches before either
    // sprite is used.
    auto byName = [&](const char* name) {
        for (auto& s : art)
            if (s->name == name) return s;
        return std::shared_ptr<Sprite>();
    };
    auto coin = byName(sprites::kCoin), star = byName(sprites::kStar);
    ASSERT_TRUE(coin && star);
    EXPECT_EQ(coin->texture, star->texture) << "one atlas";
    for (auto& s : art)
        EXPECT_EQ(Painted(*s), 0) << s->name << " painted before it was drawn";

    const uint64_t version = coin->texture->version();
    EXPECT_EQ(coin->DrawTexture(), coin->texture.get());
    const int coinTexels = Painted(*coin);
    EXPECT_GT(coinTexels, 128 * 128 / 2);
    // Painting the coin must fill its own rectangle and no other.
    EXPECT_EQ(Painted(*star), 0);
    EXPECT_GT(coin->texture->version(), version) << "the atlas is uploaded again";

    // Taken after the first paint, so a second paint of the same sprite would show as a newer
    // version.
    const uint64_t painted = coin->texture->version();
    coin->DrawTexture();
    EXPECT_EQ(coin->texture->version(), painted) << "painted once";
    star->DrawTexture();
    EXPECT_GT(Painted(*star), 0);
    EXPECT_EQ(Painted(*coin), coinTexels);
}

} // namespace
