// Render and camera components from scene files: a full scene drawn off-screen, and refused bad data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "RenderTestScene.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraComponents.h"
#include "platform/core/Application.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/TextMesh.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"

using namespace engine;
using namespace engine::test;

namespace {

// Puts scene JSON through the scene reader and checks what comes out: pixels drawn off-screen,
// refusal messages, or the JSON written back. The fixture registers the render and camera
// components before each case, because scene files name components by type. Most cases hand their
// text to LoadText, which goes through a temporary file and then finishes or discards the objects
// read; the showcase case loads a whole scene from the source tree. Drawing cases call Frame first
// and only then sample pixels.
const std::string kData = std::string(SPOKES_SOURCE_DIR) + "/tests/platform/render/data";

class RenderScenes : public OffscreenTest {
protected:
    // The registry is one shared instance, so these registrations are repeated for each case that
    // runs in the same process.
    void SetUp() override {
        RegisterRenderComponents(ComponentRegistry::Instance());
        RegisterCameraComponents(ComponentRegistry::Instance());
        OffscreenTest::SetUp();
    }
    // Reads a scene given as text; "" on success, else the loader's message.
    std::string LoadText(const std::string& text) {
        // Per process: ctest runs the cases of this file side by side.
        std::string path = ::testing::TempDir() + "/spokes-render-case-" + std::to_string(::getpid()) + ".json";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Read opens it.
        std::ofstream(path) << text;
        // ComponentsWriteBackWhatTheyRead looks the scene up by this name, so the two must stay
        // the same.
        Scene* scene = world->scenes().CreateScene("case");
        std::vector<GameObject*> created;
        std::string error;
        // Either way the objects in created are handed on: a good read is finished, and a refused
        // one gives up whatever it had built so far.
        if (SceneFile::Read(path, *scene, created, error))
            world->FinishConstruction(created);
        else
            world->DiscardConstruction(created);
        return error;
    }
};

TEST_F(RenderScenes, ShowcaseSceneLoadsAndDraws) {
    Scene* scene = SceneFile::Load(kData + "/scenes/RenderShowcase.json");
    ASSERT_TRUE(scene);
    auto* brain = world->FindObjectOfType<CameraBrain>();
    ASSERT_TRUE(brain);
    // The camera choice, draw statistics and particle count are all read after sixty frames, and
    // the pixels come from the last of them.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_TRUE(brain->activeVirtualCamera());
    EXPECT_TRUE(world->GetSystem<RenderSystem>().lastFrameHadCamera());
    EXPECT_GT(world->GetSystem<RenderSystem>().lastStats().instances, 150);
    auto* confetti = world->Find("Confetti")->GetComponent<ParticleSystem>();
    EXPECT_GT(confetti->particleCount(), 0);
    // The sky is at the top, the road and the player's rider below the middle.
    Pixel top = At(kW / 2, 3), road = At(kW / 2, kH - 10);
    // Only asks for more blue than red, so the sky's exact shade may change without failing the
    // case.
    EXPECT_GT(top.b, top.r) << top;
    EXPECT_FALSE(Near(road, top.r, top.g, top.b, 20)) << road;
    // Set this variable to a file path to keep a picture of the last frame; when it is unset
    // nothing is written.
    if (const char* out = std::getenv("SPOKES_RENDER_SHOT")) Display::SaveScreenshot(out);
}

TEST_F(RenderScenes, BadRenderDataIsRefusedWithTheFieldNamed) {
    struct Case {
        const char* component;
        const char* expect;
    };
    // Each row pairs one bad component with a piece of the message it must give. Three vertices
    // allow indices 0 to 2, so index 3 is refused; two indices do not make a whole triangle. The
    // last row spells a material key differently from the "color" used further down, so an unknown
    // key must be reported, not skipped.
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "Teapot"})", "mesh: no primitive or mesh file named \"Teapot\""},
        {R"({"type": "MeshRenderer", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1, 3]})",
         "triangles: triangle index 3"},
        {R"({"type": "MeshRenderer", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1]})",
         "not a multiple of 3"},
        {R"({"type": "Camera", "fieldOfView": 0})", "fieldOfView: must be within (0, 180) degrees"},
        {R"({"type": "Camera", "nearClipPlane": 5, "farClipPlane": 2})",
         "farClipPlane: must be greater than nearClipPlane"},
        {R"({"type": "RenderEnvironment", "fogStart": 50, "fogEnd": 10})", "fogEnd: must be greater than fogStart"},
        {R"({"type": "ParticleSystem", "preset": "Fireworks"})", "unknown value \"Fireworks\""},
        {R"({"type": "ParticleSystem", "lifetime": [2, 1]})", "lifetime: needs 0 < min <= max"},
        {R"({"type": "TextMesh", "fontSize": 2})", "fontSize: must be within 8..256"},
        {R"({"type": "VirtualCamera", "lens": {"fieldOfView": 200}})", "fieldOfView: must be within (0, 180)"},
        {R"({"type": "MeshRenderer", "material": {"colour": "#FF0000"}})", "colour"},
    };
    for (const auto& c : cases) {
        // The tail closes, in order, the component list, the object, the object list and the
        // document.
        std::string text =
            std::string(R"({"objects": [{"id": "a", "name": "Thing", "components": [)") + c.component + "]}]}";
        std::string err = LoadText(text);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.component << "\n  got: " << err;
        // The object is called Thing, so this proves the message gives the object's path as well
        // as the field.
        EXPECT_NE(err.find("/Thing"), std::string::npos) << err;
    }
}

TEST_F(RenderScenes, AuthoredMeshFromVertexListsDrawsAndEqualListsShareOneMesh) {
    FlatSky({0, 0, 0});
    MakeCamera("Cam", {0, 0, -3});
    // Unlit keeps the green free of lighting, so the centre pixel can be compared with pure green;
    // with the black sky behind it, a quad that fails to draw reads as black.
    const char* quad = R"({"type": "MeshRenderer", "vertices": [[-1,-1,0],[-1,1,0],[1,1,0],[1,-1,0]],
                           "triangles": [0,1,2, 0,2,3], "material": {"color": "#00FF00", "shading": "Unlit"}})";
    // B sits at x = 5 and spans 4 to 6, clear of the centre pixel that A has to fill.
    std::string text = std::string(R"({"objects": [{"id": "a", "name": "A", "components": [)") + quad +
                       R"(]}, {"id": "b", "name": "B", "transform": {"position": [5, 0, 0]}, "components": [)" + quad +
                       "]}]}";
    ASSERT_EQ(LoadText(text), "");
    Frame();
    EXPECT_TRUE(Near(Center(), 0, 255, 0)) << Center();
    auto* a = world->Find("A")->GetComponent<MeshRenderer>();
    auto* b = world->Find("B")->GetComponent<MeshRenderer>();
    // The two lists are parsed separately, so this holds only if equal vertex data leads to the
    // same mesh, and equal settings to the same material.
    EXPECT_EQ(a->mesh(), b->mesh());
    EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
}

TEST_F(RenderScenes, ComponentsWriteBackWhatTheyRead) {
    const char* text = R"({"objects": [{"id": "a", "name": "A", "components": [
        {"type": "TextMesh", "text": "x5", "anchor": "LowerLeft", "characterSize": 0.5},
        {"type": "ParticleSystem", "preset": "Rain", "rate": 100},
        {"type": "Camera", "depth": 3, "clearFlags": "Depth", "targetTexture": "Icons", "targetWidth": 128, "targetHeight": 64}]}]})";
    ASSERT_EQ(LoadText(text), "");
    Json out;
    std::string err;
    ASSERT_TRUE(SceneFile::Write(*world->scenes().GetSceneByName("case"), out, err)) << err;
    // The indexes below rely on components being written in the order they were read.
    const Json& comps = out["objects"][0]["components"];
    EXPECT_EQ(comps[0]["anchor"], "LowerLeft");
    EXPECT_EQ(comps[1]["preset"], "Rain");
    EXPECT_EQ(comps[1]["rate"], 100.0);
    EXPECT_EQ(comps[1]["shape"], "Box") << "the preset's own values are written out";
    EXPECT_EQ(comps[2]["clearFlags"], "Depth");
    auto* cam = world->Find("A")->GetComponent<Camera>();
    // No frame is drawn in this case, so the target must be available straight after loading.
    ASSERT_TRUE(cam->targetTexture());
    EXPECT_EQ(cam->targetTexture()->width(), 128);
    EXPECT_EQ(cam->targetTexture(), RenderTexture::Named("Icons")) << "the interface finds the same target by name";
}

} // namespace
