// AdOverlay: the advertisement cards, built from the interface toolkit's images, labels and buttons
// on canvases of their own that survive scene loads.
#include "platform/ui/AdOverlay.h"
#include "platform/ui/OverlayNodes.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/services/AdCreatives.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAutomation.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {

// Puts ads on screen for the current world. ShowFullScreen makes a canvas, adds a FullScreenAdView
// and builds its nodes; from then on the view's Update runs the clock, swaps the countdown for the
// close button and reports the end. A tap on close only sets a flag, and the next Update tears the
// ad down. Banner and MREC views share a second canvas with one slot per format, and have no
// clock. The function-local Ref statics are the only record of what is showing, and the queries at
// the end read them.
constexpr Color kInk{0.11f, 0.12f, 0.15f, 1};
constexpr Color kMuted{0.38f, 0.40f, 0.45f, 1};
constexpr Color kShade{0, 0, 0, 0.45f};
constexpr double kReactionSeconds = 0.6; // how long the autoplay player takes to tap

using namespace overlay_nodes;

// Labels never take the pointer, so a tap on a button's text reaches the button's face behind it.
// The component is returned so that a caller can adjust it further, as the banner does with wrap
// and bestFit.
Text& Label(GameObject& go, const std::string& s, float size, Color c, bool bold = true,
            TextAnchor align = TextAnchor::MiddleCenter) {
    auto& t = go.AddComponent<Text>();
    t.SetText(s);
    t.fontSize = size;
    t.color = c;
    t.bold = bold;
    t.alignment = align;
    t.raycastTarget = false;
    t.richText = false; // product texts are shown as written
    return t;
}

// Fills the parent less the given insets. Stretch({14, 14}, {14, 14}) gives position 0 and
// sizeDelta -28 on both axes; uneven insets shift the centre, so 20 on the left alone gives x 10
// and width -20.
Box Stretch(Vector2 insetMin = {0, 0}, Vector2 insetMax = {0, 0}) {
    // sizeDelta is the size beyond the anchors' span; the position centres it between the insets.
    return {{0, 0}, {1, 1}, (insetMin - insetMax) * 0.5f, -(insetMin + insetMax), {0.5f, 0.5f}};
}

// Needs a current world, so both callers test CurrentOrNull first.
GameObject& MakeCanvas(const char* name, int sortingOrder) {
    World& world = World::Current();
    auto& go = GameObject::Create(name, world.scenes().dontDestroyScene());
    auto& canvas = go.AddComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    return go;
}

// A row of five stars and the score beside it.
void Stars(GameObject& parent, float rating, Vector2 at, float starSize) {
    // The 150 beyond the stars holds the 130 wide score and a gap of 20. At starSize 52 the row is
    // 410 wide, with stars from 0 to 260 and the score from 280 to 410.
    auto& row = Node("Rating", parent, {{0.5f, 1}, {0.5f, 1}, at, {starSize * 5 + 150, starSize}});
    for (int i = 0; i < 5; ++i) {
        auto& s = Node("Star", row,
                       {{0, 0.5f}, {0, 0.5f}, {starSize * (static_cast<float>(i) + 0.5f), 0}, {starSize, starSize}});
        // Stars are whole, lit from the half upwards: 4.5 lights all five, 4.4 lights four.
        const bool lit = rating >= static_cast<float>(i) + 0.5f;
        Icon(s, lit ? sprites::kStar : sprites::kStarShape, lit ? Color::White() : Color(0.8f, 0.8f, 0.82f, 1));
    }
    char score[16];
    std::snprintf(score, sizeof score, "%.1f", static_cast<double>(rating));
    auto& t = Node("Score", row, {{1, 0.5f}, {1, 0.5f}, {-65, 0}, {130, starSize}});
    Label(t, score, starSize * 0.8f, kMuted, true, TextAnchor::MiddleLeft);
}

// The product card shared by every format: art tile, name, tagline, and the call-to-action button.
struct CardParts {
    GameObject* cta = nullptr;
};

// Art, name, tagline and rating are placed downwards from the card's top edge, the button upwards
// from its bottom edge, so the card's height decides the gap between them. At scale 1 the art
// spans 60 to 440 below the top, and the name, tagline and stars are centred at 510, 615 and 725.
// In the 1060 high card the button starts at 870.
CardParts ProductCard(GameObject& card, const AdCreative& c, float scale, bool withRating) {
    CardParts parts;
    const float art = 380 * scale;
    auto& tile = Node("Art", card, {{0.5f, 1}, {0.5f, 1}, {0, -60 * scale - art * 0.5f}, {art, art}});
    Fill(tile, c.accent, 70 * scale);
    auto& glyph = Node("Icon", tile, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {art * 0.6f, art * 0.6f}});
    Icon(glyph, c.icon, Color::White());
    float y = -60 * scale - art - 70 * scale;
    auto& name = Node("Name", card, {{0, 1}, {1, 1}, {0, y}, {-80 * scale, 100 * scale}});
    Label(name, c.product, 74 * scale, kInk);
    y -= 105 * scale;
    auto& line = Node("Tagline", card, {{0, 1}, {1, 1}, {0, y}, {-120 * scale, 110 * scale}});
    Label(line, c.tagline, 42 * scale, kMuted, false);
    if (withRating) Stars(card, c.rating, {0, y - 110 * scale}, 52 * scale);
    auto& cta = Node("CallToAction", card, {{0.5f, 0}, {0.5f, 0}, {0, 120 * scale}, {620 * scale, 140 * scale}});
    // The face has to take the pointer, since the label over it does not.
    auto& face = Fill(cta, c.accent, 70 * scale, true);
    cta.AddComponent<Button>().targetGraphic.Reset(&face);
    auto& label = Node("Label", cta, Stretch());
    Label(label, c.callToAction, 54 * scale, Color::White());
    parts.cta = &cta;
    return parts;
}

// The box is not scaled here: scale sets only the corner radius and the font size, so it has to be
// chosen to suit the box that is passed in.
void AdBadge(GameObject& parent, Box at, float scale) {
    auto& badge = Node("AdBadge", parent, at);
    Fill(badge, kShade, 30 * scale);
    auto& t = Node("Label", badge, Stretch());
    Label(t, "Ad", 38 * scale, Color::White());
}

// The full-screen ad's own clock, countdown, close button and autoplay player.
class FullScreenAdView final : public Behaviour {
    SPOKES_COMPONENT(FullScreenAdView)
public:
    FullScreenAd ad;
    AdPresenter::FullScreenEvents events;
    // Each of these is tested before use, because rewardLabel and progress are filled in only for
    // a rewarded ad.
    Ref<Text> countdown, rewardLabel;
    Ref<GameObject> countdownBadge, close;
    Ref<Image> progress;
    // Both are real seconds on the ad's own clock; a negative closeShownAt means the close button
    // has not appeared yet.
    double elapsed = 0, closeShownAt = -1;
    // covered means this view has paused the app and still has to release it. closing is the
    // request left by the close button for the next Update.
    bool covered = false, watched = false, closing = false, autoplay = false;

    void Awake() override { UpdateDisplay(); }

    void Update() override {
        if (!covered) {
            covered = true; // the app is covered from the ad's first frame
            Application::SetPaused(Application::PauseCause::Covered, true);
        }
        // Checked before the clock moves, so the closing frame adds no time: a view closed just
        // short of lengthSeconds ends as not watched. Nothing may follow Finish here, as it
        // destroys the object.
        if (closing) {
            Finish();
            return;
        }
        elapsed += Time::unscaledDeltaTime();
        // The watched flag makes this event fire once, however long the ad stays up afterwards.
        if (!watched && elapsed >= ad.lengthSeconds) {
            watched = true;
            if (events.watchedToEnd) events.watchedToEnd();
        }
        UpdateDisplay();
        // With the button shown at 5.0 s the press comes once elapsed reaches 5.6; a rewarded ad
        // also waits for its end. The test stays true afterwards, so a press that does not get
        // through is repeated on the next frame.
        if (autoplay && close && closeShownAt >= 0 && elapsed - closeShownAt >= kReactionSeconds &&
            (ad.format != AdFormat::Rewarded || watched)) {
            UiAutomation::Press(*close.Get()); // the same tap a finger makes
        }
    }

    void OnDestroy() override {
        // Taken away without being closed (the world ends): the app is not left covered.
        if (covered && !closing) Application::SetPaused(Application::PauseCause::Covered, false);
    }

    // Rounding up keeps 1 on display until the time is really over: with closeAfterSeconds 5, an
    // elapsed 4.2 shows 1, and 0 appears only from 5.0, the moment the close button does.
    int SecondsToClose() const { return static_cast<int>(std::ceil(std::max(0.0, ad.closeAfterSeconds - elapsed))); }
    int SecondsToReward() const { return static_cast<int>(std::ceil(std::max(0.0, ad.lengthSeconds - elapsed))); }

private:
    void UpdateDisplay() {
        const bool canClose = elapsed >= ad.closeAfterSeconds;
        // The negative marker lets this swap run only once, and the time it records starts the
        // autoplay player's wait.
        if (canClose && closeShownAt < 0) {
            closeShownAt = elapsed;
            if (close) close->SetActive(true);
            if (countdownBadge) countdownBadge->SetActive(false);
        }
        if (countdown) countdown->SetText(std::to_string(SecondsToClose()));
        if (rewardLabel) {
            // Reads the flag and not the remaining seconds, so the label changes only after the
            // watchedToEnd event has been raised.
            rewardLabel->SetText(watched ? "Reward earned!" : "Reward in " + std::to_string(SecondsToReward()) + " s");
        }
        // Clamped because the clock runs on past the end while the ad waits to be closed: 6 s of
        // 15 gives 0.4, and 20 s gives 1.
        if (progress) progress->SetFillAmount(static_cast<float>(std::min(1.0, elapsed / ad.lengthSeconds)));
    }

    // The result and the callback are moved to locals first, because the view must not be touched
    // once its object is destroyed. The callback comes last, after the pause is released, so it
    // runs with the app no longer covered by this ad.
    void Finish() {
        closing = false;
        const bool watchedToEnd = watched;
        auto closed = std::move(events.closed);
        // Cleared before Destroy so that OnDestroy does not release the pause a second time.
        covered = false;
        char line[96];
        std::snprintf(line, sizeof line, "the player closed the ad after %.1f s%s", elapsed,
                      ad.format == AdFormat::Rewarded ? (watchedToEnd ? ", reward earned" : ", before its end") : "");
        Log::Info("ads", line);
        Destroy(gameObject());
        Application::SetPaused(Application::PauseCause::Covered, false);
        if (closed) closed(watchedToEnd);
    }
};

// Closing an ad destroys the object without resetting this Ref, so FullScreenShowing depends on
// the Ref reading as empty once its object is gone.
Ref<GameObject>& FullScreenRoot() {
    static Ref<GameObject> root;
    return root;
}

// The canvas shared by both views. It is made on the first ShowAdView and stays when the views are
// hidden.
Ref<GameObject>& ViewsRoot() {
    static Ref<GameObject> root;
    return root;
}

// Every format except MRec maps to the banner's slot, so pass only the two view formats: hiding a
// Rewarded format here would take the banner away.
Ref<GameObject>& ViewSlot(AdFormat format) {
    static Ref<GameObject> banner, mrec;
    return format == AdFormat::MRec ? mrec : banner;
}

FullScreenAdView* LiveView() {
    GameObject* root = FullScreenRoot().Get();
    return root ? root->GetComponent<FullScreenAdView>() : nullptr;
}

// Reads view.ad for the format, so the ad must be stored in the view beforehand. The Refs set here
// are what the view's UpdateDisplay later drives.
void BuildFullScreen(GameObject& root, FullScreenAdView& view, const AdCreative& c) {
    const bool rewarded = view.ad.format == AdFormat::Rewarded;
    auto& backdrop = Node("Backdrop", root, Stretch());
    Fill(backdrop, c.background, 0, true); // takes every pointer
    // Larger and lower than the card, so the shadow shows 30 at each side, 20 above and 60 below.
    auto& shadow = Node("CardShadow", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {920, 1140}});
    auto& soft = shadow.AddComponent<Image>();
    soft.SetSprite(sprites::kSoft);
    soft.type = Image::Type::Sliced;
    soft.color = Color(0, 0, 0, 0.35f);
    soft.raycastTarget = false;
    auto& card = Node("Card", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {860, 1060}});
    Fill(card, Color::White(), 56);
    ProductCard(card, c, 1.0f, true);

    AdBadge(root, {{0, 1}, {0, 1}, {120, -110}, {130, 64}}, 1.0f);
    auto& badge = Node("Countdown", root, {{1, 1}, {1, 1}, {-110, -110}, {110, 110}});
    Icon(badge, sprites::kCircle, kShade).preserveAspect = false;
    auto& number = Node("Seconds", badge, Stretch());
    view.countdown.Reset(&Label(number, "", 54, Color::White()));
    view.countdownBadge.Reset(&badge);

    // Sits on the same spot as the countdown badge; the view shows one or the other.
    auto& close = Node("Close", root, {{1, 1}, {1, 1}, {-110, -110}, {120, 120}});
    auto& face = Icon(close, sprites::kCircle, Color(0, 0, 0, 0.6f));
    face.preserveAspect = false;
    // The circle must catch the tap itself, or the backdrop would take it.
    face.raycastTarget = true;
    auto& button = close.AddComponent<Button>();
    button.targetGraphic.Reset(&face);
    auto& cross = Node("Cross", close, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {56, 56}});
    Icon(cross, sprites::kClose, Color::White());
    // Hidden until UpdateDisplay finds closeAfterSeconds reached; closeButton() returns null until
    // then.
    close.SetActive(false);
    view.close.Reset(&close);
    FullScreenAdView* self = &view;
    Ref<FullScreenAdView> guard(self);
    // Only sets the flag, so the button is not destroyed while its own click is being delivered.
    // The Ref is captured instead of a raw pointer, so a click after the view is gone does
    // nothing.
    button.onClick.AddListener([guard] {
        if (auto* v = guard.Get()) v->closing = true;
    });

    if (rewarded) {
        auto& bar = Node("RewardBar", root, {{0.5f, 1}, {0.5f, 1}, {0, -110}, {520, 90}});
        Fill(bar, kShade, 45);
        auto& text = Node("Label", bar, Stretch());
        view.rewardLabel.Reset(&Label(text, "", 42, Color::White()));
        // A strip 16 high along the bottom edge, as wide as the screen.
        auto& track = Node("Progress", root, {{0, 0}, {1, 0}, {0, 8}, {0, 16}});
        Fill(track, Color(1, 1, 1, 0.25f));
        auto& fill = Node("Fill", track, Stretch());
        auto& img = Fill(fill, c.accent);
        img.type = Image::Type::Filled;
        img.fillMethod = Image::FillMethod::Horizontal;
        img.fillAmount = 0;
        view.progress.Reset(&img);
    }
    auto& footer = Node("Sponsored", root, {{0, 0}, {1, 0}, {0, 80}, {0, 60}});
    Label(footer, rewarded ? "Sponsored - watch to the end for your reward" : "Sponsored", 34, Color(1, 1, 1, 0.7f),
          false);
}

void BuildView(GameObject& slot, AdFormat format, const AdViewContent& content) {
    Fill(slot, content.background, 0, true); // the view's background; touches on it stay off the game
    // Without a creative the slot stays a plain background that still stops touches.
    if (!content.creative) return;
    const AdCreative& c = *content.creative;
    if (format == AdFormat::Banner) {
        // A fixed width, centred: on a canvas 1080 wide, 60 of the slot's background shows at each
        // side.
        auto& ad = Node("Creative", slot, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {960, 150}});
        Fill(ad, c.background, 10);
        auto& tile = Node("Art", ad, {{0, 0.5f}, {0, 0.5f}, {75, 0}, {116, 116}});
        Fill(tile, c.accent, 24);
        auto& glyph = Node("Icon", tile, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {72, 72}});
        Icon(glyph, c.icon, Color::White());
        // Centre 400 and width 500 put the text from 150 to 650, between the art, which ends at
        // 133, and the button, which starts at 720.
        auto& name = Node("Name", ad, {{0, 0.5f}, {0, 0.5f}, {150 + 250, 24}, {500, 60}});
        Label(name, c.product, 44, Color::White(), true, TextAnchor::MiddleLeft);
        auto& line = Node("Tagline", ad, {{0, 0.5f}, {0, 0.5f}, {150 + 250, -30}, {500, 44}});
        Label(line, c.tagline, 28, Color(1, 1, 1, 0.8f), false, TextAnchor::MiddleLeft).wrap = false;
        auto& cta = Node("CallToAction", ad, {{1, 0.5f}, {1, 0.5f}, {-130, 0}, {220, 88}});
        auto& face = Fill(cta, c.accent, 44, true);
        cta.AddComponent<Button>().targetGraphic.Reset(&face);
        auto& label = Node("Label", cta, Stretch());
        Label(label, c.callToAction, 30, Color::White()).bestFit = true;
        AdBadge(ad, {{0, 1}, {0, 1}, {30, -20}, {56, 30}}, 0.45f);
        return;
    }
    // The MREC: the product on its own colour above, the words and the button below.
    auto& card = Node("Creative", slot, Stretch({14, 14}, {14, 14}));
    Fill(card, Color(0.97f, 0.97f, 0.98f, 1), 24);
    auto& band = Node("Band", card, {{0, 1}, {1, 1}, {0, -180}, {0, 360}});
    Fill(band, c.background, 24);
    auto& tile = Node("Art", band, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {250, 250}});
    Fill(tile, c.accent, 50);
    auto& glyph = Node("Icon", tile, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {150, 150}});
    Icon(glyph, c.icon, Color::White());
    AdBadge(band, {{0, 1}, {0, 1}, {50, -34}, {76, 42}}, 0.6f);
    auto& name = Node("Name", card, {{0, 1}, {1, 1}, {0, -415}, {-60, 70}});
    Label(name, c.product, 54, kInk);
    auto& line = Node("Tagline", card, {{0, 1}, {1, 1}, {0, -478}, {-80, 50}});
    Label(line, c.tagline, 32, kMuted, false);
    Stars(card, c.rating, {0, -540}, 40);
    auto& cta = Node("CallToAction", card, {{0.5f, 0}, {0.5f, 0}, {0, 80}, {520, 110}});
    auto& face = Fill(cta, c.accent, 55, true);
    cta.AddComponent<Button>().targetGraphic.Reset(&face);
    auto& label = Node("Label", cta, Stretch());
    Label(label, c.callToAction, 44, Color::White());
}

} // namespace

AdOverlay& AdOverlay::Instance() {
    static AdOverlay overlay;
    return overlay;
}

// Returns false without a world or while another ad is up, and then none of the events is called.
// The view receives its ad before BuildFullScreen, which reads the format. Autoplay is copied, so
// a later SetAutoplay does not affect an ad already showing.
bool AdOverlay::ShowFullScreen(const FullScreenAd& ad, FullScreenEvents events) {
    if (!World::CurrentOrNull() || FullScreenShowing()) return false;
    // The fallback takes the first stock creative, so that list must not be empty.
    const AdCreative& creative = ad.creative ? *ad.creative : AdCreatives().front();
    GameObject& root = MakeCanvas(kFullScreenName, kFullScreenSortingOrder);
    auto& view = root.AddComponent<FullScreenAdView>();
    view.ad = ad;
    view.events = std::move(events);
    view.autoplay = autoplay_;
    BuildFullScreen(root, view, creative);
    FullScreenRoot().Reset(&root);
    if (auto* ui = World::Current().FindSystem<UiSystem>()) ui->CancelAllPointers(); // the ad takes the screen
    Log::Info("ads", std::string("showing a full-screen ad for \"") + creative.product + "\"");
    return true;
}

bool AdOverlay::FullScreenShowing() const { return static_cast<bool>(FullScreenRoot()); }
GameObject* AdOverlay::fullScreen() const { return FullScreenRoot().Get(); }

GameObject* AdOverlay::closeButton() const {
    FullScreenAdView* v = LiveView();
    GameObject* close = v ? v->close.Get() : nullptr;
    return close && close->activeSelf() ? close : nullptr;
}

// Counts to the close button for every format, rewarded included. 0 also means that no ad is up.
int AdOverlay::countdownSeconds() const {
    FullScreenAdView* v = LiveView();
    return v ? v->SecondsToClose() : 0;
}

void AdOverlay::ShowAdView(AdFormat format, const AdViewContent& content) {
    if (!World::CurrentOrNull() || format == AdFormat::Interstitial || format == AdFormat::Rewarded) return;
    if (!ViewsRoot()) ViewsRoot().Reset(&MakeCanvas(kViewsName, kViewsSortingOrder));
    // Removes the view of the same format first, so a second call replaces it instead of stacking
    // another on top.
    HideAdView(format);
    const bool banner = format == AdFormat::Banner;
    const float height = banner ? 150.0f : 750.0f;
    Box box = banner ? Box{{0, 0}, {1, 0}, {0, 0}, {0, height}, {0.5f, 0}}
                     : Box{{0.5f, 0}, {0.5f, 0}, {0, 0}, {900, height}, {0.5f, 0}};
    if (content.position == AdViewPosition::TopCenter) {
        // Anchor and pivot move together, so the view's top edge meets the canvas's top edge and
        // its height extends downwards, as it extends upwards from the default bottom position.
        box.anchorMin.y = box.anchorMax.y = box.pivot.y = 1;
    } else if (content.position == AdViewPosition::Centered) {
        box.anchorMin.y = box.anchorMax.y = box.pivot.y = 0.5f;
    }
    GameObject& slot = Node(banner ? "Banner" : "MRec", *ViewsRoot().Get(), box);
    BuildView(slot, format, content);
    ViewSlot(format).Reset(&slot);
}

void AdOverlay::HideAdView(AdFormat format) {
    if (GameObject* slot = ViewSlot(format).Get()) Destroy(*slot);
    // Empties the slot at once, so AdViewShowing is false as soon as this returns. Hiding a view
    // that is not up does nothing.
    ViewSlot(format).Reset();
}

bool AdOverlay::AdViewShowing(AdFormat format) const { return static_cast<bool>(ViewSlot(format)); }
GameObject* AdOverlay::adView(AdFormat format) const { return ViewSlot(format).Get(); }

} // namespace engine
