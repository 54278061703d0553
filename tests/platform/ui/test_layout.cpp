// Layout of anchored rectangles on the canvas at different window sizes, and the Transform link.
#include <cmath>

#include "UiTestKit.h"

using namespace engine;
using namespace engine::test;

namespace {

// Checks where anchored rectangles land, first from a table and then by moving, scaling and
// rotating single ones. Each table row gives a RectSpec and a function that works out the expected
// rectangle from the canvas size, so the same rows serve every window. Expected values are in
// canvas units while WorldRect answers in screen pixels, so the scale factor joins the two.
// Rebuild runs after rectangles are made or the screen changes, before positions are read.
struct LayoutCase {
    const char* name;
    RectSpec layout;
    bool inCentredParent; // child of a 600 x 400 rectangle at the canvas centre
    // Expected rectangle in canvas units from the canvas's lower-left corner, given the canvas size.
    Rect (*expected)(Vector2 canvasSize);
};

const LayoutCase kCases[] = {
    {"top-right badge",
     {{1, 1}, {1, 1}, {-20, -30}, {200, 100}, {1, 1}},
     false,
     [](Vector2 c) {
         // The pivot is the top-right corner, placed 20 left of and 30 below the canvas corner;
         // taking off the 200 x 100 size gives the lower-left corner.
         return Rect{c.x - 220, c.y - 130, 200, 100};
     }},
    {"bottom bar stretched across",
     {{0, 0}, {1, 0}, {0, 10}, {-40, 150}, {0.5f, 0}},
     false,
     [](Vector2 c) {
         // Between spread anchors the size is added to the anchored span: the canvas width minus
         // 40, centred, leaves 20 on each side.
         return Rect{20, 10, c.x - 40, 150};
     }},
    {"centred square",
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}, {0.5f, 0.5f}},
     false,
     [](Vector2 c) {
         return Rect{c.x / 2 - 150, c.y / 2 - 150, 300, 300};
     }},
    {"top-left of a centred parent",
     {{0, 1}, {0, 1}, {10, -10}, {100, 50}, {0, 1}},
     true,
     [](Vector2 c) {
         // The parent's top-left corner is at (-300, +200) from the centre. Moving by (10, -10)
         // puts the top at +190, and the height of 50 puts the bottom at +140.
         return Rect{c.x / 2 - 290, c.y / 2 + 140, 100, 50};
     }},
    {"right half of a centred parent",
     {{0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}},
     true,
     [](Vector2 c) {
         // Anchors from 0.5 to 1 take the right 300 of the parent's 600, and its full height of
         // 400.
         return Rect{c.x / 2, c.y / 2 - 200, 300, 400};
     }},
};

struct Window {
    int w, h;
};
// One window at 9:16 and one taller, so the canvas changes its proportions as well as its scale.
const Window kWindows[] = {{540, 960}, {1080, 2340}};

} // namespace

class Layout : public UiTest {};

TEST_F(Layout, AnchoredRectsFollowTheWindowAtTwoSizes) {
    for (auto win : kWindows) {
        Open(win.w, win.h);
        auto& parent = MakeRect("Parent", *canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400}});
        // Declared inside the loop because the next Open destroys the world these pointers lead
        // into.
        std::vector<RectTransform*> rects;
        for (auto& c : kCases)
            rects.push_back(
                MakeRect(c.name, c.inCentredParent ? parent : *canvasObject, c.layout).GetComponent<RectTransform>());
        ui().Rebuild();
        const float s = canvas->scaleFactor();
        const Vector2 size = canvas->size();
        EXPECT_NEAR(size.x * s, win.w, 0.01f);
        EXPECT_NEAR(size.y * s, win.h, 0.01f);
        for (size_t i = 0; i < std::size(kCases); ++i) {
            SCOPED_TRACE(std::string(kCases[i].name) + " at " + std::to_string(win.w) + "x" + std::to_string(win.h));
            Rect want = kCases[i].expected(size);
            Rect got = rects[i]->WorldRect();
            EXPECT_NEAR(got.x, want.x * s, 0.05f);
            EXPECT_NEAR(got.y, want.y * s, 0.05f);
            EXPECT_NEAR(got.width, want.width * s, 0.05f);
            EXPECT_NEAR(got.height, want.height * s, 0.05f);
        }
    }
}

TEST_F(Layout, ReferenceResolutionScalesByTheMatchSetting) {
    // 9:16 at half size scales by one half whatever the match; a taller screen blends in log space.
    EXPECT_FLOAT_EQ(CanvasScaleFor({1080, 1920}, 0.5f, 540, 960), 0.5f);
    // Match 0 follows the width alone: 1080 / 1080.
    EXPECT_FLOAT_EQ(CanvasScaleFor({1080, 1920}, 0.0f, 1080, 2340), 1.0f);
    EXPECT_NEAR(CanvasScaleFor({1080, 1920}, 1.0f, 1080, 2340), 2340.0f / 1920.0f, 1e-5f);
    // The two ratios are 1 and 1.21875. Halfway in log space is their geometric mean, about 1.104,
    // not the plain average of 1.109.
    EXPECT_NEAR(CanvasScaleFor({1080, 1920}, 0.5f, 1080, 2340), std::sqrt(2340.0f / 1920.0f), 1e-5f);
}

TEST_F(Layout, MovingTheTransformMovesTheAnchoredPositionWhichSurvivesAResize) {
    auto& badge = MakeRect("Badge", *canvasObject, {{1, 1}, {1, 1}, {-100, -100}, {80, 80}});
    auto& rt = *badge.GetComponent<RectTransform>();
    ui().Rebuild();
    // A tween of flying coins writes world positions: screen pixels on a screen canvas.
    Vector3 target = badge.transform().position();
    // 100 canvas units at scale 0.5 are 50 pixels in from the right edge.
    EXPECT_NEAR(target.x, 540 - 50, 0.01f);
    EXPECT_NEAR(target.y, 960 - 50, 0.01f);
    badge.transform().SetPosition(target + Vector3(-25, -10, 0));
    // The move of (-25, -10) pixels is (-50, -20) units, added to the old offset of (-100, -100).
    EXPECT_NEAR(rt.anchoredPosition().x, -150, 0.01f);
    EXPECT_NEAR(rt.anchoredPosition().y, -120, 0.01f);
    // The stage resizes: the badge keeps its offset from the top-right corner.
    Application::SetScreenSize(1080, 1920);
    ui().Rebuild();
    // At 1080 x 1920 the scale is 1, so the offset of 150 units is now 150 pixels.
    EXPECT_NEAR(badge.transform().position().x, 1080 - 150, 0.01f);
    EXPECT_NEAR(badge.transform().position().y, 1920 - 120, 0.01f);
}

TEST_F(Layout, ScaleAndRotationShapeTheWorldCorners) {
    auto& bar = MakeRect("Bar", *canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 40}, {0, 0.5f}});
    ui().Rebuild();
    bar.transform().SetLocalScale({0.5f, 1, 1}); // a statistic bar's fill is its horizontal scale
    // The first 0.5 is the bar's own scale, the second the canvas scale.
    EXPECT_NEAR(bar.GetComponent<RectTransform>()->WorldRect().width, 200 * 0.5f * 0.5f, 0.01f);
    bar.transform().SetLocalScale({1, 1, 1});
    bar.transform().SetLocalEulerAngles({0, 0, 90});
    Rect r = bar.GetComponent<RectTransform>()->WorldRect();
    // Turned upright about its left end at the screen centre, the bar spans x 260 to 280 and y 480
    // to 580.
    EXPECT_NEAR(r.width, 20, 0.01f);
    EXPECT_NEAR(r.height, 100, 0.01f);
    EXPECT_TRUE(bar.GetComponent<RectTransform>()->ContainsWorldPoint({270, 480 + 90}));
    // This point lay inside the bar before the turn, so the hit test has to follow the rotation.
    EXPECT_FALSE(bar.GetComponent<RectTransform>()->ContainsWorldPoint({270 + 50, 480}));
}

TEST_F(Layout, CanvasMapsViewportPointsAroundItsCentre) {
    Vector2 s = canvas->size();
    EXPECT_EQ(canvas->ViewportToCanvas({0.5f, 0.5f}), Vector2(0, 0));
    EXPECT_EQ(canvas->ViewportToCanvas({1, 0}), Vector2(s.x / 2, -s.y / 2));
    // The top-right pixel corner of the screen is half a canvas away from the centre on both axes.
    EXPECT_EQ(canvas->ScreenToCanvas({540, 960}), Vector2(s.x / 2, s.y / 2));
}
