// Joystick: the direction rules, and the down / drag / up sequence a finger produces on the play area.
#include "UiTestKit.h"

#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"

using namespace engine;
using namespace engine::test;

// Tests the stick in two parts. The table calls the static Direction with an offset from the
// centre and needs no world. The JoystickArea tests then send pointer events through the UiSystem
// to a Joystick covering the canvas, whose listeners write to log and dirs, so both the order of
// events and the directions can be checked.
TEST(JoystickDirection, FollowsTheDeadZoneRadiusAndAxisRules) {
    using A = Joystick::AxisOptions;
    struct Case {
        const char* what;
        Vector2 offset;
        A axes;
        Vector2 want;
    };
    // The dead zone is a fraction of the radius: 0.2 of 100 means 20 units.
    const float r = 100, dead = 0.2f;
    const float inv = 1 / std::sqrt(2.0f);
    // An offset on the dead-zone edge still gives zero, and past it the value is offset / radius
    // without rescaling, so 21 units jump to 0.21. Beyond the radius only the direction stays:
    // (200, 200) becomes 0.707 on each axis. The horizontal option drops y before the length is
    // measured, so (5, 90) counts as 5 units and stays in the dead zone.
    const Case cases[] = {
        {"centre", {0, 0}, A::Both, {0, 0}},
        {"inside the dead zone", {10, 15}, A::Both, {0, 0}},
        {"on the dead-zone edge", {20, 0}, A::Both, {0, 0}},
        {"just outside the dead zone", {21, 0}, A::Both, {0.21f, 0}},
        {"inside the radius", {50, -30}, A::Both, {0.5f, -0.3f}},
        {"on the radius", {0, 100}, A::Both, {0, 1}},
        {"outside the radius, capped at length 1", {300, 0}, A::Both, {1, 0}},
        {"outside the radius on a diagonal", {200, 200}, A::Both, {inv, inv}},
        {"horizontal only drops the vertical axis", {50, 80}, A::Horizontal, {0.5f, 0}},
        {"horizontal only: vertical travel alone is inside the dead zone", {5, 90}, A::Horizontal, {0, 0}},
        {"horizontal only, outside the radius", {-250, 40}, A::Horizontal, {-1, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector2 d = Joystick::Direction(c.offset, r, dead, c.axes);
        EXPECT_NEAR(d.x, c.want.x, 1e-5f);
        EXPECT_NEAR(d.y, c.want.y, 1e-5f);
        EXPECT_LE(glm::length(d), 1.0f + 1e-5f);
    }
}

class JoystickArea : public UiTest {
protected:
    Joystick& Make(Joystick::Type type) {
        auto& area = MakeRect("Joystick", *canvasObject, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        area.AddComponent<Image>().color = Color::Clear(); // invisible, but it takes the finger
        auto& j = area.AddComponent<Joystick>();
        j.joystickType = type;
        // In canvas units; with the dead zone of 0.1 the first 15 units do nothing.
        j.radius = 150;
        j.deadZone = 0.1f;
        j.onPointerDown.AddListener([this] { log.push_back("down"); });
        j.onDrag.AddListener([this](Vector2 d) { log.push_back("drag"), dirs.push_back(d); });
        j.onPointerUp.AddListener([this] { log.push_back("up"); });
        // Lays the new area out at once, since the tests send pointers without running a frame.
        ui().Rebuild();
        return j;
    }
    std::vector<std::string> log;
    // One entry per "drag" in log, in the same order.
    std::vector<Vector2> dirs;
};

TEST_F(JoystickArea, FloatingStickRaisesDownThenDragOnEveryMoveThenUp) {
    auto& j = Make(Joystick::Type::Floating);
    // Screen pixels are half canvas units at 540 x 960.
    ui().PointerDown(0, {200, 300});
    // 37.5 pixels at scale 0.5 are 75 units, half of the radius of 150.
    ui().PointerMove(0, {200 + 37.5f, 300}); // 75 units right
    ui().PointerMove(0, {200 + 37.5f, 300 + 1});
    ui().PointerMove(0, {200 - 200, 300}); // far left
    EXPECT_TRUE(j.held());
    ui().PointerUp(0, {200 - 200, 300});
    // The press itself drags once, then one drag per move; the release adds none at the same point.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "drag", "drag", "drag", "drag", "up"}));
    ASSERT_EQ(dirs.size(), 4u);
    EXPECT_EQ(dirs[0], Vector2(0, 0)); // the finger is the centre
    EXPECT_NEAR(dirs[1].x, 0.5f, 1e-4f);
    // One pixel up is 2 units, far less than the dead zone. It still counts because the dead zone
    // applies to the length of the whole offset, which is 75 units to the side.
    EXPECT_NEAR(dirs[2].y, 2 / 150.0f, 1e-4f);
    // 400 units to the left, capped at the radius.
    EXPECT_NEAR(dirs[3].x, -1, 1e-4f);
    EXPECT_FALSE(j.held());
    EXPECT_EQ(j.direction(), Vector2(0, 0));
}

TEST_F(JoystickArea, FixedStickMeasuresFromItsCentreAndHidingItEndsThePress) {
    auto& j = Make(Joystick::Type::Fixed);
    j.axisOptions = Joystick::AxisOptions::Horizontal;
    ui().PointerDown(0, {270 + 30, 480 + 100}); // 60 units right of the centre, 200 up
    ASSERT_EQ(dirs.size(), 1u);
    // 60 / 150 = 0.4. If the 200 units of height counted, the offset would be about 209 long,
    // outside the radius, and x would come out near 0.29.
    EXPECT_NEAR(dirs[0].x, 0.4f, 1e-4f);
    EXPECT_EQ(dirs[0].y, 0);
    // No PointerUp is sent: deactivating the object must end the press by itself.
    j.gameObject().SetActive(false);
    EXPECT_EQ(log.back(), "up");
}
