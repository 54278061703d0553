// Physics contacts: enter/stay/exit sequences, who hears them, normals on slopes and seams, triggers, layers.
#include <functional>
#include <set>

#include "PhysicsScene.h"
#include "platform/core/Time.h"

using namespace physics_test;

namespace {

// Call this before looking up any of these names with Layers::NameToLayer. The tests take their
// layer numbers from that lookup instead of writing them down.
void SetGameLayers() {
    Layers::SetNames({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Ground", "Ramp", "Wall",
                      "Obstacle", "Alive Npc", "Npc", "Player"});
}

// ---- sequences -----------------------------------------------------------------------------

struct SequenceCase {
    const char* name;
    std::function<void(Rigidbody& ball, Collider& ground)> setup;  // before the drop
    std::function<void(Rigidbody& ball, Collider& ground)> action; // after one second
    const char* ballLog;                                           // nullptr: not checked (the ball is gone)
    // nullptr when the action destroys the ground; the log is then read before that and not
    // compared.
    const char* groundLog;
};

struct SequenceResult {
    std::string ball, ground;
};

// Runs its action from inside a frame (the update pass), as game code would.
class Director final : public Behaviour {
    SPOKES_COMPONENT(Director)
public:
    std::function<void()> action;
    int frames = 0;
    void Update() override {
        // The equality makes the action run once. Later updates go on counting past 50 and do
        // nothing.
        if (++frames == 50 && action) action();
    }
};

// Drops a ball with a log onto a box with a log, lets the case change the scene half-way through,
// and returns what both sides heard. Either object may be destroyed on the way, and its log with
// it, so the function takes copies beforehand and reads a log at the end just where the case
// expects text from it.
SequenceResult RunSequence(const SequenceCase& c) {
    World world;
    auto& groundObject = GameObject::Create("Ground");
    auto& ground = groundObject.AddComponent<BoxCollider>();
    ground.size = {4, 1, 4};
    auto& groundLog = groundObject.AddComponent<ContactLog>();
    auto& ballObject = GameObject::Create("Ball");
    ballObject.transform().SetPosition({0, 1.6f, 0});
    ballObject.AddComponent<SphereCollider>();
    auto& ballLog = ballObject.AddComponent<ContactLog>();
    auto& ball = ballObject.AddComponent<Rigidbody>();
    // Runs after all components are on and before the first frame, so the simulation starts with
    // the case's settings.
    if (c.setup) c.setup(ball, ground);
    std::string ballBefore;
    // The director sits on its own object, so an action that deactivates or destroys the ball or
    // the ground does not touch the behaviour running it.
    auto& director = GameObject::Create("Director").AddComponent<Director>();
    // Captures locals by reference, which holds because the frames that call it all run inside
    // this function.
    director.action = [&] {
        // Has to come before the action, which may destroy the ball and its log.
        ballBefore = ballLog.Joined();
        c.action(ball, ground);
    };
    SequenceResult r;
    for (int i = 0; i < 100; ++i) {
        world.Frame(0.02);
        // Frame 48 is the last one before the action, which the director runs in its 50th update.
        // After that the reference to the ground's log may no longer be valid.
        if (i == 48) r.ground = groundLog.Joined(); // in case the ground goes
    }
    // An expected text means that the ground survived, so the full log replaces the early copy.
    if (c.groundLog) r.ground = groundLog.Joined();
    r.ball = c.ballLog ? ballLog.Joined() : ballBefore;
    return r;
}

// Without gravity or speed the ball stays at height 10. If it could fall back, a second Enter
// would spoil the expected sequence.
void LiftAway(Rigidbody& ball) {
    ball.useGravity = false;
    ball.SetVelocity(Vector3(0));
    ball.SetPosition({0, 10, 0});
}

TEST(ContactSequences, EnterStayExitOncePerContact) {
    // The expected texts hold the whole sequence, so an extra, missing or misplaced notice fails
    // the case. Disabling a collider, or removing the body, lets both sides hear the Exit.
    // Deactivating the ball's object lets the ground hear it, while the ball's own log stops at
    // Stay.
    const SequenceCase cases[] = {
        {"solid, lifted away", nullptr, [](Rigidbody& b, Collider&) { LiftAway(b); },
         "Enter:Ground Stay:Ground* Exit:Ground", "Enter:Ball Stay:Ball* Exit:Ball"},
        {"trigger, fallen through", [](Rigidbody&, Collider& g) { g.isTrigger = true; }, [](Rigidbody&, Collider&) {},
         "TriggerEnter:Ground TriggerStay:Ground* TriggerExit:Ground",
         "TriggerEnter:Ball TriggerStay:Ball* TriggerExit:Ball"},
        {"dynamic on a kinematic platform",
         [](Rigidbody&, Collider& g) { g.gameObject().AddComponent<Rigidbody>().isKinematic = true; },
         [](Rigidbody& b, Collider&) { LiftAway(b); }, "Enter:Ground Stay:Ground* Exit:Ground",
         "Enter:Ball Stay:Ball* Exit:Ball"},
        {"kinematic against static: nothing",
         [](Rigidbody& b, Collider&) {
             // The ball is put into contact range of the ground at the start and stays there, yet
             // neither side may hear anything: a kinematic body and a static collider make no
             // contact.
             b.isKinematic = true;
             b.transform().SetPosition({0, 0.8f, 0});
         },
         [](Rigidbody&, Collider&) {}, "", ""},
        {"kinematic through a trigger",
         [](Rigidbody& b, Collider& g) {
             // Being kinematic, the ball hangs above the trigger until the action moves it.
             b.isKinematic = true;
             g.isTrigger = true;
         },
         [](Rigidbody& b, Collider&) {
             // The ball ends inside the trigger and remains there for the rest of the run, which
             // is why no TriggerExit is expected.
             b.MovePosition({0, 0.5f, 0});
         },
         "TriggerEnter:Ground TriggerStay:Ground*", "TriggerEnter:Ball TriggerStay:Ball*"},
        {"collider disabled mid-contact", nullptr,
         [](Rigidbody& b, Collider&) { b.GetComponent<SphereCollider>()->SetEnabled(false); },
         "Enter:Ground Stay:Ground* Exit:Ground", "Enter:Ball Stay:Ball* Exit:Ball"},
        {"object deactivated mid-contact", nullptr, [](Rigidbody& b, Collider&) { b.gameObject().SetActive(false); },
         "Enter:Ground Stay:Ground*", "Enter:Ball Stay:Ball* Exit:Ball"},
        {"object destroyed mid-contact", nullptr, [](Rigidbody& b, Collider&) { Destroy(b.gameObject()); }, nullptr,
         "Enter:Ball Stay:Ball* Exit:Ball"},
        {"ground destroyed at once", nullptr, [](Rigidbody&, Collider& g) { DestroyImmediate(g.gameObject()); },
         "Enter:Ground Stay:Ground* Exit:Ground", nullptr},
        {"rigid body removed, collider stays", nullptr, [](Rigidbody& b, Collider&) { Destroy(b); },
         "Enter:Ground Stay:Ground* Exit:Ground", "Enter:Ball Stay:Ball* Exit:Ball"},
    };
    for (const auto& c : cases) {
        // Each case plays in its own World, so no contact carries over to the next.
        SequenceResult r = RunSequence(c);
        if (c.ballLog) {
            EXPECT_EQ(r.ball, c.ballLog) << c.name;
        }
        if (c.groundLog) {
            EXPECT_EQ(r.ground, c.groundLog) << c.name;
        }
    }
}

class Contacts : public PhysicsScene {};

TEST_F(Contacts, ColliderObjectAndRigidBodyObjectBothHearInCreationOrder) {
    GameObject& ground = Box("Ground", {0, 0, 0}, {10, 1, 10}).gameObject();
    auto& groundLog = ground.AddComponent<ContactLog>();
    GameObject& bike = Object("Bike", {0, 2, 0});
    auto& bikeLog = bike.AddComponent<ContactLog>();
    GameObject& frame = Object("Frame", {0, 1.5f, 0});
    // The collider is on the child and the Rigidbody on the parent. Both objects have a log, and
    // both must hear the same contact.
    frame.transform().SetParent(&bike.transform());
    frame.AddComponent<BoxCollider>();
    auto& frameLog = frame.AddComponent<ContactLog>();
    Rigidbody& rb = bike.AddComponent<Rigidbody>();
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 3; ++i)
        balls.push_back(&Ball("Ball" + std::to_string(i), {3.0f + i, 1.5f, 0}));
    Seconds(1);
    EXPECT_EQ(bikeLog.Joined(), "Enter:Ground Stay:Ground*");
    EXPECT_EQ(frameLog.Joined(), "Enter:Ground Stay:Ground*");
    ASSERT_FALSE(bikeLog.collisions.empty());
    const Collision& seen = groundLog.collisions.front();
    EXPECT_EQ(seen.rigidbody, &rb);
    // The two fields name different objects here: transform belongs to the body's object, while
    // gameObject is the one that holds the collider.
    EXPECT_EQ(seen.transform, &bike.transform());
    EXPECT_EQ(seen.gameObject, &frame);
    // All four land in the same step; the ground hears them in the order they were made.
    std::vector<std::string> firstEnters;
    // Four entries are enough, one Enter for each of the bodies landing in that step, before any
    // Stay is logged.
    for (auto& c : groundLog.collisions)
        if (firstEnters.size() < 4) firstEnters.push_back(c.gameObject->name());
    EXPECT_EQ(firstEnters, (std::vector<std::string>{"Frame", "Ball0", "Ball1", "Ball2"}));
}

TEST_F(Contacts, ImpactReportsRelativeVelocityAndImpulseFromEachSide) {
    GameObject& ground = Box("Ground", {0, 0, 0}, {10, 1, 10}).gameObject();
    auto& groundLog = ground.AddComponent<ContactLog>();
    // The centre falls from 5.5 to its resting height of 1.0, so 4.5 units. That makes an impact
    // speed of about 9.4 after some 0.96 s, well inside the 1.5 s run.
    Rigidbody& ball = Ball("Ball", {0, 5.5f, 0});
    auto& ballLog = ball.gameObject().AddComponent<ContactLog>();
    Seconds(1.5f);
    ASSERT_FALSE(ballLog.collisions.empty());
    const Collision& hit = ballLog.collisions.front();
    float speed = std::sqrt(2 * 9.81f * 4.5f);
    // One step of gravity adds about 0.2 to the speed, so the tolerance covers about two steps of
    // uncertainty over when the contact is found.
    EXPECT_NEAR(hit.relativeVelocity.y, speed, 0.4f); // the ground comes up at the ball
    EXPECT_GT(hit.impulse.y, 0.5f * speed);
    ASSERT_GT(hit.contactCount(), 0);
    // The normal points towards the side that receives the notice: up for the ball and down for
    // the ground.
    EXPECT_LT(AngleBetween(hit.GetContact(0).normal, {0, 1, 0}), 0.5f);
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.5f, 0.1f); // half of up to one step's sinking in
    EXPECT_EQ(hit.GetContact(0).thisCollider, ball.GetComponent<SphereCollider>());
    // The ground gets the same hit seen from its side, so relative velocity, impulse and normal
    // all have the opposite sign.
    const Collision& felt = groundLog.collisions.front();
    EXPECT_NEAR(felt.relativeVelocity.y, -speed, 0.4f);
    EXPECT_LT(felt.impulse.y, 0);
    EXPECT_LT(AngleBetween(felt.GetContact(0).normal, {0, -1, 0}), 0.5f);
    EXPECT_EQ(felt.rigidbody, &ball);
}

TEST_F(Contacts, NormalsOfBodiesRestingOnATwentyDegreeSlope) {
    GameObject& slope = Box("Slope", {0, 0, 0}, {30, 1, 30}).gameObject();
    slope.transform().SetRotation(math::Euler(20, 0, 0));
    const Vector3 up = slope.transform().up();
    std::vector<ContactLog*> logs;
    // Start points are given in the slope's own space. A centre at 1.2 is 0.7 above the top face
    // at 0.5, so each body has a short drop.
    GameObject& box = Object("Box", slope.transform().TransformPoint({-4, 1.2f, 0}));
    box.transform().SetRotation(slope.transform().rotation());
    // A box holds on a 20 degree slope once the effective friction is above tan 20° = 0.36.
    box.AddComponent<BoxCollider>().friction = 1;
    box.AddComponent<Rigidbody>();
    logs.push_back(&box.AddComponent<ContactLog>());
    GameObject& ball = Ball("Ball", slope.transform().TransformPoint({0, 1.2f, 0})).gameObject();
    logs.push_back(&ball.AddComponent<ContactLog>());
    GameObject& capsule = Object("Capsule", slope.transform().TransformPoint({4, 1.2f, 0}));
    capsule.transform().SetRotation(slope.transform().rotation() * math::Euler(0, 0, 90));
    capsule.AddComponent<CapsuleCollider>().height = 1.5f;
    capsule.AddComponent<Rigidbody>();
    logs.push_back(&capsule.AddComponent<ContactLog>());
    // The first 1.5 s are for landing. Those notices are then cleared, so the half second that
    // follows is judged on steady contact without the impacts.
    Seconds(1.5f);
    for (auto* log : logs)
        log->collisions.clear();
    Seconds(0.5f);
    for (auto* log : logs) {
        // Without this check an empty log would pass, because worst would stay 0.
        ASSERT_FALSE(log->collisions.empty()) << log->gameObject().name();
        float worst = 0;
        for (const Collision& c : log->collisions)
            for (const ContactPoint& p : c.contacts)
                worst = std::max(worst, AngleBetween(p.normal, up));
        EXPECT_LT(worst, 0.5f) << log->gameObject().name();
    }
}

TEST_F(Contacts, TriggerTurnedSolidStopsAFallingBody) {
    BoxCollider& plate = Box("Plate", {0, 0, 0}, {4, 0.2f, 4});
    plate.isTrigger = true;
    auto& plateLog = plate.gameObject().AddComponent<ContactLog>();
    Rigidbody& first = Ball("First", {0, 2, 0});
    Seconds(1.5f);
    // The first ball has fallen through and is far below by now, so it is not in the way of the
    // second.
    EXPECT_LT(first.position().y, -2);
    EXPECT_EQ(plateLog.Joined(), "TriggerEnter:First TriggerStay:First* TriggerExit:First");

    plate.isTrigger = false;
    Rigidbody& second = Ball("Second", {0, 2, 0});
    Seconds(1.5f);
    // The plate's top is at 0.1, and the ball's radius of 0.5 puts the resting centre at 0.6.
    EXPECT_NEAR(second.position().y, 0.6f, 0.02f);
    // The last entry is a folded Stay, so the second ball is still in contact and no Exit
    // followed.
    EXPECT_EQ(plateLog.log.back(), "Stay:Second*");
}

TEST_F(Contacts, TriggerAndSolidSwitchWhileTouchingIsAnExitAndAnEnter) {
    BoxCollider& plate = Box("Plate", {0, 0, 0}, {4, 1, 4});
    auto& log = plate.gameObject().AddComponent<ContactLog>();
    Rigidbody& ball = Ball("Ball", {0, 1.0f, 0});
    ball.useGravity = false;
    ball.isKinematic = true;
    // The ball's lowest point is at 0.2 and the plate's top at 0.5. The ball neither falls nor is
    // pushed out while it is kinematic, so the overlap lasts until the switch.
    ball.transform().SetPosition({0, 0.7f, 0}); // overlapping the plate
    plate.isTrigger = true;
    Step(3);
    plate.isTrigger = false;
    // The ball must become dynamic along with the switch, because a kinematic body against a
    // static solid gives no notices.
    ball.isKinematic = false;
    Step(3);
    EXPECT_EQ(log.Joined(), "TriggerEnter:Ball TriggerStay:Ball* TriggerExit:Ball Enter:Ball Stay:Ball*");
}

TEST_F(Contacts, CollisionMatrixLetsIgnoredLayersPass) {
    SetGameLayers();
    const int player = Layers::NameToLayer("Player"), wall = Layers::NameToLayer("Wall"),
              groundLayer = Layers::NameToLayer("Ground");
    Physics::IgnoreLayerCollision(player, wall);
    // The pair was set as player and wall and is read the other way round: the order of the two
    // layers must not matter.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(wall, player));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(player, groundLayer));
    auto& wallLog = Box("Wall", {0, 0, 0}, {2, 1, 2}, wall).gameObject().AddComponent<ContactLog>();
    Box("Ground", {5, 0, 0}, {2, 1, 2}, groundLayer);
    Rigidbody& ghost = Ball("Ghost", {0, 2, 0}, 0.5f, player);
    // Both balls are on the player layer, so the different outcome comes from the layer underneath
    // them.
    Rigidbody& rider = Ball("Rider", {5, 2, 0}, 0.5f, player);
    auto& riderLog = rider.gameObject().AddComponent<ContactLog>();
    Seconds(1.5f);
    EXPECT_LT(ghost.position().y, -2);
    EXPECT_TRUE(wallLog.log.empty());
    EXPECT_NEAR(rider.position().y, 1.0f, 0.02f);

    // Changing the matrix while touching drops the contact with an exit.
    Physics::IgnoreLayerCollision(player, groundLayer);
    Seconds(1);
    // The rider was resting at 1.0 and in one second has fallen well below the pad.
    EXPECT_LT(rider.position().y, -1);
    EXPECT_EQ(riderLog.Joined(), "Enter:Ground Stay:Ground* Exit:Ground");
    // Passing false as the third argument turns collisions between the pair back on.
    Physics::IgnoreLayerCollision(player, groundLayer, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(player, groundLayer));
}

TEST_F(Contacts, LayerChangedAtRunTimeIsFollowed) {
    SetGameLayers();
    const int npc = Layers::NameToLayer("Npc"), alive = Layers::NameToLayer("Alive Npc");
    Physics::IgnoreLayerCollision(alive, npc);
    Box("Ground", {0, 0, 0}, {4, 1, 4}, npc);
    Rigidbody& ball = Ball("Rider", {0, 2, 0});
    // The step puts the ball into the simulation with its first layer, so the change that follows
    // has to reach a body that already exists.
    Step();
    ball.gameObject().SetLayer(alive); // as a rider puts itself on its layer after creation
    Seconds(1);
    // With the old layer still in force the ball would rest at 1.0 on the ground.
    EXPECT_LT(ball.position().y, 0);
}

// Wakes as a computer rider does: onto its layer, the same matrix pairs as every other rider,
// then a look at the ground (which puts the bodies made so far into the backend).
class WakingRider final : public Behaviour {
    SPOKES_COMPONENT(WakingRider)
public:
    void Awake() override {
        const int alive = Layers::NameToLayer("Alive Npc"), player = Layers::NameToLayer("Player"),
                  npc = Layers::NameToLayer("Npc");
        gameObject().SetLayer(alive);
        // The list includes the rider's own layer, so riders pass through one another. From the
        // second rider on, these calls repeat settings that are already in place.
        for (int other : {alive, player, npc})
            Physics::IgnoreLayerCollision(alive, other);
        Physics::IgnoreLayerCollision(npc, player);
        Physics::Raycast(transform().position(), {0, -1, 0}, 10.0f);
    }
};

TEST_F(Contacts, RidersSettingTheSameMatrixDoNotRefreshEveryBody) {
    SetGameLayers();
    Box("Ground", {0, 0, 0}, {20, 1, 20}, Layers::NameToLayer("Ground"));
    Ball("Player", {3, 1, 0}, 0.5f, Layers::NameToLayer("Player"));
    Step();
    constexpr int kRiders = 30;
    // Read after the first step, so that the ground and the player do not count towards the total.
    const long long before = physics().filterRefreshCount();
    std::vector<Rigidbody*> riders;
    for (int i = 0; i < kRiders; ++i) {
        // All on one spot: they only stand side by side if the matrix keeps them apart.
        Rigidbody& rb = Ball("Rider" + std::to_string(i), {0, 1.5f, 0});
        rb.gameObject().AddComponent<WakingRider>();
        riders.push_back(&rb);
        // Stepping after each rider makes the matrix calls of the next one meet a growing number
        // of live bodies. If each rider refreshed all riders so far, the total would be 1 + 2 +
        // ... + 30 = 465, far over the limit of 30.
        Step();
    }
    // At most one refresh for each body added, however many riders came before it.
    EXPECT_LE(physics().filterRefreshCount() - before, kRiders);
    Seconds(1);
    for (Rigidbody* rb : riders)
        EXPECT_NEAR(rb->position().y, 1.0f, 0.02f) << rb->gameObject().name();
}

TEST_F(Contacts, MatrixChangeRefreshesOnlyTheBodiesOfItsLayers) {
    SetGameLayers();
    const int wall = Layers::NameToLayer("Wall"), player = Layers::NameToLayer("Player");
    // Ten bystanders on the default layer, which the pair changed below does not involve.
    // Refreshing them too would show up in the count.
    for (int i = 0; i < 10; ++i)
        Ball("Ball" + std::to_string(i), {2.0f * static_cast<float>(i), 5, 0});
    Ball("Rider", {0, 5, 5}, 0.5f, player);
    Step();
    struct Change {
        bool ignore;
        long long refreshes;
    };
    // Only the rider is on either layer; the same call again changes nothing.
    for (const Change& c : {Change{true, 1}, Change{true, 0}, Change{false, 1}, Change{false, 0}}) {
        // No step runs between the two readings, so the refresh has to be counted within the call
        // itself.
        const long long before = physics().filterRefreshCount();
        Physics::IgnoreLayerCollision(wall, player, c.ignore);
        EXPECT_EQ(physics().filterRefreshCount() - before, c.refreshes) << (c.ignore ? "ignore" : "collide");
    }
}

// ---- track seams ---------------------------------------------------------------------------

// Presses its body onto the slope and moves it down the track every step, as the bicycle does.
class SlopeRider final : public Behaviour {
    SPOKES_COMPONENT(SlopeRider)
public:
    Vector3 normal{0, 1, 0}, along{0, 0, 1};
    float speed = 10;
    void FixedUpdate() override {
        Rigidbody* rb = GetComponent<Rigidbody>();
        // The test turns gravity off, so this is the one pull on the body. It acts straight into
        // the surface and has no downhill part that would add speed.
        rb->AddForce(-normal * 9.81f, ForceMode::Acceleration);
        // At speed 10 a 0.02 s step moves the body 0.2, about five steps for each piece of track.
        // Starting from the current position keeps any height correction the contacts have made.
        rb->MovePosition(rb->position() + along * (speed * Time::deltaTime()));
    }
};

struct SeamCase {
    const char* name;
    // Adds the case's collider to the body object before the Rigidbody is attached.
    std::function<void(GameObject&)> shape;
    float height; // centre above the surface
};

TEST_F(Contacts, BodyMovedAcrossFiftyTrackPiecesMeetsNoSeam) {
    const float slope = 8 * math::kDeg2Rad;
    // The track's drop for each unit of z, about 0.14. It makes (0, 1, dy) and (0, -dy, 1)
    // perpendicular, so the two vectors below are the surface normal and the downhill direction.
    const float dy = std::tan(slope);
    const Vector3 normal = glm::normalize(Vector3(0, 1, dy));
    const Vector3 along = glm::normalize(Vector3(0, -dy, 1));
    std::vector<MeshCollider*> pieces;
    for (int k = 0; k < 50; ++k) {
        // Piece k starts at z = k and height -dy × k, exactly where the far edge of the piece
        // before it ends. The pieces form one plane without gap or step.
        GameObject& piece = Object("Piece" + std::to_string(k), {0, -dy * k, static_cast<float>(k)});
        auto& mesh = piece.AddComponent<MeshCollider>();
        // Both lists split the quad along the same diagonal but wind the triangles in opposite
        // directions. Contacts must come out the same whichever way a piece is wound.
        std::vector<int> tris = k % 2 ? std::vector<int>{0, 1, 2, 2, 1, 3} : std::vector<int>{0, 2, 1, 2, 3, 1};
        mesh.SetMesh({{-3, 0, 0}, {3, 0, 0}, {-3, -dy, 1}, {3, -dy, 1}}, tris);
        pieces.push_back(&mesh);
    }
    const SeamCase cases[] = {
        {"ball", [](GameObject& g) { g.AddComponent<SphereCollider>().radius = 0.3f; }, 0.3f},
        {"box",
         [](GameObject& g) {
             // The centre height of 0.3 is half of the 0.6 side, the one that stands along the
             // normal.
             g.AddComponent<BoxCollider>().size = {0.4f, 0.6f, 1.4f};
         },
         0.3f},
        {"capsule",
         [](GameObject& g) {
             auto& c = g.AddComponent<CapsuleCollider>();
             c.radius = 0.25f;
             c.height = 1.4f;
             // Lays the capsule lengthwise along the track, which is why its centre height is the
             // radius, 0.25.
             c.direction = 2;
         },
         0.25f},
    };
    float lane = -2;
    for (const auto& c : cases) {
        // Starts half-way along the first piece, with a gap of 0.01 so that the body does not
        // begin inside the surface. The lanes -2, 0 and 2 all lie within the track's width from -3
        // to 3.
        Vector3 start = Vector3(lane, -dy * 0.5f, 0.5f) + normal * (c.height + 0.01f);
        lane += 2;
        GameObject& body = Object(c.name, start);
        body.transform().SetRotation(math::LookRotation(along, normal));
        c.shape(body);
        Rigidbody& rb = body.AddComponent<Rigidbody>();
        rb.useGravity = false;
        // Keeps the body from rolling or tipping, so its centre stays at the case's height and the
        // direction set above holds for the whole ride.
        rb.constraints = RigidbodyConstraints::FreezeRotation;
        auto& rider = body.AddComponent<SlopeRider>();
        rider.normal = normal;
        rider.along = along;
        auto& log = body.AddComponent<ContactLog>();
        // 240 steps of 0.2 cover 48 units along the slope, about 47.5 of them in z. From z 0.5
        // that ends near 48, still on the last piece, which reaches to 50.
        Seconds(4.8f);
        float worst = 0;
        std::set<Collider*> touched;
        for (const Collision& col : log.collisions) {
            touched.insert(col.collider);
            for (const ContactPoint& p : col.contacts)
                worst = std::max(worst, AngleBetween(p.normal, normal));
        }
        EXPECT_LT(worst, 2.0f) << c.name;
        // Guards the angle check: a body that hovered or bounced along would report few normals
        // and pass it too easily. At least 45 different pieces must have been felt.
        EXPECT_GE(touched.size(), 45u) << c.name;
        // Still riding on the surface, not bounced off it.
        float height = glm::dot(rb.position() - Vector3(0, 0, 0), normal);
        // The track's plane passes through the origin, so the dot product with the normal is the
        // centre's distance from the surface.
        EXPECT_NEAR(height, c.height, 0.05f) << c.name;
        EXPECT_GT(rb.position().z, 45) << c.name;
        DestroyImmediate(body);
    }
}

} // namespace
