// Labels in the 3D view: readable on a phone, faded with distance, off the interface and the edges, a few at a time.
#include "UiTestKit.h"

#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenLabel.h"

namespace engine::test {
namespace {

class ScreenLabels : public UiTest {
protected:
    void SetUp() override {
        Open(540, 960);
        GameObject& eye = GameObject::Create("Eye");
        eye.transform().SetPosition({0, 1.4f, 0});
        camera = &eye.AddComponent<Camera>();
        camera->fieldOfView = 105;
    }
    // A rider's name tag as the race puts it: 0.32 tall over a rider `ahead` metres away, `side` metres off.
    ScreenLabel& Tag(const std::string& name, float ahead, float side, float up = 2.45f) {
        GameObject& go = GameObject::Create(name);
        go.transform().SetPosition({side, up, ahead});
        auto& t = go.AddComponent<TextMesh>();
        t.text = name;
        t.characterSize = 0.32f;
        t.bold = true;
        auto& l = go.AddComponent<ScreenLabel>();
        l.group = "names";
        return l;
    }
    // A HUD widget in the canvas's top band.
    Rect Widget(const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
        GameObject& go = MakeRect(name, *canvasObject, {anchor, anchor, pos, size, anchor});
        go.AddComponent<Image>();
        ui().Rebuild();
        return go.GetComponent<RectTransform>()->WorldRect();
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
    }
    Camera* camera = nullptr;
};

TEST_F(ScreenLabels, ThirtyRidersShowAFewReadableNonOverlappingTagsClearOfTheHudAndTheEdges) {
    std::vector<Rect> hud = {Widget("Position", {0, 1}, {190, -135}, {300, 150}),
                             Widget("Progress", {0.5f, 1}, {0, -300}, {460, 34}),
                             Widget("Coins", {1, 1}, {-200, -135}, {320, 110})};
    std::vector<ScreenLabel*> tags;
    // The nearest two right under the position label and the coin counter, then a field spread over the view,
    // each far enough from the next that it would fit.
    const Vector2 screen(540, 960);
    tags.push_back(&Tag("UnderPosition", 0, 0));
    tags.back()->transform().SetPosition(camera->ViewportToWorldPoint(Vector3(hud[0].center() / screen, 7)));
    tags.push_back(&Tag("UnderCoins", 0, 0));
    tags.back()->transform().SetPosition(camera->ViewportToWorldPoint(Vector3(hud[2].center() / screen, 7.5f)));
    for (int i = 0; i < 28; ++i) {
        const int column = i % 4, row = i / 4;
        Vector3 v(0.15f + 0.233f * static_cast<float>(column), 0.12f + 0.075f * static_cast<float>(row),
                  9.0f + 0.3f * static_cast<float>(i));
        tags.push_back(&Tag("Rider" + std::to_string(i), 0, 0));
        tags.back()->transform().SetPosition(camera->ViewportToWorldPoint(v));
    }
    Frame();
    std::vector<Rect> shown;
    const float phone = 960.0f / 1920.0f * 42; // 42 pixels of a 1920-pixel screen
    for (ScreenLabel* l : tags) {
        EXPECT_EQ(l->GetComponent<TextMesh>()->enabled(), l->shown()) << l->gameObject().name();
        if (!l->shown()) continue;
        const Rect r = l->screenRect();
        EXPECT_GE(l->pixelHeight(), phone - 0.01f) << l->gameObject().name();
        EXPECT_GE(r.xMin(), 0) << l->gameObject().name();
        EXPECT_GE(r.yMin(), 0);
        EXPECT_LE(r.xMax(), 540);
        EXPECT_LE(r.yMax(), 960);
        for (const Rect& h : hud)
            EXPECT_FALSE(Overlap(r, h)) << l->gameObject().name() << " under the HUD";
        for (const Rect& o : shown)
            EXPECT_FALSE(Overlap(r, o)) << l->gameObject().name() << " over another tag";
        shown.push_back(r);
    }
    EXPECT_GE(shown.size(), 2u);
    EXPECT_LE(shown.size(), 4u);
    EXPECT_FALSE(tags[0]->shown());
    EXPECT_FALSE(tags[1]->shown());
    // The nearest of the field are the ones shown.
    EXPECT_TRUE(tags[2]->shown());
}

TEST_F(ScreenLabels, AFarTagGrowsToAReadableSizeFadesAndIsGoneBeyondItsRange) {
    ScreenLabel& near = Tag("Near", 5, 0);
    ScreenLabel& mid = Tag("Mid", 40, -3);
    ScreenLabel& far = Tag("Far", 80, 3);
    Frame();
    ASSERT_TRUE(near.shown());
    ASSERT_TRUE(mid.shown());
    EXPECT_FALSE(far.shown());
    EXPECT_FALSE(far.GetComponent<TextMesh>()->enabled());
    EXPECT_FLOAT_EQ(near.fade(), 1);
    EXPECT_GT(mid.fade(), 0.1f);
    EXPECT_LT(mid.fade(), 0.9f);
    EXPECT_NEAR(mid.GetComponent<TextMesh>()->color.a, mid.fade(), 1e-4f);
    // At 40 m a 0.32 line would be about 4 pixels: it is drawn at the readable size instead, facing the eye.
    EXPECT_NEAR(mid.pixelHeight(), 21, 0.5f);
    EXPECT_GT(mid.transform().localScale().y, 4);
    EXPECT_LT(math::AngleBetween(mid.transform().forward(), camera->transform().forward()), 0.1f);
    // Riding on, the far one comes into range.
    camera->transform().SetPosition({0, 1.4f, 50});
    Frame();
    EXPECT_TRUE(far.shown());
    EXPECT_FALSE(near.shown()); // behind the eye now
}

TEST_F(ScreenLabels, APanelOverTheViewHidesThemAll) {
    ScreenLabel& tag = Tag("Nico", 8, 0);
    Frame();
    ASSERT_TRUE(tag.shown());
    Widget("FailPanel", {0.5f, 0.5f}, {0, 0}, {1000, 1400});
    Frame();
    EXPECT_FALSE(tag.shown());
}

// A run that draws nothing (headless without a picture) leaves the labels as the scene made them.
TEST_F(ScreenLabels, ARunThatDrawsNothingLaysNoLabelOut) {
    DisplayOptions d;
    d.headless = true;
    d.needPixels = false;
    ASSERT_TRUE(Display::Open(d));
    ScreenLabel& tag = Tag("Far", 40, 0);
    const Vector3 scale = tag.transform().localScale();
    Frame();
    Display::Close();
    EXPECT_EQ(tag.pixelHeight(), 0) << "laid out";
    EXPECT_EQ(tag.transform().localScale(), scale);
    Frame();
    EXPECT_GT(tag.pixelHeight(), 0) << "without any display, as in these tests, labels are laid out";
}

} // namespace
} // namespace engine::test
