// The full-screen ad overlay: it takes every pointer, covers the app (pause and resume notices, sound
// held), shows its close button only after the wait, and knows whether a rewarded ad was watched.
#include "UiTestKit.h"

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"
#include "platform/services/AdCreatives.h"
#include "platform/ui/AdOverlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiAutomation.h"

using namespace engine;
using namespace engine::test;

namespace {

// A control that counts the finger going down and coming up on it.
class Held : public Behaviour, public PointerDownHandler, public PointerUpHandler {
    SPOKES_COMPONENT(Held)
public:
    int downs = 0, ups = 0;
    void OnPointerDown(PointerEventData&) override { ++downs; }
    void OnPointerUp(PointerEventData&) override { ++ups; }
};

class AdOverlayTest : public UiTest {
protected:
    // The listener captures the fixture, so its id is kept for TearDown to remove it.
    void SetUp() override {
        UiTest::SetUp();
        pauseId = Application::OnPause([this](bool p) { pauses.push_back(p); });
    }
    // The listener goes first, so neither the end of the world nor the last notice can add to
    // pauses. The closing NotifyPause(false) is there because some tests end with the ad still up.
    void TearDown() override {
        Application::RemoveListener(pauseId);
        UiTest::TearDown();
        Application::NotifyPause(false);
    }
    void Run(double s) {
        // Rounds to whole frames of 1/60 s instead of cutting off, so a product a hair under a
        // whole number loses no frame: 2.9 s is 174 frames.
        for (int i = 0, n = static_cast<int>(std::lround(s * 60)); i < n; ++i)
            Frame();
    }
    // The close wait and the length are separate, so a rewarded ad can be closable at 3 s and
    // still have 5 s left to watch.
    FullScreenAd Ad(AdFormat format, double length, double closeAfter) {
        FullScreenAd ad;
        ad.format = format;
        ad.adUnitId = "a3f09c61e7d24b58";
        ad.creative = &AdCreatives()[1];
        ad.lengthSeconds = length;
        ad.closeAfterSeconds = closeAfter;
        return ad;
    }
    // Shows an ad and records how it ends.
    void Show(const FullScreenAd& ad) {
        AdPresenter::FullScreenEvents events;
        events.watchedToEnd = [this] { watchedNotices++; };
        // Each close adds one entry, so comparing the whole vector also catches a second close
        // notice.
        events.closed = [this](bool watched) { closes.push_back(watched); };
        ASSERT_TRUE(AdOverlay::Instance().ShowFullScreen(ad, std::move(events)));
    }
    AdOverlay& overlay() { return AdOverlay::Instance(); }

    std::vector<bool> pauses, closes;
    int watchedNotices = 0;
    int pauseId = 0;
};

TEST_F(AdOverlayTest, TakesEveryTapWhileUpAndCoversTheAppUntilClosed) {
    // Anchors from corner to corner with zero size make the button fill the canvas, so any spot
    // the ad left open would let the press through.
    auto& game = MakeRect("PlayButton", *canvasObject, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    auto& face = game.AddComponent<Image>();
    auto& play = game.AddComponent<Button>();
    play.targetGraphic.Reset(&face);
    Frame();
    Show(Ad(AdFormat::Interstitial, 5, 5));
    Frame();
    EXPECT_EQ(pauses, std::vector<bool>{true}) << "paused on the ad's first frame";
    EXPECT_FALSE(UiAutomation::Press(game)) << "the ad lies on top";
    EXPECT_EQ(play.clickCount(), 0);
    EXPECT_EQ(overlay().closeButton(), nullptr);
    // One frame has already run since Show, so these 300 bring the ad to 301 frames, just past its
    // 5 s wait.
    Run(5);
    ASSERT_NE(overlay().closeButton(), nullptr);
    EXPECT_TRUE(UiAutomation::Press(*overlay().closeButton()));
    Frame();
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    // The wait equals the length here, so an ad closed after it also counts as watched.
    EXPECT_EQ(closes, std::vector<bool>{true});
    EXPECT_FALSE(overlay().FullScreenShowing());
    Frame();
    EXPECT_TRUE(UiAutomation::Press(game));
    EXPECT_EQ(play.clickCount(), 1);
}

TEST_F(AdOverlayTest, TheCloseButtonAppearsOnlyAfterTheCountdownAlsoAtTimeScale0) {
    Time::SetTimeScale(0); // the ad plays on real time
    Show(Ad(AdFormat::Interstitial, 3, 3));
    Frame();
    // After one frame 2.98 s are left and the countdown shows 3: it rounds up.
    EXPECT_EQ(overlay().countdownSeconds(), 3);
    Run(2.9);
    EXPECT_EQ(overlay().closeButton(), nullptr);
    // 175 frames have run, about 2.92 s. The 0.08 s still left shows as 1, and the button stays
    // away until the wait is really over.
    EXPECT_EQ(overlay().countdownSeconds(), 1);
    Run(0.2);
    EXPECT_NE(overlay().closeButton(), nullptr);
    // The time scale is global and would carry over into later tests.
    Time::SetTimeScale(1);
}

struct Watch {
    // Seconds after Show at which the close button is pressed.
    double closeAt;
    bool watched;
};

class RewardedWatch : public AdOverlayTest, public ::testing::WithParamInterface<Watch> {};

TEST_P(RewardedWatch, GrantsOnlyWhenWatchedToTheEnd) {
    // Closable from 3 s but over only at 8 s. The cases close soon after the button appears (3.5),
    // shortly before the end (7.5) and just after it (8.2, frame 492 of the 480 needed).
    Show(Ad(AdFormat::Rewarded, 8, 3));
    Run(GetParam().closeAt);
    ASSERT_NE(overlay().closeButton(), nullptr);
    UiAutomation::Press(*overlay().closeButton());
    Frame();
    EXPECT_EQ(closes, std::vector<bool>{GetParam().watched});
    // The notice comes once for a full watch and not at all for an early close.
    EXPECT_EQ(watchedNotices, GetParam().watched ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Close, RewardedWatch,
                         ::testing::Values(Watch{3.5, false}, Watch{7.5, false}, Watch{8.2, true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // time is written in tenths: 3.5 gives At35TenthsOf80.
                             return "At" + std::to_string(static_cast<int>(info.param.closeAt * 10)) + "TenthsOf80";
                         });

TEST_F(AdOverlayTest, AFingerHeldWhenTheAdOpensIsLetGo) {
    auto& stick = MakeRect("Stick", *canvasObject, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    stick.AddComponent<Image>();
    auto& held = stick.AddComponent<Held>();
    Frame();
    // The middle of the 540 x 960 screen, inside the full-canvas stick.
    ui().PointerDown(1, {270, 480});
    ASSERT_EQ(held.downs, 1);
    Show(Ad(AdFormat::Interstitial, 5, 5));
    // No frame runs after Show, so the release has to be sent from within ShowFullScreen itself.
    EXPECT_EQ(held.ups, 1);
    ui().PointerUp(1, {270, 480}); // the finger lifts later: nothing more reaches the game
    EXPECT_EQ(held.ups, 1);
}

TEST_F(AdOverlayTest, TheGamesSoundIsHeldWhileTheAdIsUp) {
    AudioSystem::SetOutput(AudioOutput::Null);
    auto& audio = world->GetSystem<AudioSystem>();
    auto& speaker = GameObject::Create("Music");
    auto& source = speaker.AddComponent<AudioSource>();
    // 30 s of sound outlasts the roughly 7 s this test runs, so the voice cannot end by itself and
    // spoil the position checks.
    source.clip = AudioClip::Create("tone", 1, 8000, std::vector<float>(8000 * 30, 0.1f));
    source.Play();
    Run(1);
    // Reads the first voice anew on each call; -1 stands for no voice and fails the checks below.
    auto position = [&] { return audio.Voices().empty() ? -1.0 : audio.Voices().front().position; };
    const double before = position();
    EXPECT_GT(before, 0.9);
    Show(Ad(AdFormat::Interstitial, 5, 5));
    Run(3);
    // Two and a half frames of slack allow for sound played around the moment the ad opens.
    EXPECT_NEAR(position(), before, 2.5 / 60) << "no sound while the ad covers the game";
    // 5.2 s in all since Show, past the 5 s wait, so the close button exists for the press.
    Run(2.2);
    UiAutomation::Press(*overlay().closeButton());
    Run(1);
    EXPECT_GT(position(), before + 0.9);
    // The output choice is global too, so it is put back for later tests.
    AudioSystem::SetOutput(AudioOutput::Auto);
}

} // namespace
