// Progress and counters: the bar from the start to the finish volume, and the knock-down labels.
#include "RaceScene.h"

#include <cmath>

#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/RectTransform.h"
#include "race/ProgressBar.h"
#include "race/TrackPoint.h"
#include "race/WaypointsManager.h"
#include "rider/FinishLine.h"

using namespace engine;

class Progress : public RaceScene {
protected:
    void SetUp() override {
        RaceScene::SetUp();
        Waypoints(11, 10); // 0 .. 100 along z
        GameObject& finish = GameObject::Create("FinishLine");
        finish.transform().SetPosition({0, 1, 100});
        auto& volume = finish.AddComponent<BoxCollider>();
        volume.size = {20, 4, 2};
        volume.isTrigger = true;
        finish.AddComponent<FinishLine>().coll.Reset(&volume);
        RectTransform& barRect = Rect("Bar", {460, 30});
        RectTransform& handle = Rect("Handle", {50, 50});
        handle.transform().SetParent(&barRect.transform(), false);
        handle.SetAnchoredPosition({-190, 0}); // where the level file puts it
        fill = &Rect("Fill", {0, 20});
        fill->transform().SetParent(&barRect.transform(), false);
        bar = &barRect.gameObject().AddComponent<ProgressBar>();
        bar->progressBar.Reset(&barRect);
        bar->handle.Reset(&handle);
        bar->fillImg.Reset(fill);
        bar->handleSpeed = 1000; // the marker sits on its target at once
        player = &Racer("Me", {0, 0, 0}, true);
        Frames(1);
        if (startsRide) EventManager::DoFireStartLevel();
    }
    // Rides there in small steps (a racer moves on one segment per frame at most), then settles.
    void RideTo(float z) {
        float at = player->transform().position().z;
        while (std::abs(z - at) > 0.5f) {
            at += z > at ? 0.5f : -0.5f;
            player->transform().SetPosition({0, 0, at});
            Frames(1);
        }
        player->transform().SetPosition({0, 0, z});
        Frames(2);
    }
    float HandleX() const { return bar->handle->transform().localPosition().x; }

    bool startsRide = true;
    ProgressBar* bar = nullptr;
    RectTransform* fill = nullptr;
    TrackPoint* player = nullptr;
};

TEST_F(Progress, NothingForTheFirstFiveUnitsThenFullAtTheFinishVolume) {
    for (float z : {0.0f, 2.0f, 4.9f}) {
        RideTo(z);
        EXPECT_FLOAT_EQ(bar->progress, 0) << z;
        EXPECT_FLOAT_EQ(fill->sizeDelta.x, 0);
        EXPECT_NEAR(HandleX(), -190, 1e-3f);
    }
    RideTo(52);
    EXPECT_NEAR(bar->progress, 0.5f, 0.01f); // 47 of the 94 counted units
    EXPECT_NEAR(fill->sizeDelta.x, 447 * bar->progress, 0.01f);
    EXPECT_NEAR(HandleX(), 0, 2);
    RideTo(99.5f); // inside the finish volume
    EXPECT_FLOAT_EQ(bar->progress, 1);
    EXPECT_FLOAT_EQ(fill->sizeDelta.x, 447);
    EXPECT_NEAR(HandleX(), 190, 1e-3f);
}

TEST_F(Progress, FinishStopsMeasuringAndRunsTheBarOut) {
    RideTo(30);
    const float atFinish = bar->progress;
    EventManager::ReachFinishLine();
    bar->handleSpeed = 1;
    RideTo(10); // whatever the player does now
    EXPECT_FLOAT_EQ(bar->progress, atFinish);
    const float x = HandleX();
    Frames(120);
    EXPECT_GT(HandleX(), x);
    EXPECT_GT(fill->sizeDelta.x, 447 * atFinish);
    // A new start resets the bar.
    EventManager::DoFireStartLevel();
    EXPECT_FLOAT_EQ(fill->sizeDelta.x, 0);
    EXPECT_FLOAT_EQ(HandleX(), -190);
}

// The level stands loaded, the racers already report where they are, nobody has touched the screen.
class ProgressBeforeTouch : public Progress {
protected:
    ProgressBeforeTouch() { startsRide = false; }
};

TEST_F(ProgressBeforeTouch, MarkerWaitsAtTheStartUntilTheRideBegins) {
    for (float z : {0.0f, 20.0f, 0.0f}) { // the bicycle settling, or a racer stand-in moved by hand
        RideTo(z);
        Frames(60);
        EXPECT_FLOAT_EQ(bar->progress, 0) << z;
        EXPECT_FLOAT_EQ(fill->sizeDelta.x, 0) << z;
        EXPECT_FLOAT_EQ(HandleX(), -190) << z;
    }
    EventManager::DoFireStartLevel();
    RideTo(52);
    EXPECT_NEAR(bar->progress, 0.5f, 0.01f);
}
