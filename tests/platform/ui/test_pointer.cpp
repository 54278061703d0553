// Pointer routing: topmost target, canvas-group blocking, masks, buttons pressed through the test path.
#include "UiTestKit.h"

#include "platform/render/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiAutomation.h"

using namespace engine;
using namespace engine::test;

namespace {

// MakeButton returns this by value, so a listener must count in the copy the test keeps. The
// fixture's listeners reach a and b through `this`.
struct Clickable {
    GameObject* go;
    Button* button;
    int clicks = 0;
};

// The image is what the raycast hits: with raycastTarget cleared on B's image, a case below sees
// the tap go to A.
Clickable MakeButton(const char* name, GameObject& parent, RectSpec layout) {
    auto& go = MakeRect(name, parent, layout);
    go.AddComponent<Image>();
    auto& b = go.AddComponent<Button>();
    return {&go, &b};
}

} // namespace

// Two canvas units make one pixel here. MakeRect takes positions and sizes in units, while pointer
// positions are in pixels of a 540 by 960 screen.
class Pointer : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        // Two overlapping buttons at the centre; B is drawn later, so on top.
        a = MakeButton("A", *canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {-50, 0}, {300, 200}});
        b = MakeButton("B", *canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {50, 0}, {300, 200}});
        a.button->onClick.AddListener([this] { ++a.clicks; });
        b.button->onClick.AddListener([this] { ++b.clicks; });
        ui().Rebuild();
    }
    // Rebuilding first lets the press see objects changed since the last layout. Press and release
    // share pointer 0 and one point, which makes a click.
    void Tap(Vector2 p) {
        ui().Rebuild();
        ui().PointerDown(0, p);
        ui().PointerUp(0, p);
    }
    // In pixels, A spans x 170 to 320 and B 220 to 370. So 270 lies in both, and 180 lies in A but
    // left of B.
    const Vector2 overlap{270, 480}, onlyA{270 - 90, 480};
    Clickable a, b;
};

TEST_F(Pointer, TopmostTargetGetsTheTapAndCanvasGroupsDecideBlocking) {
    // setup receives the fixture because a and b are remade for each row; pointers taken while the
    // table is built would be stale by then.
    struct Step {
        const char* what;
        std::function<void(Pointer&)> setup;
        const char* hitAtOverlap; // nullptr: nothing
        int aClicks, bClicks;     // after one tap at the overlap
    };
    const Step steps[] = {
        {"later sibling is on top", [](Pointer&) {}, "B", 0, 1},
        {"B lets the pointer through", [](Pointer& t) { t.b.go->AddComponent<CanvasGroup>().blocksRaycasts = false; },
         "A", 1, 0},
        {"a non-interactable group still blocks but does not click",
         [](Pointer& t) { t.b.go->AddComponent<CanvasGroup>().interactable = false; }, "B", 0, 0},
        {"B's image is not a raycast target", [](Pointer& t) { t.b.go->GetComponent<Image>()->raycastTarget = false; },
         "A", 1, 0},
        {"B switched off", [](Pointer& t) { t.b.go->SetActive(false); }, "A", 1, 0},
        {"a full-screen panel on top swallows the tap",
         [](Pointer& t) {
             // Anchors from 0 to 1 with zero size stretch the panel over the canvas, and being
             // created last puts it on top. It has no button, so the tap ends there.
             auto& panel = MakeRect("Popup", *t.canvasObject, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
             panel.AddComponent<Image>().color = Color(0, 0, 0, 0.5f);
         },
         "Popup", 0, 0},
        {"the group above both makes them pass the pointer",
         [](Pointer& t) {
             auto& g = t.canvasObject->AddComponent<CanvasGroup>();
             g.blocksRaycasts = false;
         },
         nullptr, 0, 0},
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.what);
        // The framework has already run SetUp once and will run TearDown at the end. Tearing down
        // first keeps the pairs balanced and drops the previous row's changes.
        TearDown();
        SetUp();
        step.setup(*this);
        ui().Rebuild();
        GameObject* hit = ui().Raycast(overlap);
        if (step.hitAtOverlap) {
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->name(), step.hitAtOverlap);
        } else {
            EXPECT_EQ(hit, nullptr);
        }
        Tap(overlap);
        EXPECT_EQ(a.clicks, step.aClicks);
        EXPECT_EQ(b.clicks, step.bClicks);
    }
}

TEST_F(Pointer, ReleasingOffTheButtonOrDraggingAwayIsNoClick) {
    ui().PointerDown(0, onlyA);
    ui().PointerUp(0, {20, 20});
    EXPECT_EQ(a.clicks, 0);
    ui().PointerDown(0, onlyA);
    // Moving five pixels to x 185 stays on A, so the press still counts. The total of 1 also shows
    // that the release at (20, 20) added nothing.
    ui().PointerMove(0, onlyA + Vector2(5, 0));
    ui().PointerUp(0, onlyA + Vector2(5, 0));
    EXPECT_EQ(a.clicks, 1);
}

TEST_F(Pointer, ButtonPressedThroughTheTestPathFiresOncePerPress) {
    // The panel is 10 units square and its 120 by 80 button sticks out of it. With no mask on the
    // panel, the button can still be pressed.
    auto& panel = MakeRect("Panel", *canvasObject, {{0, 0}, {0, 0}, {200, 200}, {10, 10}});
    auto play = MakeButton("Play", panel, {{0, 0}, {0, 0}, {60, 60}, {120, 80}});
    int clicks = 0;
    int id = play.button->onClick.AddListener([&] { ++clicks; });

    UiPressResult r = UiAutomation::Press("/Canvas/Panel/Play");
    // found says that the path led to an object, reached that the press landed on it. The covered
    // case below has the first without the second.
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.reached);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(UiAutomation::Press("Panel/Play"));
    EXPECT_EQ(clicks, 2);

    // Not interactable, removed listener, covered, switched off: nothing more fires.
    play.button->interactable = false;
    UiAutomation::Press("Panel/Play");
    play.button->interactable = true;
    play.button->onClick.RemoveListener(id);
    UiAutomation::Press("Panel/Play");
    EXPECT_EQ(clicks, 2);
    // With a listener in place again, the unchanged count below is due to the cover and the
    // inactive panel, not to a button with nothing to call.
    play.button->onClick.AddListener([&] { ++clicks; });
    auto& cover = MakeRect("Cover", *canvasObject, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    cover.AddComponent<Image>();
    r = UiAutomation::Press("Panel/Play");
    EXPECT_TRUE(r.found);
    EXPECT_FALSE(r.reached);
    EXPECT_EQ(r.hitPath, "/Canvas/Cover");
    cover.SetActive(false);
    panel.SetActive(false);
    EXPECT_FALSE(UiAutomation::Press("Panel/Play").found);
    EXPECT_EQ(clicks, 2);

    // The queued tap goes through the frame's real input: one click per frame's tap.
    panel.SetActive(true);
    world->GetSystem<InputSystem>();
    // Queueing alone clicks nothing: the first Frame delivers the tap, and the second shows that
    // it was used up.
    ASSERT_TRUE(UiAutomation::QueueTap("Panel/Play"));
    Frame();
    EXPECT_EQ(clicks, 3);
    Frame();
    EXPECT_EQ(clicks, 3);
}

TEST_F(Pointer, PressedControlShrinksWhileHeldAndTints) {
    auto& btnImage = *b.go->GetComponent<Image>();
    ui().PointerDown(0, overlap);
    ui().BuildDrawList(540, 960);
    EXPECT_TRUE(b.button->isPressed());
    EXPECT_EQ(btnImage.stateTint(), b.button->pressedColor);
    const auto& v = ui().drawList().vertices;
    ASSERT_GE(v.size(), 8u);
    float width = v[6].position.x - v[4].position.x; // B's quad: corners 4..7
    // 300 units at half scale are 150 pixels before the pressed scale. The list was built while
    // the pointer was down, so it holds the shrunken quad.
    EXPECT_NEAR(width, 150 * b.button->pressedScale, 0.01f);
    ui().PointerUp(0, overlap);
    EXPECT_EQ(btnImage.stateTint(), b.button->normalColor);
}

TEST_F(Pointer, NestedGroupsMultiplyAlpha) {
    auto& outer = MakeRect("Outer", *canvasObject, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    outer.AddComponent<CanvasGroup>().alpha = 0.5f;
    auto& inner = MakeRect("Inner", outer, {{0, 0}, {0, 0}, {50, 50}, {20, 20}});
    inner.AddComponent<CanvasGroup>().alpha = 0.5f;
    inner.AddComponent<Image>();
    const auto& list = ui().BuildDrawList(540, 960);
    // Inner's image is drawn last, so the last vertex is its own. The top byte is alpha: 0.5 * 0.5
    // = 0.25, about 64 of 255.
    uint32_t c = list.vertices.back().color;
    EXPECT_NEAR((c >> 24) / 255.0f, 0.25f, 0.01f);
}

TEST_F(Pointer, ScrollViewClipsItsCardsAndADragScrollsInsteadOfClicking) {
    auto& view = MakeRect("Shop", *canvasObject, {{0.5f, 0}, {0.5f, 0}, {0, 300}, {600, 300}});
    view.AddComponent<Image>();
    view.AddComponent<RectMask2D>();
    auto& scroll = view.AddComponent<ScrollRect>();
    // With the pivot on the left edge, anchoredPosition x starts at 0 and becomes minus the
    // scrolled distance. The layout row supplies the width, given here as 0.
    auto& content = MakeRect("Content", view, {{0, 0.5f}, {0, 0.5f}, {0, 0}, {0, 300}, {0, 0.5f}});
    auto& row = content.AddComponent<HorizontalLayoutGroup>();
    row.spacing = 20;
    scroll.content.Reset(content.GetComponent<RectTransform>());
    int cardClicks[5] = {};
    for (int i = 0; i < 5; ++i) {
        auto card = MakeButton(("Card" + std::to_string(i)).c_str(), content, {{0, 0}, {0, 0}, {0, 0}, {250, 280}});
        card.button->onClick.AddListener([&, i] { ++cardClicks[i]; });
    }
    ui().Rebuild();
    EXPECT_NEAR(content.GetComponent<RectTransform>()->sizeDelta.x, 5 * 250 + 4 * 20, 0.01f);
    // Card 2 starts at 540 units: outside the 600-unit viewport's right part is clipped away.
    GameObject* card3 = UiAutomation::Find("Content/Card3");
    ASSERT_NE(card3, nullptr);
    EXPECT_FALSE(UiAutomation::Press(*card3).reached);
    EXPECT_TRUE(UiAutomation::Press("Content/Card0").reached);
    EXPECT_EQ(cardClicks[0], 1);

    // Drag left over card 0 by 400 units: the list scrolls and the card does not click.
    Vector2 start = UiAutomation::ScreenCentre(*UiAutomation::Find("Content/Card0"));
    UiAutomation::Drag(start, start - Vector2(200, 0));
    EXPECT_EQ(cardClicks[0], 1);
    EXPECT_NEAR(content.GetComponent<RectTransform>()->anchoredPosition().x, -400, 0.5f);
    EXPECT_TRUE(UiAutomation::Press("Content/Card2").reached);
    EXPECT_EQ(cardClicks[2], 1);
    // The content never leaves the viewport: a long drag stops at the end of the row.
    UiAutomation::Drag(start, start - Vector2(2000, 0));
    EXPECT_NEAR(scroll.normalizedPosition().x, 1, 1e-3f);
    EXPECT_NEAR(content.GetComponent<RectTransform>()->anchoredPosition().x, -(1330 - 600), 0.5f);
}

TEST_F(Pointer, ToggleShowsOneFacePerStateAndPanelsReRunTheirSetUp) {
    auto& sw = MakeRect("Sound", *canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -400}, {200, 100}});
    sw.AddComponent<Image>();
    auto& on = MakeRect("On", sw, {});
    auto& off = MakeRect("Off", sw, {});
    auto& t = sw.AddComponent<Toggle>();
    t.onFace.Reset(&on);
    t.offFace.Reset(&off);
    std::vector<bool> changes;
    t.onValueChanged.AddListener([&](bool v) { changes.push_back(v); });
    // Passing false keeps the listener quiet, so changes later holds just the one entry from the
    // press.
    t.SetIsOn(true, false);
    EXPECT_TRUE(on.activeSelf());
    EXPECT_FALSE(off.activeSelf());
    UiAutomation::Press("/Canvas/Sound/On"); // the face has no image: the finger lands on the switch
    EXPECT_FALSE(t.isOn());
    EXPECT_TRUE(off.activeSelf());
    EXPECT_FALSE(on.activeSelf());
    EXPECT_EQ(changes, (std::vector<bool>{false}));
    // Faces changed behind its back are put right when the panel is shown again.
    on.SetActive(true);
    sw.SetActive(false);
    sw.SetActive(true);
    EXPECT_FALSE(on.activeSelf());
}

TEST_F(Pointer, NumericInputFieldTakesDigitsWhileFocused) {
    auto& field = MakeRect("Ram", *canvasObject, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 400}, {400, 100}});
    field.AddComponent<Image>();
    auto& label = MakeRect("Label", field, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    auto& text = label.AddComponent<Text>();
    // The label covers the whole field, so it opts out of raycasts and leaves the press to the
    // field's image.
    text.raycastTarget = false;
    auto& in = field.AddComponent<InputField>();
    in.textComponent.Reset(&text);
    in.contentType = InputField::ContentType::IntegerNumber;
    std::string ended;
    in.onEndEdit.AddListener([&](const std::string& s) { ended = s; });

    world->GetSystem<InputSystem>();
    UiAutomation::Press("/Canvas/Ram");
    EXPECT_TRUE(in.isFocused());
    // The letter and the dot are dropped. The newline neither adds a character nor ends the edit,
    // since the Backspace that follows still works.
    Input::QueueText("-2a0.48\n");
    Frame();
    EXPECT_EQ(in.text(), "-2048");
    Input::QueueKey(Key::Backspace, true);
    Frame();
    EXPECT_EQ(in.text(), "-204");
    // Backspace is released as Return goes down, so no second digit is lost before the edit ends.
    Input::QueueKey(Key::Backspace, false);
    Input::QueueKey(Key::Return, true);
    Frame();
    EXPECT_FALSE(in.isFocused());
    EXPECT_EQ(ended, "-204");
    EXPECT_EQ(text.text(), "-204");
}
