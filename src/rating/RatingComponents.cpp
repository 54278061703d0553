// RatingComponents: the stars call GiveRating with their number; the close button is bound in code.
#include "rating/RatingComponents.h"

#include <charconv>

#include "platform/core/Log.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/ui/UiEvent.h"
#include "rating/AppRating.h"
#include "rating/RateUsController.h"
#include "rating/ViewRateUs.h"

// Registers the prompt's components, then binds action names to them so that interface events can
// call them with a text argument. The casts to ViewRateUs rely on each action being registered
// under that class's type name. InAppRate ignores the component it is given and goes through the
// static call, which looks up the instance itself.
void RegisterRatingComponents(engine::ComponentRegistry& registry) {
    registry.Register<RateUsController>();
    registry.Register<ViewRateUs>();
    registry.Register<AppRating>();

    engine::UiActions::Register(ViewRateUs::kTypeName, "GiveRating", [](engine::Component& c, const std::string& arg) {
        int index = 0;
        const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), index);
        // The whole text must be a number: "4" passes, while "4x" and " 4" are refused.
        if (error != std::errc() || end != arg.data() + arg.size()) {
            engine::Log::Warning("rating", "GiveRating needs a star number, got \"" + arg + "\"");
            return;
        }
        static_cast<ViewRateUs&>(c).GiveRating(index);
    });
    engine::UiActions::Register(
        ViewRateUs::kTypeName, "CloseRateUsPanel",
        [](engine::Component& c, const std::string&) { static_cast<ViewRateUs&>(c).CloseRateUsPanel(); });
    engine::UiActions::Register(AppRating::kTypeName, "InAppRate",
                                [](engine::Component&, const std::string&) { AppRating::InAppRate(); });
}
