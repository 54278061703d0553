// ViewRateUs: the rate-us panel: five stars and a close button.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Button;
class Image;
} // namespace engine

class ViewRateUs : public engine::Behaviour {
    SPOKES_COMPONENT(ViewRateUs)
public:
    static constexpr float kStarSeconds = 0.4f;  // each chosen star lights up over this
    static constexpr float kCloseSeconds = 1.0f; // real time from the tap to the panel closing

    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::GameObject> pnlRateUs;
    std::vector<engine::Ref<engine::Image>> rateUsStars; // in order, the first star first

    void Visit(engine::FieldVisitor& v) override;
    // Every star black again; the close button bound.
    void OnEnable() override;
    void OnDisable() override;

    // index 1 for the first star; four or more go on to the store's review.
    void GiveRating(int index);
    void CloseRateUsPanel();
};
