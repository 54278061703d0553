// RenderTestScene: an off-screen display and small scene builders shared by the render tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

namespace engine::test {

// Gives render tests an off-screen display, a fresh world and short builders for cameras, boxes
// and skies. A test places objects, calls Frame to draw, then reads colours back with At or Center
// and compares them through Near. Render settings are static, so they are reset before and after
// each test.
struct Pixel {
    int r, g, b, a;
};

// Opens the off-screen display once per test; the world is fresh each time.
class OffscreenTest : public ::testing::Test {
protected:
    static constexpr int kW = 180, kH = 320;
    void SetUp() override {
        RenderSettings::Reset();
        DisplayOptions o;
        o.width = kW;
        o.height = kH;
        o.headless = true;
        o.needPixels = true;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test tries to read
        // pixels without a display.
        ASSERT_TRUE(Display::Open(o)) << "the SDL offscreen driver (EGL) is needed for pixel tests";
        ASSERT_TRUE(Display::HasPixels());
    }
    void TearDown() override {
        // The world goes first, so its cameras and renderers are destroyed while the display is
        // still open.
        world.reset();
        Display::Close();
        RenderSettings::Reset();
    }

    void Frame() { world->Frame(1.0 / 60.0); }

    // Reads back the whole picture and picks one pixel of four bytes, with row 0 at the top. At
    // width 180, (90, 160) starts at byte (160 * 180 + 90) * 4 = 115560. Coordinates must lie
    // inside the picture.
    Pixel At(int x, int yFromTop) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(Display::ReadPixels(px, w, h));
        size_t i = (static_cast<size_t>(yFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }
    Pixel Center() { return At(kW / 2, kH / 2); }

    Camera& MakeCamera(const char* name, Vector3 pos, Vector3 euler = {0, 0, 0}) {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(pos);
        go.transform().SetEulerAngles(euler);
        return go.AddComponent<Camera>();
    }

    MeshRenderer& MakeBox(const char* name, Vector3 pos, Color color, PrimitiveType type = PrimitiveType::Cube,
                          Shading shading = Shading::Unlit) {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(pos);
        auto& r = go.AddComponent<MeshRenderer>();
        r.SetPrimitive(type);
        // Each box gets its own material, so changing one box's colour or shading leaves the
        // others alone.
        auto m = std::make_shared<Material>(color);
        m->shading = shading;
        r.SetSharedMaterial(m);
        return r;
    }

    // One flat colour everywhere in the sky.
    static void FlatSky(Color c, float exposure = 1) {
        RenderSettings::SetSkybox(RenderSettings::MakeSkyMaterial(c, c, c, exposure));
    }

    // Held by pointer so that TearDown can destroy it before the display closes.
    std::unique_ptr<World> world = std::make_unique<World>();
};

// The tolerance is inclusive and applies per channel; alpha is not compared.
inline bool Near(const Pixel& p, int r, int g, int b, int tolerance = 6) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// GoogleTest uses this to print the colour when an assertion on a Pixel fails.
inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

} // namespace engine::test
