// Physics queries: ray and sphere casts with masks and triggers, overlaps, closest points, bounds, scene data.
#include "PhysicsScene.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"

using namespace physics_test;

namespace {

// Fires rays, spheres and closest-point requests at a small scene and checks which collider
// answers, where and how far away. SetUp names the layers, then places the ground (top at y 0.5),
// the wall (z 9.5 to 10.5), a box on Ignore Raycast (z 4.5 to 5.5) and a trigger gate (z 2.9 to
// 3.1); many expected distances below follow from these faces. Tests add their own objects and
// call Step or SyncTransforms where a change has to reach the physics side before a query. A
// second fixture, without these boxes, probes one mesh triangle, and the last tests feed in bad
// mesh data and scene JSON.
class Queries : public PhysicsScene {
protected:
    void SetUp() override {
        // Has to come before the boxes are made, because their layer arguments are looked up by
        // name in this list.
        Layers::SetNames({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Ground", "Ramp", "Wall",
                          "Obstacle", "Alive Npc", "Npc", "Player"});
        ground = &Box("Ground", {0, 0, 0}, {40, 1, 40}, Layer("Ground"));
        wall = &Box("Wall", {0, 2, 10}, {10, 4, 1}, Layer("Wall"));
        hidden = &Box("Hidden", {0, 2, 5}, {1, 1, 1}, Layer("Ignore Raycast"));
        gate = &Box("Gate", {0, 2, 3}, {4, 4, 0.2f}, Layer("Default"));
        // Along +z from the origin at y 2 the gate comes first, then the hidden box, then the
        // wall, so one ray can tell trigger handling and layer masks apart by what it reaches.
        gate->isTrigger = true;
    }
    static int Layer(const char* name) { return Layers::NameToLayer(name); }
    static int Mask(std::initializer_list<const char*> names) { return Layers::GetMask(names); }
    BoxCollider *ground = nullptr, *wall = nullptr, *hidden = nullptr, *gate = nullptr;
};

// One row of the raycast table. When expected is null the loop stops after checking the miss, so
// distance is not read for that row.
struct RayCase {
    const char* name;
    Vector3 origin, direction;
    float maxDistance;
    int mask; // 0: the default mask
    QueryTriggerInteraction triggers;
    const char* expected; // nullptr: no hit
    float distance;
};

// Runs the table against the SetUp scene. Distances are in world units whatever the length of the
// direction: the first row aims with (0, -2, 0) from y 5 and still expects 5 - 0.5 = 4.5. A ray
// that starts inside a collider passes out of it unseen, and a zero direction is a miss.
TEST_F(Queries, RaycastHitsTheFirstColliderTheMaskAllows) {
    const int all = Physics::kAllLayers;
    // Zero makes the loop below pass kDefaultRaycastLayers, as in the rows that write 0 directly.
    const int noTriggersMask = 0;
    const auto use = QueryTriggerInteraction::UseGlobal, ignore = QueryTriggerInteraction::Ignore;
    const RayCase cases[] = {
        {"down onto the ground", {0, 5, 0}, {0, -2, 0}, Physics::kInfinity, 0, use, "Ground", 4.5f},
        {"ground only, through the trigger",
         {0, 2, 0},
         {0, 0, 1},
         Physics::kInfinity,
         Mask({"Ground"}),
         use,
         nullptr,
         0},
        {"triggers are hit by default", {0, 2, 0}, {0, 0, 1}, Physics::kInfinity, 0, use, "Gate", 2.9f},
        {"triggers skipped when asked", {0, 2, 0}, {0, 0, 1}, Physics::kInfinity, 0, ignore, "Wall", 9.5f},
        {"default mask passes Ignore Raycast",
         {0, 2, 4},
         {0, 0, 1},
         Physics::kInfinity,
         noTriggersMask,
         use,
         "Wall",
         5.5f},
        {"all layers include it", {0, 2, 4}, {0, 0, 1}, Physics::kInfinity, all, use, "Hidden", 0.5f},
        {"wall excluded", {0, 2, 4}, {0, 0, 1}, Physics::kInfinity, Mask({"Ground", "Default"}), use, nullptr, 0},
        {"too short", {0, 5, 0}, {0, -1, 0}, 4.0f, 0, use, nullptr, 0},
        {"long enough", {0, 5, 0}, {0, -1, 0}, 4.6f, 0, use, "Ground", 4.5f},
        {"from far away, unlimited",
         {0, 2, -5000},
         {0, 0, 1},
         Physics::kInfinity,
         Mask({"Wall"}),
         use,
         "Wall",
         5009.5f},
        {"from inside the wall it is not seen", {0, 2, 10}, {0, -1, 0}, Physics::kInfinity, 0, use, "Ground", 1.5f},
        {"zero direction", {0, 5, 0}, {0, 0, 0}, Physics::kInfinity, 0, use, nullptr, 0},
    };
    for (const auto& c : cases) {
        RaycastHit hit;
        bool found = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance,
                                      c.mask ? c.mask : Physics::kDefaultRaycastLayers, c.triggers);
        // Fatal on a mismatch, because the lines below dereference hit.collider and c.expected.
        // The message names the collider that was hit when a miss was expected.
        ASSERT_EQ(found, c.expected != nullptr) << c.name << (found ? " hit " + hit.collider->gameObject().name() : "");
        // Leaving here also keeps the zero direction away from glm::normalize below, which would
        // divide by its zero length.
        if (!found) continue;
        EXPECT_EQ(hit.collider->gameObject().name(), c.expected) << c.name;
        // For the row that starts 5000 units back this gives 0.001 * (1 + 50.095), about 0.051;
        // for the short rows it stays close to 0.001.
        const float tolerance = 1e-3f * (1 + c.distance / 100); // a float's precision at that range
        EXPECT_NEAR(hit.distance, c.distance, tolerance) << c.name;
        // The hit point must lie on the ray at the expected distance, so the direction is
        // normalised here before it is scaled.
        EXPECT_NEAR(glm::distance(hit.point, c.origin + glm::normalize(c.direction) * c.distance), 0, tolerance)
            << c.name;
        EXPECT_EQ(hit.transform, &hit.collider->transform()) << c.name;
    }
}

// The probe of many short rays: static solids of the masked layers only, with or without the broadphase.
TEST_F(Queries, RaycastStaticSeesOnlyStaticSolidsOfTheMask) {
    // The ball has a Rigidbody and sits on the ground's layer straight in the path of the ray, so
    // the mask alone cannot keep it out of the result.
    Rigidbody& ball = Ball("Ball", {0, 3, 0});
    // Without gravity the ball stays above the ground, in the way of the later downward probes
    // too.
    ball.useGravity = false;
    ball.gameObject().SetLayer(Layer("Ground"));
    BoxCollider& pad = Box("Pad", {0, 1.5f, 0}, {2, 0.2f, 2}, Layer("Ground"));
    pad.isTrigger = true;
    // The new objects, the ball's layer and the pad's trigger flag are all set before this step,
    // and the probes come after it.
    Step();
    RaycastHit hit;
    // Past the ball (a body) and the pad (a trigger), both on the ground's layer, onto the ground.
    ASSERT_TRUE(Physics::RaycastStatic({0, 5, 0}, {0, -1, 0}, hit, 10, Mask({"Ground"})));
    // The ray starts at y 5 and ends on the ground's top at 0.5, hence 4.5. A hit on the ball or
    // the pad would be shorter.
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_LT(AngleBetween(hit.normal, {0, 1, 0}), 0.01f);
    // The wall only when its layer is asked for; short rays stop short.
    EXPECT_FALSE(Physics::RaycastStatic({0, 2, 0}, {0, 0, 1}, hit, 20, Mask({"Ground"})));
    // The gate stands in front of the wall at z 2.9, but it is a trigger on Default, outside this
    // mask. The wall's near face at 9.5 is well within the 20 units allowed.
    ASSERT_TRUE(Physics::RaycastStatic({0, 2, 0}, {0, 0, 1}, hit, 20, Mask({"Ground", "Wall"})));
    EXPECT_EQ(hit.collider, wall);
    // The ground is 4.5 away, half a unit past the limit of 4.
    EXPECT_FALSE(Physics::RaycastStatic({0, 5, 0}, {0, -1, 0}, hit, 4, Mask({"Ground"})));
    // A collider moved to another layer leaves the probe's list.
    ground->gameObject().SetLayer(Layer("Ramp"));
    // The layer change is probed after a step; nothing is asserted about the moment between the
    // two.
    Step();
    // Ball and pad are still on the Ground layer here, so this miss also shows that neither a body
    // nor a trigger counts for the static probe.
    EXPECT_FALSE(Physics::RaycastStatic({0, 5, 0}, {0, -1, 0}, hit, 10, Mask({"Ground"})));
    EXPECT_TRUE(Physics::RaycastStatic({0, 5, 0}, {0, -1, 0}, hit, 10, Mask({"Ramp"})));
}

TEST_F(Queries, RaycastNormalsBodiesAndGlobalTriggerSwitch) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 2, 8}, {0, 0, 1}, hit));
    // The wall is struck from its -z side, so the normal points back towards the origin of the
    // ray.
    EXPECT_LT(AngleBetween(hit.normal, {0, 0, -1}), 0.01f);
    Rigidbody& ball = Ball("Ball", {6, 3, 0});
    ball.useGravity = false;
    // No Step is needed before this ray: a collider that was just created can be hit at once,
    // unlike a move of an existing one, which the next test covers.
    ASSERT_TRUE(Physics::Raycast({6, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.rigidbody, &ball);
    // For a collider with a body, hit.transform is the transform of the body's object.
    EXPECT_EQ(hit.transform, &ball.transform());
    // The ball's top is at 3 + 0.5, so the ray travels 10 - 3.5 = 6.5.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);

    // Changes the global setting that UseGlobal refers to. The plain call now passes the gate and
    // reaches the wall, while an explicit Collide in the call overrides the switch and finds the
    // gate again.
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, wall);
    ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit, Physics::kInfinity, Physics::kDefaultRaycastLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, gate);
}

// Setting a transform does not move the collider that queries see. The same ray is cast before and
// after SyncTransforms: first it finds the wall's old face at 9.5 - 4 = 5.5, then the new one at
// 19.5 - 4 = 15.5.
TEST_F(Queries, QueriesSeeMovesAtTheNextStepOrWhenSynced) {
    // Settles the wall at z 10 on the physics side first, so the move that follows is a pending
    // change and not its first placement.
    Step();
    wall->transform().SetPosition({0, 2, 20});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 2, 4}, {0, 0, 1}, hit, Physics::kInfinity, Mask({"Wall"})));
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f); // the body has not moved yet
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 2, 4}, {0, 0, 1}, hit, Physics::kInfinity, Mask({"Wall"})));
    EXPECT_NEAR(hit.distance, 15.5f, 1e-3f);
}

// The distance is how far the centre travels, while the point is where the surfaces touch. Going
// down from y 5 with radius 0.5, the centre stops at y 1, so the distance is 4 and the point lies
// at y 0.5.
TEST_F(Queries, SphereCastReportsTravelPointAndNormal) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({1, 5, 1}, 0.5f, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-2f); // centre stops half a unit above the top at 0.5
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-2f);
    EXPECT_LT(AngleBetween(hit.normal, {0, 1, 0}), 0.5f);
    // Masks apply; a sphere that starts touching a collider does not report it.
    EXPECT_FALSE(Physics::SphereCast({1, 5, 1}, 0.5f, {0, -1, 0}, hit, Physics::kInfinity, Mask({"Wall"})));
    // The sphere overlaps the wall at its start, but the wall's layer is not in the mask. Its
    // underside at y 1 clears the ground, and the hidden box is masked out too, so the gate is the
    // first thing met.
    ASSERT_TRUE(Physics::SphereCast({0, 1.5f, 9.6f}, 0.5f, {0, 0, -1}, hit, 20, Mask({"Default", "Ground"}),
                                    QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, gate);
    // The gate is met from behind, at its z 3.1 face, and the radius comes off the travel: 9.6 -
    // 3.1 - 0.5 = 6.
    EXPECT_NEAR(hit.distance, 9.6f - 3.1f - 0.5f, 1e-2f);
}

TEST_F(Queries, OverlapSphereFindsEveryTouchingColliderInCreationOrder) {
    auto& ball = Object("Ball", {1.2f, 1.0f, 0}).AddComponent<SphereCollider>();
    auto& capsule = Object("Capsule", {-1.5f, 1.0f, 0}).AddComponent<CapsuleCollider>();
    // Laid along x, the capsule reaches x -0.5, well inside the query sphere. Upright it would end
    // at x -1, exactly on the sphere's edge, where rounding could decide the result.
    capsule.direction = 0;
    auto& mesh = Object("Mesh", {0, 1.0f, -0.8f}).AddComponent<MeshCollider>();
    mesh.SetMesh({{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    Object("Far", {0, 1, -8}).AddComponent<SphereCollider>();
    // Ground comes first because SetUp made it before the others. Comparing whole vectors checks
    // the order as well as the members, so adding objects above in another order changes this
    // list.
    const std::vector<Collider*> expected{ground, &ball, &capsule, &mesh};
    std::vector<Collider*> found{wall}; // the list is cleared first
    // This overload fills the caller's list and returns the count; the one below returns a new
    // vector and, with its default mask, must agree, since nothing near this sphere is on Ignore
    // Raycast.
    EXPECT_EQ(Physics::OverlapSphere({0, 1, 0}, 1.0f, found, Physics::kAllLayers), 4);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(Physics::OverlapSphere({0, 1, 0}, 1.0f), expected);
    EXPECT_TRUE(Physics::OverlapSphere({0, 2, 5}, 0.2f).empty()); // on Ignore Raycast
    EXPECT_EQ(Physics::OverlapSphere({0, 2, 5}, 0.2f, Physics::kAllLayers), std::vector<Collider*>{hidden});
    EXPECT_EQ(Physics::OverlapSphere({0, 1, 0}, 1.0f, Mask({"Ground"})), std::vector<Collider*>{ground});
    // The gate is a trigger: found unless triggers are left out.
    EXPECT_EQ(Physics::OverlapSphere({0, 2, 2.5f}, 0.5f), std::vector<Collider*>{gate});
    EXPECT_TRUE(
        Physics::OverlapSphere({0, 2, 2.5f}, 0.5f, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore)
            .empty());
}

// Checks both the nearest point and the world bounds. A point inside a solid shape comes back
// unchanged, which is why those checks use exact equality; an outside point lands on the surface.
TEST_F(Queries, ClosestPointAndBoundsPerShape) {
    GameObject& boxObject = Object("Box", {10, 0, 0});
    boxObject.transform().SetRotation(math::Euler(0, 90, 0));
    boxObject.transform().SetLocalScale({2, 1, 1});
    auto& box = boxObject.AddComponent<BoxCollider>();
    // Scale applies in local axes before rotation: local x is 1 * 2 and local z is 2 * 1. After
    // the quarter turn both world extents are 1, so the face towards x 20 is at 10 + 1 = 11.
    box.size = {1, 1, 2}; // world: 2 along z... rotated: x extent 2 from z, z extent 2 from scaled x
    EXPECT_EQ(box.ClosestPoint({10.2f, 0.1f, 0.3f}), Vector3(10.2f, 0.1f, 0.3f)); // inside
    Vector3 p = box.ClosestPoint({20, 0, 0});
    EXPECT_NEAR(p.x, 11, 1e-4f);
    EXPECT_NEAR(box.bounds().extents.x, 1, 1e-4f);
    EXPECT_NEAR(box.bounds().extents.z, 1, 1e-4f);

    auto& sphere = Object("Sphere", {0, 10, 0}).AddComponent<SphereCollider>();
    sphere.radius = 2;
    EXPECT_NEAR(glm::distance(sphere.ClosestPoint({0, 20, 0}), Vector3(0, 12, 0)), 0, 1e-5f);
    EXPECT_EQ(sphere.bounds().size(), Vector3(4));

    auto& capsule = Object("Capsule", {0, 20, 0}).AddComponent<CapsuleCollider>();
    capsule.direction = 2; // along z: caps at z = ±0.5
    // Half the length is 0.5 to the cap centre plus a radius of 0.5, so the tip is at z 1. The
    // next point lies beside the straight part and keeps its z of 0.2.
    EXPECT_NEAR(glm::distance(capsule.ClosestPoint({0, 20, 5}), Vector3(0, 20, 1)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(capsule.ClosestPoint({3, 20, 0.2f}), Vector3(0.5f, 20, 0.2f)), 0, 1e-5f);
    EXPECT_NEAR(capsule.bounds().extents.z, 1, 1e-5f);

    // A wall of two triangles: the nearest point lies on its face; a convex tetrahedron has an inside.
    auto& wallMesh = Object("WallMesh", {0, 30, 0}).AddComponent<MeshCollider>();
    wallMesh.SetMesh({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    EXPECT_NEAR(glm::distance(wallMesh.ClosestPoint({0.3f, 30.2f, 4}), Vector3(0.3f, 30.2f, 0)), 0, 1e-5f);
    // Outside the wall's outline the point is clamped to its border: x 3 becomes 1, the right
    // edge, and z goes to the plane at 0.
    EXPECT_NEAR(glm::distance(wallMesh.ClosestPoint({3, 30, -1}), Vector3(1, 30, 0)), 0, 1e-5f);
    auto& hull = Object("Hull", {0, 40, 0}).AddComponent<MeshCollider>();
    hull.convex = true;
    hull.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
    // Relative to the hull the point is (0.1, 0.1, 0.1). Its sum of 0.3 is below 1, so it is
    // inside the slanted face and returned as it is.
    EXPECT_EQ(hull.ClosestPoint({0.1f, 40.1f, 0.1f}), Vector3(0.1f, 40.1f, 0.1f));
    EXPECT_NEAR(hull.ClosestPoint({-1, 40.2f, 0.2f}).x, 0, 1e-5f);
    EXPECT_EQ(hull.bounds().min(), Vector3(0, 40, 0));
    EXPECT_EQ(Physics::ClosestPoint({0, 50, 0}, sphere), sphere.ClosestPoint({0, 50, 0}));
}

struct TriangleCase {
    const char* name;
    Vector3 point, nearest; // relative to the triangle (0,0,0) (4,0,0) (0,0,4), a metre below the point
};

// Builds on PhysicsScene directly, so the boxes from Queries are not set up for these cases.
class TriangleClosestPoint : public PhysicsScene, public ::testing::WithParamInterface<TriangleCase> {};

// Each region of a mesh triangle gives its own nearest point: a corner, an edge, or the face under the point.
TEST_P(TriangleClosestPoint, IsTheCornerEdgeOrFacePointOfTheRegion) {
    const TriangleCase& k = GetParam();
    // An offset on all three axes makes a result left in mesh space, or converted with the wrong
    // sign, miss by several units.
    const Vector3 at(5, 60, -3);
    auto& mesh = Object("Triangle", at).AddComponent<MeshCollider>();
    mesh.SetMesh({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {0, 1, 2});
    EXPECT_NEAR(glm::distance(mesh.ClosestPoint(at + k.point), at + k.nearest), 0, 1e-5f);
}

// For EdgeBC the point (3, 3) in x and z lies beyond the line x + z = 4; dropping 1 from each
// gives (2, 2). The two cases beside an edge lie past its end, so the corner wins over the edge.
// The names become test names, which GoogleTest requires to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Regions, TriangleClosestPoint,
    ::testing::Values(TriangleCase{"CornerA", {-1, 1, -2}, {0, 0, 0}}, TriangleCase{"CornerB", {6, 1, 1}, {4, 0, 0}},
                      TriangleCase{"CornerBBelowItsEdge", {6, 1, -1}, {4, 0, 0}},
                      TriangleCase{"CornerC", {1, 1, 6}, {0, 0, 4}},
                      TriangleCase{"CornerCBesideItsEdge", {-1, 1, 6}, {0, 0, 4}},
                      TriangleCase{"EdgeAB", {2, 1, -3}, {2, 0, 0}}, TriangleCase{"EdgeAC", {-3, 1, 2}, {0, 0, 2}},
                      TriangleCase{"EdgeBC", {3, 1, 3}, {2, 0, 2}}, TriangleCase{"Face", {1, 2, 1}, {1, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Queries, BadMeshIndicesAreDroppedWithAWarning) {
    std::vector<std::string> warnings;
    // The sink writes into a local vector by reference, so it is removed before the first ASSERT,
    // which could otherwise leave the test with the sink still registered.
    int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    auto& mesh = Object("Ramp", {0, 5, 0}).AddComponent<MeshCollider>();
    // Four vertices allow indices 0 to 3. The first two triples are good, the third names vertex
    // 9, and the last index has no partners, which makes the two dropped entries the warning must
    // report.
    mesh.SetMesh({{-2, 0, -2}, {2, 0, -2}, {-2, 0, 2}, {2, 0, 2}}, {0, 2, 1, 1, 2, 3, 0, 9, 1, 3});
    Step();
    Log::RemoveSink(sink);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("/Ramp"), std::string::npos);
    EXPECT_NE(warnings[0].find("dropped 2"), std::string::npos);
    RaycastHit hit;
    // At (1, 1) in x and z the ray lands in the second good triangle, so this also shows that
    // dropping the bad entries kept the rest. The mesh is flat at y 5, hence 10 - 5.
    ASSERT_TRUE(Physics::Raycast({1, 10, 1}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, &mesh);
    EXPECT_NEAR(hit.distance, 5, 1e-4f);
}

TEST_F(Queries, ComponentsComeFromSceneData) {
    // The types have to be in the registry before ReadJson meets their names in the text.
    RegisterPhysicsComponents(ComponentRegistry::Instance());
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"})
        EXPECT_TRUE(ComponentRegistry::Instance().Has(name)) << name;
    const char* text = R"({"name": "Drop", "objects": [
        {"id": "floor", "name": "Floor", "transform": {"position": [30, 0, 0]},
         "components": [{"type": "MeshCollider", "vertices": [[-2, 0, -2], [2, 0, -2], [-2, 0, 2], [2, 0, 2]],
                         "triangles": [0, 2, 1, 1, 2, 3], "friction": 0.4}]},
        {"id": "ball", "name": "Ball", "transform": {"position": [30, 2, 0]},
         "components": [{"type": "SphereCollider", "radius": 0.25, "center": [0, 0.25, 0]},
                        {"type": "Rigidbody", "mass": 3, "drag": 0.1, "interpolation": "Interpolate",
                         "collisionDetectionMode": "Continuous", "constraints": 112}]}]})";
    Scene* scene = world.scenes().CreateScene("Drop");
    std::vector<GameObject*> created;
    std::string error;
    ASSERT_TRUE(SceneFile::ReadJson(Json::parse(text), "Drop", *scene, created, error)) << error;
    // ReadJson only collects the new objects in the list; this call completes them before the test
    // looks them up and lets time run.
    world.FinishConstruction(created);
    GameObject* ball = world.Find("Ball");
    ASSERT_TRUE(ball);
    auto* rb = ball->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass, 3);
    EXPECT_EQ(rb->interpolation, RigidbodyInterpolation::Interpolate);
    // The text gives constraints as a number and the other two settings as names; both forms have
    // to arrive as enum values.
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    Seconds(2);
    // The floor is at x 30, clear of the SetUp ground, which ends at x 20. The sphere's centre is
    // 0.25 above the object and its radius is 0.25, so the object itself comes to rest at y 0.
    EXPECT_NEAR(rb->position().y, 0, 0.02f); // the offset ball rests with its centre 0.25 up
    Json out;
    ASSERT_TRUE(SceneFile::Write(*scene, out, error)) << error;
    // These indices rely on Write keeping objects and components in the order they were read: the
    // ball is second, and so is its Rigidbody.
    const Json& fields = out["objects"][1]["components"][1];
    EXPECT_EQ(fields["type"], "Rigidbody");
    EXPECT_EQ(fields["collisionDetectionMode"], "Continuous");
    EXPECT_EQ(out["objects"][0]["components"][0]["triangles"].size(), 6u);
}

} // namespace
