// ViewRateUs: the stars light up together; the panel closes a second later in real time.
#include "rating/ViewRateUs.h"

#include "platform/core/GameObject.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "rating/AppRating.h"
#include "rating/RatingEvents.h"

// Drives the rating panel. Enabling resets the stars and binds the close button; GiveRating then
// lights the chosen stars with tweens and schedules a delayed call that closes the panel and, for
// high ratings, starts the store review. OnDisable removes the listener, so enabling again does
// not leave two.
void ViewRateUs::Visit(engine::FieldVisitor& v) {
    v("btnClose", btnClose)("pnlRateUs", pnlRateUs)("rateUsStars", rateUsStars);
}

void ViewRateUs::OnEnable() {
    for (auto& star : rateUsStars)
        if (engine::Image* image = star.Get()) {
            engine::Tweens().KillTweensOf(static_cast<const void*>(image)); // a tap's tween still running
            image->color = engine::Color(0, 0, 0, 1);
        }
    if (engine::Button* close = btnClose.Get()) close->onClick.AddListener(this, [this] { CloseRateUsPanel(); });
}

void ViewRateUs::OnDisable() {
    if (engine::Button* close = btnClose.Get()) close->onClick.RemoveListenersOf(this);
}

void ViewRateUs::GiveRating(int index) {
    rating_events::Record("rateus_rated", {{"stars", index}});
    // Index 3 lights elements 0 to 2; an index beyond the list lights them all, and zero or less
    // lights none.
    for (int i = 0; i < index && static_cast<size_t>(i) < rateUsStars.size(); ++i) {
        engine::Image* image = rateUsStars[static_cast<size_t>(i)].Get();
        if (!image) continue;
        engine::Ref<engine::Image> star(image);
        // The callbacks hold a Ref and check it, since the image may be gone before the tween
        // ends. The target is the same pointer OnEnable gives to KillTweensOf, which is how a
        // running tween is found there.
        engine::Tweens()
            .ColorTo([star] { return star ? star->color : engine::Color::White(); },
                     [star](const engine::Color& c) {
                         if (star) star->color = c;
                     },
                     engine::Color(1, 1, 1, 1), kStarSeconds)
            .SetUpdate(engine::TimeMode::Real)
            .SetTarget(static_cast<const void*>(image));
    }
    // The delayed call captures copies instead of this, so it does not depend on the component
    // still existing.
    engine::Ref<engine::GameObject> panel = pnlRateUs;
    engine::Tweens().DelayedCall(kCloseSeconds, [index, panel] {
        if (index >= 4) AppRating::InAppRate();
        if (panel) panel->SetActive(false);
    });
}

void ViewRateUs::CloseRateUsPanel() {
    rating_events::Record("rateus_closed");
    if (engine::GameObject* panel = pnlRateUs.Get()) panel->SetActive(false);
}
