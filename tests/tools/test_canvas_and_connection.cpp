// Canvas mapping of world points, clamping markers inside a rectangle, and the connectivity probe.
#include <gtest/gtest.h>

#include "../support/LoopbackHttpServer.h"
#include "platform/core/Application.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/serial/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tools/CanvasExtensions.h"
#include "tools/Utility.h"

using namespace engine;
using Keldrin::Tools::CanvasExtensions;

namespace {

// Tests two helpers against a live World. The canvas test builds a camera and a canvas, runs one
// frame, and only then reads the canvas rectangle, because the expected points are worked out from
// its size. The connectivity test sets the probe's address in Settings to a loopback server, then
// drives frames until the callback answers, so its outcome does not depend on an outside network.
TEST(CanvasExtensions, WorldPointsMapRelativeToTheCanvasCentreAndClampInside) {
    Application::SetScreenSize(540, 960);
    World world;
    auto& camObj = GameObject::Create("Camera");
    camObj.SetTag("MainCamera");
    auto& cam = camObj.AddComponent<Camera>();
    auto& canvasObj = GameObject::Create("Canvas");
    auto& canvas = canvasObj.AddComponent<Canvas>();
    world.Frame(1.0 / 60);
    auto* rect = canvasObj.GetComponent<RectTransform>();
    ASSERT_TRUE(rect);
    Vector2 size = rect->size();
    // Straight ahead of the camera is the canvas centre.
    Vector2 centre = CanvasExtensions::WorldToCanvas(canvas, {0, 0, 10}, &cam);
    EXPECT_NEAR(centre.x, 0, 1e-2f);
    EXPECT_NEAR(centre.y, 0, 1e-2f);
    // Something to the right lands right of centre, something behind the camera mirrors.
    EXPECT_GT(CanvasExtensions::WorldToCanvas(canvas, {3, 0, 10}, &cam).x, 0);

    struct Case {
        Vector2 in, margin, out;
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 0}},
        {{size.x, 0}, {10, 10}, {size.x / 2 - 10, 0}},
        {{-size.x, -size.y}, {10, 20}, {10 - size.x / 2, 20 - size.y / 2}},
    };
    for (auto& c : cases) {
        // Points are measured from the rectangle's centre, so each side lies half a size away and
        // the margin pulls it inward. For x = size.x and margin 10 the limit is size.x / 2 - 10; a
        // point already inside comes back unchanged.
        Vector2 got = CanvasExtensions::ClampInsideRectagle(c.in, *rect, c.margin);
        EXPECT_NEAR(got.x, c.out.x, 1e-3f);
        EXPECT_NEAR(got.y, c.out.y, 1e-3f);
    }
}

TEST(Connectivity, ProbeAnswersTrueForAPageAndFalseForAnError) {
    testnet::LoopbackHttpServer server;
    World world;
    struct Case {
        std::string path;
        bool expected;
    } cases[] = {{"/hello", true}, {"/missing", false}};
    for (auto& c : cases) {
        Settings::SetJson({{"urls", {{"connectivity_probe", server.Url(c.path)}}}});
        int answers = 0;
        // Starts as the opposite of the expected answer, so a callback that never runs cannot pass
        // by luck.
        bool result = !c.expected;
        Utility::checkInternetConnection([&](bool ok) {
            ++answers;
            result = ok;
        });
        // Frame time is simulated, so the sleep gives the server real time to reply. The cap of
        // 600 rounds at 5 ms ends a silent probe after about three seconds.
        for (int i = 0; i < 600 && answers == 0; ++i) {
            world.Frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(answers, 1) << c.path;
        EXPECT_EQ(result, c.expected) << c.path;
    }
}

} // namespace
