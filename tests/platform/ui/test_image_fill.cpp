// Filled images: horizontal, vertical and radial geometry at fill 0, 0.5 and 1; nine-sliced panels.
#include "UiTestKit.h"

#include "platform/ui/Image.h"

using namespace engine;
using namespace engine::test;

// Checks the quads an Image produces, without drawing them. MakeImage puts an image in the middle
// of the canvas, the test sets its fill or corner radius, and Build calls Populate directly to
// collect the mesh. Positions are measured from the centred pivot, so a 400 x 200 image spans -200
// to 200 by -100 to 100. Areas, bounds, corner positions and texture coordinates are then compared
// with values worked out by hand.
class ImageFill : public UiTest {
protected:
    Image& MakeImage(Vector2 size) {
        auto& go = MakeRect("Bar", *canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size});
        return go.AddComponent<Image>();
    }
    UiMeshBuilder Build(Image& img) {
        UiMeshBuilder m;
        img.Populate(m, {});
        return m;
    }
    static void Bounds(const UiMeshBuilder& m, Vector2& lo, Vector2& hi) {
        // Starts from inverted extremes so the first vertex replaces both. An empty mesh leaves lo
        // above hi, so callers must rule that out first.
        lo = Vector2(1e9f), hi = Vector2(-1e9f);
        for (auto& q : m.quads)
            for (auto& v : q.v)
                lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    }
};

TEST_F(ImageFill, FilledGeometryAtNoneHalfAndFull) {
    struct Case {
        Image::FillMethod method;
        // The side the fill grows from, numbered per method: 0 is left for horizontal and bottom
        // for vertical and radial, 1 is right for horizontal, 2 is top for radial.
        int origin;
        // Varies only in the radial rows; the straight fills all pass true.
        bool clockwise;
        bool rounded;
        float fill;
        Vector2 lo, hi; // bounds of the geometry (when not empty)
    };
    const Vector2 size{400, 200};
    // Half of the 400 wide image is 200, so a fill from the left ends at x = 0 and one from the
    // right starts there. Half a turn from the bottom or top also covers exactly one side, which
    // gives radial fills the same simple bounds.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, true, false, 0, {}, {}},
        {Image::FillMethod::Horizontal, 0, true, false, 0.5f, {-200, -100}, {0, 100}},
        {Image::FillMethod::Horizontal, 0, true, false, 1, {-200, -100}, {200, 100}},
        {Image::FillMethod::Horizontal, 1, true, false, 0.5f, {0, -100}, {200, 100}},
        {Image::FillMethod::Vertical, 0, true, false, 0.5f, {-200, -100}, {200, 0}},
        {Image::FillMethod::Horizontal, 0, true, true, 0.5f, {-200, -100}, {0, 100}}, // rounded bar, cut flat
        {Image::FillMethod::Radial360, 0, true, false, 0, {}, {}},
        {Image::FillMethod::Radial360, 0, true, false, 0.5f, {-200, -100}, {0, 100}}, // bottom, clockwise: left half
        {Image::FillMethod::Radial360, 0, false, false, 0.5f, {0, -100}, {200, 100}}, // counter-clockwise: right half
        {Image::FillMethod::Radial360, 2, true, false, 0.5f, {0, -100}, {200, 100}},  // from the top, clockwise
        {Image::FillMethod::Radial360, 0, true, false, 1, {-200, -100}, {200, 100}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "method " << static_cast<int>(c.method) << " origin " << c.origin
                     << (c.clockwise ? " cw" : " ccw") << (c.rounded ? " rounded" : "") << " fill " << c.fill);
        // Each case adds a new image to the same canvas, so no setting carries over from the case
        // before.
        Image& img = MakeImage(size);
        img.type = Image::Type::Filled;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.cornerRadius = c.rounded ? 40 : 0;
        img.SetFillAmount(c.fill);
        UiMeshBuilder m = Build(img);
        // An empty fill must give no quads at all, not quads of zero size. It has no bounds to
        // compare, so the case ends here.
        if (c.fill == 0) {
            EXPECT_TRUE(m.quads.empty());
            continue;
        }
        // Holds for the rounded bar as well (400 x 200 x 0.5 = 40000): its corner slices are whole
        // quads, so rounding takes nothing from the area.
        EXPECT_NEAR(m.Area(), size.x * size.y * c.fill, 1);
        Vector2 lo, hi;
        Bounds(m, lo, hi);
        EXPECT_NEAR(lo.x, c.lo.x, 0.01f);
        EXPECT_NEAR(lo.y, c.lo.y, 0.01f);
        EXPECT_NEAR(hi.x, c.hi.x, 0.01f);
        EXPECT_NEAR(hi.y, c.hi.y, 0.01f);
    }
}

TEST_F(ImageFill, HorizontalFillCropsTheSpriteUvWithTheRectangle) {
    Image& img = MakeImage({400, 200});
    img.SetSprite(sprites::kStar);
    img.type = Image::Type::Filled;
    // The fill method and origin keep their defaults, which the checks below expect to fill from
    // the left.
    img.SetFillAmount(0.5f);
    UiMeshBuilder m = Build(img);
    ASSERT_EQ(m.quads.size(), 1u);
    const Sprite& s = *img.sprite();
    float uMid = (s.uvMin().x + s.uvMax().x) * 0.5f;
    // Vertex 0 is the lower-left corner and vertex 2 the upper-right. The cut edge samples the
    // middle of the sprite, so the picture is cropped, not squeezed into half the width.
    EXPECT_NEAR(m.quads[0].v[2].uv.x, uMid, 1e-6f);
    EXPECT_NEAR(m.quads[0].v[0].uv.x, s.uvMin().x, 1e-6f);
}

TEST_F(ImageFill, RoundedPanelKeepsItsCornersAtTheirSize) {
    Image& img = MakeImage({400, 200});
    img.cornerRadius = 30;
    UiMeshBuilder m = Build(img);
    // A radius alone splits the image into a three by three grid; this also guards the index 4
    // used below.
    ASSERT_EQ(m.quads.size(), 9u);
    // The lower-left corner slice is the radius square; the middle takes the rest.
    EXPECT_NEAR(m.quads[0].v[2].position.x - m.quads[0].v[0].position.x, 30, 1e-3f);
    EXPECT_NEAR(m.quads[4].v[2].position.x - m.quads[4].v[0].position.x, 400 - 60, 1e-3f);
    // Too small for two radii: the corners shrink together instead of overlapping.
    img.rectTransform().sizeDelta = {40, 200};
    // Two radii of 30 need 60 units but the width is 40, so each corner gets 40 / 2 = 20 and the
    // middle column has no width. The area still adds up to the full rectangle.
    m = Build(img);
    EXPECT_NEAR(m.quads[0].v[2].position.x - m.quads[0].v[0].position.x, 20, 1e-3f);
    EXPECT_NEAR(m.Area(), 40 * 200, 1);
}
