// The 3D view at a render scale under a sharp interface, screenshots from the frame being drawn,
// and linked programs kept on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "RenderTestScene.h"
#include "platform/render/ImageFile.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/ScreenBatch.h"

using namespace engine;
using namespace engine::test;

namespace {

// Draws small off-screen scenes to check edges at different render scales, screenshots, and the
// program files kept on disk. ScaledFrame::Build makes a white block that ends at the middle of
// the view and an interface line beside it, so scene and interface edges can be judged separately.
// The cache test uses DrawWithProgramCache, which opens and closes the display on each call, so
// every run starts from the files in the directory. Render scale and render settings are static,
// so the fixture and the helper put them back.
constexpr int kLineX = 130; // the interface's one-pixel line, over the black half

class ScaledFrame : public OffscreenTest {
protected:
    // The render scale would otherwise carry over into the next test, and the full-scale test
    // relies on it being 1.
    void TearDown() override {
        QualitySettings::SetRenderScale(1);
        OffscreenTest::TearDown();
    }

    // A white block over the left half of a black view (one world unit is one pixel), and a
    // one-pixel white line drawn by the interface.
    MeshRenderer& Build() {
        auto& cam = MakeCamera("Cam", {0, 0, -5});
        cam.clearFlags = CameraClearFlags::SolidColor;
        cam.backgroundColor = Color::Black();
        cam.orthographic = true;
        // This is half the view's height, so kH units fill kH pixels.
        cam.orthographicSize = kH / 2.0f;
        // Centred at -kW / 2 and kW wide, the block reaches from -kW to 0, which puts its right
        // edge exactly on the middle of the screen.
        auto& block = MakeBox("Block", {-kW / 2.0f, 0, 0}, Color::White());
        block.transform().SetLocalScale({kW, kH * 2.0f, 1});
        world->GetSystem<RenderSystem>().AddOverlay(0, [](ScreenBatch& b) {
            b.DrawQuad({kLineX, 0}, {kLineX + 1, kH}, nullptr, Color::White());
        });
        return block;
    }
};

TEST_F(ScaledFrame, TheInterfaceStaysSharpOverAHalfResolutionScene) {
    QualitySettings::SetRenderScale(0.5f);
    Build();
    Frame();
    const int y = kH / 2;
    EXPECT_TRUE(Near(At(kLineX, y), 255, 255, 255)) << At(kLineX, y);
    // Black on both sides shows that the line was drawn at full size after the scene was
    // stretched; a stretched line would bleed into its neighbours.
    EXPECT_TRUE(Near(At(kLineX - 1, y), 0, 0, 0)) << At(kLineX - 1, y);
    EXPECT_TRUE(Near(At(kLineX + 1, y), 0, 0, 0)) << At(kLineX + 1, y);
    // The scene itself was drawn at half size and stretched: its edge is soft.
    EXPECT_TRUE(Near(At(kW / 4, y), 255, 255, 255)) << At(kW / 4, y);
    // The last column of the white half. At full scale it is 255; at half scale the stretching
    // mixes it with the black next to it, so a value in between proves the scene was drawn
    // smaller.
    const int edge = At(kW / 2 - 1, y).r;
    EXPECT_GT(edge, 30);
    EXPECT_LT(edge, 225);
}

TEST_F(ScaledFrame, AtFullScaleTheSceneEdgeIsSharpToo) {
    Build();
    Frame();
    EXPECT_TRUE(Near(At(kW / 2 - 1, kH / 2), 255, 255, 255)) << At(kW / 2 - 1, kH / 2);
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), 0, 0, 0)) << At(kW / 2, kH / 2);
}

// The picture is read from the frame asked for, before it is shown, and is that frame exactly.
TEST_F(ScaledFrame, AScreenshotIsTheFrameItWasAskedFor) {
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        QualitySettings::SetRenderScale(scale);
        // A new world for each scale, so the camera, block and overlay of the previous pass are
        // not drawn as well.
        world = std::make_unique<World>();
        MeshRenderer& block = Build();
        Frame();
        const std::string path = ::testing::TempDir() + "/spokes-scaled-shot-" + std::to_string(::getpid()) + ".png";
        // A file left by an earlier run would make the check that nothing is written yet fail.
        std::filesystem::remove(path);
        Display::RequestScreenshot(path);
        // Changed after the request, so a white block in the file would mean the picture came from
        // the earlier frame.
        block.sharedMaterial()->color = {1, 0, 0, 1}; // the next frame differs from the last
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is read before the frame";
        Frame();
        EXPECT_FALSE(Display::ScreenshotPending());
        std::vector<uint8_t> shot, drawn;
        int sw = 0, sh = 0, dw = 0, dh = 0;
        std::string error;
        ASSERT_TRUE(ImageFile::Read(path, shot, sw, sh, error)) << error;
        ASSERT_TRUE(Display::ReadPixels(drawn, dw, dh));
        EXPECT_EQ(sw, dw);
        EXPECT_EQ(sh, dh);
        EXPECT_TRUE(shot == drawn) << "the file holds the frame as drawn";
        // Byte offset of the pixel in the middle row at a quarter of the width, inside the block:
        // row times width plus column, times four bytes.
        const size_t left = (static_cast<size_t>(kH / 2) * static_cast<size_t>(sw) + kW / 4) * 4;
        ASSERT_LT(left + 2, shot.size());
        EXPECT_EQ(shot[left], 255);
        EXPECT_EQ(shot[left + 1], 0) << "the block is red in the frame that was asked for";
        std::filesystem::remove(path);
    }
}

// Reads the whole file in binary. A file that cannot be opened gives an empty string, so a
// comparison fails instead of throwing.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A lit, two-sided, fogged piece: the variant most likely to go wrong when its program is reused.
Pixel DrawWithProgramCache(const std::string& dir) {
    DisplayOptions o;
    o.width = 64;
    o.height = 64;
    o.headless = true;
    o.programCacheDir = dir;
    // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(Display::Open(o));
    Pixel p{};
    {
        RenderSettings::Reset();
        World w;
        RenderSettings::SetSkybox(RenderSettings::MakeSkyMaterial(Color::Black(), Color::Black(), Color::Black()));
        RenderSettings::SetFog(true);
        RenderSettings::SetFogDistances(2, 20);
        auto& cam = GameObject::Create("Cam");
        cam.transform().SetPosition({0, 0, -5});
        cam.AddComponent<Camera>();
        GameObject::Create("Sun").AddComponent<Light>().color = Color::White();
        auto& box = GameObject::Create("Box");
        auto& r = box.AddComponent<MeshRenderer>();
        r.SetPrimitive(PrimitiveType::Cube);
        auto m = std::make_shared<Material>(Color(0.8f, 0.6f, 0.2f));
        m->cull = CullMode::Off;
        r.SetSharedMaterial(m);
        w.Frame(1.0 / 60);
        std::vector<uint8_t> px;
        int pw = 0, ph = 0;
        EXPECT_TRUE(Display::ReadPixels(px, pw, ph));
        const size_t i = (32u * 64u + 32u) * 4u;
        // If the read fails, the pixel stays black and the caller's colour checks fail, without
        // reading past the data.
        if (px.size() > i + 2) p = {px[i], px[i + 1], px[i + 2], 255};
    }
    // The world was destroyed at the end of the block above, while the display was still open.
    Display::Close();
    RenderSettings::Reset();
    return p;
}

TEST(ProgramCache, AFileTheDriverCannotUseIsCompiledAgainAndWrittenAnew) {
    const std::string dir = ::testing::TempDir() + "/spokes-programs-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    // The directory is empty, so this run compiles the programs and its pixel is the reference for
    // the later runs.
    const Pixel want = DrawWithProgramCache(dir);
    EXPECT_GT(want.r + want.g + want.b, 60) << "the piece is drawn";
    std::map<std::filesystem::path, std::string> kept;
    if (std::filesystem::is_directory(dir))
        for (auto& f : std::filesystem::directory_iterator(dir))
            kept[f.path()] = Slurp(f.path());
    // A driver may offer no program binaries at all, and then there is nothing to spoil.
    if (kept.empty()) GTEST_SKIP() << "this driver hands out no program binaries";

    const Pixel again = DrawWithProgramCache(dir);
    EXPECT_TRUE(Near(again, want.r, want.g, want.b, 1)) << again << " from the kept programs";

    struct Spoil {
        const char* what;
        std::string (*make)(const std::string& good);
    };
    // The first header line is 17 characters with its newline, so a search from 17 finds the end
    // of the second line. The first case replaces that second line, and the third keeps both lines
    // but puts 64 letters in place of the rest.
    const Spoil spoils[] = {
        {"another driver's",
         [](const std::string& g) { return "spokes program 1\nsome other GL\n" + g.substr(g.find('\n', 17) + 1); }},
        {"cut short", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
        {"garbage after the header",
         [](const std::string& g) { return g.substr(0, g.find('\n', 17) + 1) + std::string(64, 'x'); }},
        {"empty", [](const std::string&) { return std::string(); }},
    };
    for (const Spoil& s : spoils) {
        SCOPED_TRACE(s.what);
        // Each stream is a temporary that closes at the end of its statement, so the spoiled bytes
        // are on disk before the display opens.
        for (auto& [path, good] : kept)
            std::ofstream(path, std::ios::binary | std::ios::trunc) << s.make(good);
        const Pixel p = DrawWithProgramCache(dir);
        EXPECT_TRUE(Near(p, want.r, want.g, want.b, 1)) << p;
        // The files must match the first run byte for byte, so the driver has to give the same
        // binary for the same program.
        for (auto& [path, good] : kept)
            EXPECT_TRUE(Slurp(path) == good) << path << " is written anew";
    }
    std::filesystem::remove_all(dir);
}

} // namespace
