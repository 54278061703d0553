// Font layout, 3D text placement and drawing, and particle play/stop/burst behaviour.
#include <gtest/gtest.h>

#include "RenderTestScene.h"
#include "platform/render/Font.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"

using namespace engine;
using namespace engine::test;

namespace {

// Checks text layout, text meshes and particle systems mostly as plain numbers; only TextPixels
// draws. Layout cases compare quads and sizes with the font's own measures, and text mesh cases
// check how character size and anchor scale and shift a block. Particle cases build a system from
// a preset and step time by hand with Simulate, so counts and ages can be stated without a frame
// loop. GameObject::Create is given no world, so a World has to exist before it is called.
TEST(FontLayout, MeasuresAlignsWrapsAndDecodes) {
    auto font = Font::Default(32);
    ASSERT_TRUE(font);
    ASSERT_TRUE(font->atlas());
    TextLayout one = font->Layout("x5");
    ASSERT_EQ(one.quads.size(), 2u);
    EXPECT_EQ(one.lineCount, 1);
    // Kerning counts once, between the two glyphs, and nothing is added after the last one.
    EXPECT_NEAR(one.size.x, font->Advance('x') + font->Kerning('x', '5') + font->Advance('5'), 1e-3);
    EXPECT_LT(one.quads[0].max.y, 0.0f + 1e-3f) << "glyphs hang below the block's top edge";

    TextLayoutOptions centre;
    centre.alignment = TextAlignment::Center;
    TextLayout two = font->Layout("Wide line\nab", centre);
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_NEAR(two.size.y, font->lineHeight() * 2, 1e-3);
    // The space and the line break make no quads: "Wide line" fills indexes 0 to 7, so index 8 is
    // the first glyph of the second line.
    float firstA = two.quads[8].min.x; // 'a' starts the centred second line
    // A centred line starts at half the spare width, so this holds while "ab" is narrower than 0.6
    // of the block.
    EXPECT_GT(firstA, 0.2f * two.size.x);

    TextLayoutOptions wrap;
    // One unit wider than the first two words, so "gamma" has to move to a second line.
    wrap.maxWidth = font->MeasureWidth("alpha beta") + 1;
    TextLayout wrapped = font->Layout("alpha beta gamma", wrap);
    EXPECT_EQ(wrapped.lineCount, 2);
    EXPECT_LE(wrapped.size.x, wrap.maxWidth);

    size_t i = 0;
    // The accented letter takes two bytes, so the first decode must move i on by two. The byte
    // 0xFF can never start a UTF-8 sequence and decodes to the replacement character U+FFFD.
    std::string s = "é\xff";
    EXPECT_EQ(Font::DecodeUtf8(s, i), 0xE9u);
    EXPECT_EQ(Font::DecodeUtf8(s, i), 0xFFFDu);
    EXPECT_EQ(font->Layout("\xE2\x98\x83").quads.size(), 1u) << "a snowman the atlas lacks shows as '?'";
    EXPECT_EQ(font->Layout("\xE2\x98\x83").quads[0].uvMin, font->Layout("?").quads[0].uvMin);
}

TEST(TextMeshLayout, AnchorPlacesTheBlockAndSizeIsTheLineHeight) {
    World world;
    auto& go = GameObject::Create("Label");
    auto& t = go.AddComponent<TextMesh>();
    t.text = "x5";
    t.characterSize = 2;
    EXPECT_NEAR(t.size().y, 2, 1e-4);
    float minX = 1e9f, maxX = -1e9f;
    // For a centred block the leftmost and rightmost edges are nearly opposite numbers, so their
    // sum is close to zero.
    for (auto& q : t.LocalQuads())
        minX = std::min(minX, q.min.x), maxX = std::max(maxX, q.max.x);
    EXPECT_NEAR(minX + maxX, 0, 0.2f) << "middle centre is centred on the object";
    t.anchor = TextAnchor::LowerLeft;
    float minY = 1e9f;
    minX = 1e9f;
    for (auto& q : t.LocalQuads())
        minX = std::min(minX, q.min.x), minY = std::min(minY, q.min.y);
    // With LowerLeft the object's origin is the block's lower left corner, so no quad may reach
    // noticeably below zero on either axis.
    EXPECT_GE(minX, -0.01f);
    EXPECT_GE(minY, -0.01f);
}

class TextPixels : public OffscreenTest {};

TEST_F(TextPixels, TextDrawsFacingItsTurnAndIsReadableFromBehindTheCamera) {
    FlatSky({0, 0, 0});
    MakeCamera("Cam", {0, 0, -4});
    auto& go = GameObject::Create("Label");
    auto& t = go.AddComponent<TextMesh>();
    t.text = "HH";
    t.characterSize = 1.5f;
    Frame();
    int lit = 0, litLeft = 0;
    for (int x = 0; x < kW; ++x) {
        Pixel p = At(x, kH / 2);
        // litLeft grows only for bright pixels in the left half, so text pushed wholly to the
        // right would fail.
        if (p.r > 200) ++lit, litLeft += x < kW / 2;
    }
    EXPECT_GT(lit, 20);
    EXPECT_GT(litLeft, 0);
    go.transform().SetEulerAngles({0, 90, 0}); // edge-on: nearly nothing
    Frame();
    lit = 0;
    for (int x = 0; x < kW; ++x)
        lit += At(x, kH / 2).r > 200;
    EXPECT_LT(lit, 4);
}

class Particles : public ::testing::Test {
protected:
    ParticleSystem& Make(ParticlePreset preset) {
        // Built inactive so the preset's own play-on-awake decides, as when loaded from a scene.
        auto& go = GameObject::Create("Fx");
        go.SetActive(false);
        auto& p = go.AddComponent<ParticleSystem>();
        // The preset must be applied before the object is activated, as activation acts on its
        // play-on-awake setting: Confetti comes back playing, Dust does not.
        p.ApplyPreset(preset);
        go.SetActive(true);
        return p;
    }
    World world;
};

TEST_F(Particles, BurstStopAndClear) {
    auto& p = Make(ParticlePreset::Dust); // does not play by itself
    EXPECT_FALSE(p.isPlaying());
    p.Play();
    EXPECT_EQ(p.particleCount(), 24) << "the time-0 burst goes out with Play";
    p.Emit(5);
    EXPECT_EQ(p.particleCount(), 29);
    p.Stop();
    EXPECT_FALSE(p.isEmitting());
    p.Simulate(0.3f);
    EXPECT_GT(p.particleCount(), 0) << "live particles finish their lives";
    // Now 2.3 s after Stop, the last particle has died and the system no longer counts as playing.
    p.Simulate(2.0f);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_FALSE(p.isPlaying());
    p.Play();
    // Passing true also removes live particles at once, including the burst Play has just sent
    // out.
    p.Stop(true);
    EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(Particles, LoopingRepeatsBurstsAndOneShotsEnd) {
    auto& c = Make(ParticlePreset::Confetti);
    // Leaves room for two bursts, 180 particles, so the cap cannot hide a second one.
    c.maxParticles = 1000;
    c.looping = true;
    EXPECT_TRUE(c.isPlaying()) << "confetti plays when it appears";
    EXPECT_EQ(c.particleCount(), 90);
    // 31 steps of 0.1 s reach 3.1 s. A count of 90, not 180, means the first burst is gone, and
    // the ages below show that the particles are new.
    for (int i = 0; i < 31; ++i)
        c.Simulate(0.1f); // just past one 3 s cycle
    ASSERT_EQ(c.particleCount(), 90) << "the next cycle bursts again";
    for (auto& q : c.particles())
        EXPECT_LT(q.age, 0.2f);
    c.looping = false;
    // Eight seconds are enough for the current cycle to run out and its particles to die.
    for (int i = 0; i < 80; ++i)
        c.Simulate(0.1f);
    EXPECT_FALSE(c.isPlaying());
    EXPECT_EQ(c.particleCount(), 0);
}

TEST_F(Particles, RateCapAndGravity) {
    auto& r = Make(ParticlePreset::Rain);
    r.maxParticles = 50;
    r.Play();
    r.Simulate(1.0f);
    EXPECT_EQ(r.particleCount(), 50);
    float before = r.particles()[0].position.y;
    // Compares the same index before and after, so the step is kept short enough for that particle
    // to stay alive and in place.
    r.Simulate(0.1f);
    EXPECT_LT(r.particles()[0].position.y, before) << "rain falls along its emit direction";
    auto& d = Make(ParticlePreset::Custom);
    // Clears what the system may already have emitted, so index 0 is the particle from Emit. With
    // no starting speed, gravity alone gives -9.81 * 0.5 = -4.905 after half a second.
    d.Stop(true);
    d.speed = {0, 0};
    d.gravity = 1;
    d.Emit(1);
    d.Simulate(0.5f);
    EXPECT_NEAR(d.particles()[0].velocity.y, -9.81f * 0.5f, 1e-3);
}

} // namespace
