// ReviewSheet: the store's in-app review sheet, drawn by the interface toolkit over everything on a
// canvas of its own: the app's tile and name, five stars, Submit and "Not now". It is the store's
// look, not the game's.
#pragma once
#include <functional>

#include "platform/services/StoreReview.h"

namespace engine {

class GameObject;

class ReviewSheet final : public ReviewSheetPresenter {
public:
    static ReviewSheet& Instance();

    static constexpr int kSortingOrder = 31000; // over the game and over a full-screen ad
    static constexpr const char* kName = "ReviewSheet";
    static constexpr float kThanksSeconds = 1.2f; // the thank-you line before the sheet goes (real time)

    // Takes every pointer while up (fingers already down are let go). closed(stars): 0 for "Not now".
    bool ShowReviewSheet(const Content& content, std::function<void(int stars)> closed) override;
    bool ReviewSheetShowing() const override;

    // What is on screen now (tests, the bot): null when absent.
    GameObject* sheet() const;
    // The stars chosen so far on the open sheet (0 when none or closed).
    int chosenStars() const;
};

} // namespace engine
