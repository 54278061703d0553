// ReviewSheet: a bottom sheet in the store's colours; choosing stars enables Submit, which thanks the
// player and closes; "Not now" closes at once.
#include "platform/ui/ReviewSheet.h"
#include "platform/ui/OverlayNodes.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {
namespace sheet {

// Builds a modal sheet as a tree of interface nodes under one root object and drives it with a
// behaviour attached to that root. Button listeners call into the behaviour, which recolours the
// form, swaps it for the thank-you panel, counts down in real time, then destroys the root and
// reports a star count. The stored callback doubles as the open flag: it is moved out before it is
// called, so it runs at most once and the sheet stops counting as showing at that moment. A shared
// reference to the root lets the presenter's queries find the live view.
constexpr Color kInk{0.125f, 0.129f, 0.141f, 1};     // the store's text
constexpr Color kGrey{0.373f, 0.388f, 0.408f, 1};    // secondary text
constexpr Color kStarOff{0.855f, 0.863f, 0.878f, 1}; // an unchosen star's outline grey
constexpr Color kAccent{0.004f, 0.529f, 0.373f, 1};  // the store's green
constexpr Color kDivider{0.91f, 0.918f, 0.929f, 1};
constexpr float kSheetHeight = 1060;

using namespace overlay_nodes;

// Text here takes no pointers, so a press on a button's label reaches the face behind it. Rich
// text is off so that an app or developer name containing tags shows exactly as written.
Text& Label(GameObject& go, const std::string& s, float size, Color c, bool bold, TextAnchor align) {
    auto& t = go.AddComponent<Text>();
    t.SetText(s);
    t.fontSize = size;
    t.color = c;
    t.bold = bold;
    t.alignment = align;
    t.raycastTarget = false;
    t.richText = false;
    return t;
}

// Across the sheet at a height from its top, with side margins.
Box Row(float fromTop, float height, float margin = 80) {
    return {{0, 1}, {1, 1}, {0, -fromTop - height * 0.5f}, {-2 * margin, height}, {0.5f, 0.5f}};
}

} // namespace sheet

using namespace sheet;

class ReviewSheetView final : public Behaviour {
    SPOKES_COMPONENT(ReviewSheetView)
public:
    // Held until the sheet is answered or destroyed; a non-empty value is what marks the sheet as
    // showing.
    std::function<void(int)> closed;
    std::vector<Ref<Image>> stars;
    Ref<Button> submit;
    Ref<Image> submitFace;
    Ref<Text> submitLabel;
    Ref<GameObject> form, thanks;
    int chosen = 0;
    // Negative while the form is up; from Submit on it holds the seconds left of the thank-you
    // panel.
    float thanksLeft = -1;

    // Repaints all the stars on each call, so a lower choice also clears the higher ones: a count
    // of 3 lights indices 0 to 2 and greys 3 and 4.
    void Choose(int count) {
        chosen = count;
        for (size_t i = 0; i < stars.size(); ++i) {
            if (Image* s = stars[i].Get()) {
                const bool on = static_cast<int>(i) < count;
                s->color = on ? kAccent : kStarOff; // the white silhouette takes the store's colours
            }
        }
        if (submit) submit->interactable = chosen > 0;
        if (submitFace) submitFace->color = chosen > 0 ? kAccent : kDivider;
        if (submitLabel) submitLabel->color = chosen > 0 ? Color::White() : kGrey;
    }

    void Submit() {
        // The second test keeps a repeated call from restarting the countdown.
        if (chosen <= 0 || thanksLeft >= 0) return;
        if (form) form->SetActive(false);
        if (thanks) thanks->SetActive(true);
        thanksLeft = ReviewSheet::kThanksSeconds;
    }

    void Update() override {
        if (thanksLeft < 0) return;
        // Unscaled time lets the sheet close even while the game's time scale is zero.
        thanksLeft -= Time::unscaledDeltaTime();
        if (thanksLeft <= 0) Close(chosen);
    }

    // The callback goes into a local first, so OnDestroy finds nothing left to report. It is
    // called last, when the sheet no longer counts as showing, so it may itself ask for a new one.
    void Close(int stars) {
        auto fn = std::move(closed);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        closed = nullptr;
        Log::Info("store", stars > 0 ? "review sheet: " + std::to_string(stars) + " stars submitted"
                                     : std::string("review sheet: not now"));
        Destroy(gameObject());
        if (fn) fn(stars);
    }

    void OnDestroy() override {
        // Taken away without an answer (the world ends): the flow still completes.
        if (auto fn = std::move(closed)) fn(0);
    }
};

Ref<GameObject>& Root() {
    static Ref<GameObject> root;
    return root;
}

// Null when there is no root or the root carries no view; callers must check.
ReviewSheetView* LiveView() {
    GameObject* root = Root().Get();
    return root ? root->GetComponent<ReviewSheetView>() : nullptr;
}

void Build(GameObject& root, ReviewSheetView& view, const ReviewSheetPresenter::Content& content) {
    auto& backdrop = Node("Backdrop", root, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    Fill(backdrop, Color(0, 0, 0, 0.6f), 0, true); // takes every pointer
    // Rounded at the top; the lower corners run off the bottom of the screen.
    auto& card = Node("Sheet", root, {{0, 0}, {1, 0}, {0, -48}, {0, kSheetHeight + 48}, {0.5f, 0}});
    Fill(card, Color::White(), 48, true);
    // The card is 48 taller than the sheet and sunk by 48. Shrinking the body by 48 and raising
    // its centre by 24 leaves exactly the upper 1060, so the contents are laid out against the
    // visible part alone.
    auto& body = Node("Body", card, {{0, 0}, {1, 1}, {0, 24}, {0, -48}, {0.5f, 0.5f}});
    auto& handle = Node("Handle", body, {{0.5f, 1}, {0.5f, 1}, {0, -34}, {110, 12}});
    Fill(handle, kDivider, 6);

    // The app, as the store lists it.
    auto& tile = Node("AppIcon", body, {{0, 1}, {0, 1}, {80 + 75, -90 - 75}, {150, 150}});
    Fill(tile, Color(1.0f, 0.7f, 0.12f, 1), 36);
    auto& glyph = Node("Glyph", tile, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {96, 96}});
    Icon(glyph, sprites::kFlag, Color::White());
    // Stretched, 380 narrower than the body and shifted right by 70, which gives a left margin of
    // 190 + 70 = 260 and a right one of 120. The icon ends at 230, so the text starts 30 after it.
    auto& name = Node("AppName", body, {{0, 1}, {1, 1}, {70, -130}, {-380, 64}});
    Label(name, content.appName, 50, kInk, true, TextAnchor::MiddleLeft);
    auto& developer = Node("Developer", body, {{0, 1}, {1, 1}, {70, -192}, {-380, 48}});
    Label(developer, content.developer, 36, kGrey, false, TextAnchor::MiddleLeft);
    auto& rule = Node("Divider", body, Row(280, 3, 0));
    Fill(rule, kDivider);

    // The form: title, stars, the optional comment and the two buttons.
    auto& form = Node("Form", body, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    view.form.Reset(&form);
    auto& title = Node("Title", form, Row(330, 70));
    Label(title, "Rate this app", 54, kInk, true, TextAnchor::MiddleLeft);
    auto& line = Node("Subtitle", form, Row(405, 50));
    Label(line, "Tell others what you think", 38, kGrey, false, TextAnchor::MiddleLeft);

    auto& row = Node("Stars", form, Row(490, 130, 110));
    ReviewSheetView* self = &view;
    // Listeners hold this reference and test it on each press, so a press that arrives once the
    // view is gone does nothing.
    Ref<ReviewSheetView> guard(self);
    for (int i = 0; i < 5; ++i) {
        const std::string starName = "Star" + std::to_string(i + 1);
        // Centres fall at 0.1, 0.3, 0.5, 0.7 and 0.9 of the row's width, the middles of five equal
        // parts.
        auto& star = Node(starName.c_str(), row,
                          {{0.1f + 0.2f * static_cast<float>(i), 0.5f},
                           {0.1f + 0.2f * static_cast<float>(i), 0.5f},
                           {0, 0},
                           {130, 130}});
        // An invisible 130 square takes the press, a little larger than the 112 star drawn inside
        // it.
        auto& hit = Fill(star, Color::Clear(), 0, true);
        auto& button = star.AddComponent<Button>();
        button.targetGraphic.Reset(&hit);
        auto& shape = Node("Shape", star, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {112, 112}});
        // Choose relies on this order: index i is the star that stands for i + 1.
        view.stars.emplace_back(&Icon(shape, sprites::kStarShape, kStarOff));
        button.onClick.AddListener([guard, i] {
            if (auto* v = guard.Get()) v->Choose(i + 1);
        });
    }

    auto& comment = Node("Comment", form, Row(660, 150));
    Fill(comment, kGrey, 20);
    // Six smaller than the grey box behind it, so 3 of grey stay visible on each side as a border;
    // the radius drops by the same 3, from 20 to 17.
    auto& inner = Node("Field", comment, {{0, 0}, {1, 1}, {0, 0}, {-6, -6}, {0.5f, 0.5f}});
    Fill(inner, Color::White(), 17);
    auto& hint = Node("Hint", inner, {{0, 0}, {1, 1}, {0, 0}, {-60, 0}, {0.5f, 0.5f}});
    Label(hint, "Describe your experience (optional)", 36, kGrey, false, TextAnchor::MiddleLeft);
    auto& notice = Node("Notice", form, Row(835, 50));
    Label(notice, "Reviews are public and include your account and device info.", 30, kGrey, false,
          TextAnchor::MiddleLeft);

    auto& buttons = Node("Buttons", form, Row(910, 120));
    auto& later = Node("NotNow", buttons, {{1, 0.5f}, {1, 0.5f}, {-430, 0}, {240, 110}});
    auto& laterFace = Fill(later, Color::Clear(), 55, true);
    auto& laterButton = later.AddComponent<Button>();
    laterButton.targetGraphic.Reset(&laterFace);
    auto& laterText = Node("Label", later, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    Label(laterText, "Not now", 40, kAccent, true, TextAnchor::MiddleCenter);
    laterButton.onClick.AddListener([guard] {
        // Once a rating is submitted this button must not close the sheet, or the answer would be
        // 0 instead of the chosen stars.
        if (auto* v = guard.Get(); v && v->thanksLeft < 0) v->Close(0);
    });
    auto& submit = Node("Submit", buttons, {{1, 0.5f}, {1, 0.5f}, {-125, 0}, {250, 110}});
    auto& face = Fill(submit, kDivider, 55, true);
    auto& submitButton = submit.AddComponent<Button>();
    submitButton.targetGraphic.Reset(&face);
    // Disabled, with a divider-coloured face and grey label: the same state Choose sets for zero
    // stars, so it need not run first.
    submitButton.interactable = false;
    auto& submitText = Node("Label", submit, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    view.submitLabel.Reset(&Label(submitText, "Submit", 40, kGrey, true, TextAnchor::MiddleCenter));
    view.submit.Reset(&submitButton);
    view.submitFace.Reset(&face);
    submitButton.onClick.AddListener([guard] {
        if (auto* v = guard.Get()) v->Submit();
    });

    auto& thanks = Node("Thanks", body, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}});
    auto& check = Node("Check", thanks, {{0.5f, 1}, {0.5f, 1}, {0, -520}, {150, 150}});
    Icon(check, sprites::kCheck, kAccent);
    auto& thanksText = Node("Label", thanks, Row(640, 80));
    Label(thanksText, "Thanks for your review!", 52, kInk, true, TextAnchor::MiddleCenter);
    // Fills the same area as the form, so only one of the two is active at a time; Submit swaps
    // them.
    thanks.SetActive(false);
    view.thanks.Reset(&thanks);
}

} // namespace

ReviewSheet& ReviewSheet::Instance() {
    static ReviewSheet sheet;
    return sheet;
}

// Returns false, without ever calling the callback, when there is no world or a sheet is already
// showing. The root goes into the scene that outlives scene changes, so loading a level does not
// take the sheet away.
bool ReviewSheet::ShowReviewSheet(const Content& content, std::function<void(int stars)> closed) {
    World* world = World::CurrentOrNull();
    if (!world || ReviewSheetShowing()) return false;
    auto& root = GameObject::Create(kName, world->scenes().dontDestroyScene());
    root.AddComponent<Canvas>().sortingOrder = kSortingOrder;
    auto& view = root.AddComponent<ReviewSheetView>();
    view.closed = std::move(closed);
    Build(root, view, content);
    Root().Reset(&root);
    if (auto* ui = world->FindSystem<UiSystem>()) ui->CancelAllPointers(); // the sheet takes the screen
    Log::Info("store", "showing the review sheet for \"" + content.appName + "\"");
    return true;
}

// Turns false as soon as Close takes the callback, whenever the destroyed object actually goes.
bool ReviewSheet::ReviewSheetShowing() const {
    ReviewSheetView* v = LiveView();
    return v && v->closed;
}

GameObject* ReviewSheet::sheet() const { return Root().Get(); }

int ReviewSheet::chosenStars() const {
    ReviewSheetView* v = LiveView();
    return v ? v->chosen : 0;
}

} // namespace engine
