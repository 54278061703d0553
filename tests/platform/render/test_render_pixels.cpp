// Off-screen rendering: sky, a cube at the centre, fog with its per-camera switch, camera order and switches.
#include <gtest/gtest.h>
#include <unistd.h>

#include "RenderTestScene.h"

using namespace engine;
using namespace engine::test;

namespace {

// Switches the global fog for one camera, the way a per-camera fog setting does.
struct FogSwitch : Behaviour, CameraRenderListener {
    SPOKES_COMPONENT(FogSwitch)
public:
    // The fog state while this component's camera renders; it is read at each render, so a test
    // can change it between frames.
    bool fogWhileRendering = false;
    bool saved = false;
    // Remembers the global switch before overriding it. The two callbacks work as a pair: the
    // value saved here is what OnPostRender puts back, so other cameras and the game see the
    // setting they chose.
    void OnPreRender(Camera&) override {
        saved = RenderSettings::fog();
        RenderSettings::SetFog(fogWhileRendering);
    }
    void OnPostRender(Camera&) override { RenderSettings::SetFog(saved); }
};

// Adds nothing to the shared off-screen fixture; it gives these tests a suite name of their own.
class RenderPixels : public OffscreenTest {};

TEST_F(RenderPixels, SkyAtTheTopAndRedCubeAtTheCentre) {
    FlatSky({0.2f, 0.4f, 0.8f});
    MakeCamera("Cam", {0, 0, -5}).clearFlags = CameraClearFlags::Skybox;
    MakeBox("Red", {0, 0, 0}, {1, 0, 0});
    Frame();
    // Sampled away from the cube, where only sky is drawn: 0.2, 0.4 and 0.8 of 255 are 51, 102 and
    // 204.
    EXPECT_TRUE(Near(At(kW / 2, 2), 51, 102, 204)) << At(kW / 2, 2);
    EXPECT_TRUE(Near(Center(), 255, 0, 0)) << Center();
}

// The player's first frame is the scene, not the interface over black while the level loads.
TEST_F(RenderPixels, FramesReachTheScreenOnceACameraDrawsTheScene) {
    world->GetSystem<RenderSystem>(); // as the game has it: drawing the interface before any camera
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Display::framesPresented(), 0u);
    Camera& cam = MakeCamera("Cam", {0, 0, -5});
    Frame();
    EXPECT_EQ(Display::framesPresented(), 1u);
    // Switching the object off leaves the world without an active camera, yet the next frame must
    // still be shown.
    cam.gameObject().SetActive(false); // and from then on, with or without one
    Frame();
    EXPECT_EQ(Display::framesPresented(), 2u);
}

TEST_F(RenderPixels, AScreenWithoutAnyCameraIsShownAllTheSameAfterAWhile) {
    world->GetSystem<RenderSystem>();
    // Exactly this many frames without a camera are held back; the one after them is the first to
    // be shown.
    for (int i = 0; i < RenderSystem::kMaxHeldFrames; ++i)
        Frame();
    EXPECT_EQ(Display::framesPresented(), 0u);
    Frame();
    EXPECT_EQ(Display::framesPresented(), 1u);
}

TEST_F(RenderPixels, SkyExposureScalesTheSky) {
    FlatSky({0.2f, 0.3f, 0.4f}, 2);
    MakeCamera("Cam", {0, 0, -5});
    Frame();
    // Exposure 2 doubles each channel before it is written: 0.3 * 2 * 255 = 153.
    EXPECT_TRUE(Near(At(kW / 2, 2), 102, 153, 204)) << At(kW / 2, 2);
    // Changes the sky material already in use, so the new exposure has to show in the next frame
    // without setting the skybox again.
    RenderSettings::skybox()->SetFloat("_Exposure", 1);
    Frame();
    EXPECT_TRUE(Near(At(kW / 2, 2), 51, 77, 102)) << At(kW / 2, 2);
}

TEST_F(RenderPixels, DirectionalLightShadesFacesByAngle) {
    FlatSky({0, 0, 0});
    // Without ambient light the face's brightness comes from the sun alone, so the expected values
    // follow from the angle.
    RenderSettings::SetAmbient(Color::Black(), Color::Black());
    MakeCamera("Cam", {0, 0, -5});
    auto& sun = GameObject::Create("Sun");
    auto& light = sun.AddComponent<Light>();
    light.color = Color::White();
    sun.transform().SetForward({0, 0, 1}); // shines straight at the face the camera sees
    MakeBox("Lit", {0, 0, 0}, Color::White(), PrimitiveType::Cube, Shading::Lit);
    Frame();
    EXPECT_TRUE(Near(Center(), 255, 255, 255)) << Center();
    sun.transform().SetForward({0, -1, 1}); // 45 degrees: cos 45 of the light
    Frame();
    // The direction is not unit length, so it has to be normalised to give cos 45, about 0.707,
    // and 0.707 * 255 is about 180.
    EXPECT_TRUE(Near(Center(), 180, 180, 180)) << Center();
    sun.transform().SetForward({0, 0, -1}); // from behind: ambient only
    Frame();
    // The cosine is negative here and has to count as zero light.
    EXPECT_TRUE(Near(Center(), 0, 0, 0)) << Center();
}

TEST_F(RenderPixels, FogLightensTheDistantCubeAndACameraMaySwitchItOff) {
    FlatSky({0, 0, 0});
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogColor(Color::White());
    // Linear fog grows from none at 5 to full at 60, so a point 32.5 away would be half fogged.
    RenderSettings::SetFogDistances(5, 60);
    auto& cam = MakeCamera("Cam", {0, 0, -10});
    cam.fieldOfView = 30;
    MakeBox("Near", {-0.8f, 0, -4}, {0.1f, 0.1f, 0.1f});
    auto& far = MakeBox("Far", {3, 0, 30}, {0.1f, 0.1f, 0.1f});
    // Enlarged so that it still covers the sampled pixel from so far away.
    far.transform().SetLocalScale(Vector3(6));
    Frame();
    // Near cube: just past fog start; far cube: three quarters into the fog.
    Pixel nearPx = At(kW / 2 - 25, kH / 2), farPx = At(kW / 2 + 25, kH / 2);
    EXPECT_LT(nearPx.r, 60) << nearPx;
    EXPECT_GT(farPx.r, 150) << farPx;
    EXPECT_GT(farPx.r, nearPx.r + 100);

    auto& sw = cam.gameObject().AddComponent<FogSwitch>();
    Frame();
    // 0.1 of 255 is about 26, the box's own colour: the camera drew without fog although the
    // global switch is on.
    EXPECT_TRUE(Near(At(kW / 2 + 25, kH / 2), 26, 26, 26)) << At(kW / 2 + 25, kH / 2);
    EXPECT_TRUE(RenderSettings::fog()) << "the camera restores the switch after it renders";
    sw.fogWhileRendering = true;
    // The opposite case: fog is off globally and on for this camera only, and the global switch
    // must be off again afterwards.
    RenderSettings::SetFog(false);
    Frame();
    EXPECT_GT(At(kW / 2 + 25, kH / 2).r, 150);
    EXPECT_FALSE(RenderSettings::fog());
}

TEST_F(RenderPixels, HigherDepthCameraCoversTheMainOneUntilSwitchedOff) {
    FlatSky({0, 0, 0});
    auto& main = MakeCamera("Main", {0, 0, -5});
    main.gameObject().SetTag("MainCamera");
    MakeBox("Red", {0, 0, 0}, {1, 0, 0});
    // Placed 20 units aside, out of the main camera's view and straight ahead of the second
    // camera, so the centre pixel tells which camera was drawn last.
    MakeBox("Green", {20, 0, 0}, {0, 1, 0});
    auto& fp = MakeCamera("FirstPerson", {20, 0, -5});
    // Cameras draw in order of rising depth, so this one covers the main camera's picture.
    fp.depth = 1;
    Frame();
    EXPECT_TRUE(Near(Center(), 0, 255, 0)) << Center();
    // The main camera is found by its tag, whatever the other camera's depth.
    EXPECT_EQ(Camera::main(), &main);
    fp.gameObject().SetActive(false);
    Frame();
    EXPECT_TRUE(Near(Center(), 255, 0, 0)) << Center();
}

TEST_F(RenderPixels, DepthOnlyCameraDrawsOverTheOneBelow) {
    FlatSky({0, 0, 1});
    MakeCamera("Back", {0, 0, -5});
    auto& front = MakeCamera("Front", {0, 0, -5});
    front.depth = 2;
    // Only depth is cleared, so the colours of the back camera stay wherever this one draws
    // nothing.
    front.clearFlags = CameraClearFlags::Depth;
    // Bit 8 alone, matching the layer given to the overlay box below.
    front.cullingMask = 1 << 8;
    auto& overlay = MakeBox("OnlyFront", {0, 0, 0}, {1, 1, 0});
    overlay.gameObject().SetLayer(8);
    auto& hidden = MakeBox("NotInFront", {0, 1.2f, 0}, {1, 0, 0});
    hidden.transform().SetLocalScale(Vector3(0.5f));
    Frame();
    EXPECT_TRUE(Near(Center(), 255, 255, 0)) << Center() << " the front camera draws its layer";
    EXPECT_TRUE(Near(At(2, 2), 0, 0, 255)) << "the back camera's sky shows through";
    // The red box is drawn by the back camera (default layer), the front one skips it.
    Pixel p = At(kW / 2, kH / 2 - 70);
    EXPECT_TRUE(Near(p, 255, 0, 0)) << p;
}

TEST_F(RenderPixels, RenderTextureCameraDrawsIntoItsTarget) {
    FlatSky({0, 0, 0});
    auto& cam = MakeCamera("Preview", {0, 0, -3});
    cam.SetTargetTexture(std::make_shared<RenderTexture>(64, 64));
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = {0, 0, 1, 1};
    MakeBox("Item", {0, 0, 0}, {1, 0.5f, 0});
    Frame();
    std::vector<uint8_t> px;
    ASSERT_TRUE(cam.targetTexture()->ReadPixels(px));
    ASSERT_EQ(px.size(), 64u * 64u * 4u);
    // Reads a pixel from the tightly packed 64 by 64 RGBA data. Alpha is set to 255 rather than
    // read, as these checks are about colour.
    auto at = [&](int x, int y) {
        return Pixel{px[(y * 64 + x) * 4], px[(y * 64 + x) * 4 + 1], px[(y * 64 + x) * 4 + 2], 255};
    };
    EXPECT_TRUE(Near(at(32, 32), 255, 128, 0)) << at(32, 32);
    EXPECT_TRUE(Near(at(1, 1), 0, 0, 255)) << at(1, 1);
    // A camera that renders to a texture does not count as one that drew the screen.
    EXPECT_FALSE(world->GetSystem<RenderSystem>().lastFrameHadCamera()) << "nothing drew to the screen";
}

TEST_F(RenderPixels, ScreenshotWritesThePng) {
    FlatSky({0.3f, 0.6f, 0.9f});
    MakeCamera("Cam", {0, 0, -5});
    MakeBox("Red", {0, 0, 0}, {1, 0, 0});
    Frame();
    // The process id keeps test processes running at the same time from writing the same file.
    std::string path = ::testing::TempDir() + "/spokes-render-shot-" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(Display::SaveScreenshot(path));
    auto tex = Texture2D::Load(path);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), kW);
    EXPECT_EQ(tex->height(), kH);
    Color c = tex->GetPixel(kW / 2, kH / 2);
    // Colours are read back as 0 to 1 here, so 0.03 allows about 8 steps of 255.
    EXPECT_NEAR(c.r, 1, 0.03);
    EXPECT_NEAR(c.g, 0, 0.03);
}

} // namespace
