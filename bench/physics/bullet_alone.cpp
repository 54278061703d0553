// The physics bench's level stepped in Bullet directly: the same bodies, moves, probes and contact
// reading, with none of the engine's layer, so the bench can say what that layer costs.
#include "bullet_alone.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

namespace benchphysics {
namespace {

// Bullet calls this through gContactAddedCallback while it adds a contact point.
// btAdjustInternalEdgeContacts expects the mesh first, so the two wrappers go in swapped, along
// with the mesh's own part and triangle index. It turns the contact normal at an edge shared by
// two triangles, so that a body sliding over the seam is not pushed back by it.
bool SmoothEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                 int partId1, int index1) {
    if (w1->getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK)
        btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1,
                                     BT_TRIANGLE_CONVEX_DOUBLE_SIDED | BT_TRIANGLE_CONCAVE_DOUBLE_SIDED);
    return false;
}

// Every touching pair of the step, as the engine reads them for its notices.
struct ContactCount : btCollisionWorld::ContactResultCallback {
    // Goes up once per contact point, not per object: a box resting on four points adds four.
    int found = 0;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        ++found;
        return 0;
    }
};

// Both pointers are borrowed; the vectors bodies and objects in RunBulletAlone own what they point
// to. z is the follower's place along the track, advanced by arithmetic and never read back from
// the body.
struct Rider {
    btRigidBody* body;
    btCollisionObject* trigger;
    float z, speed, offsetX;
};

} // namespace

// Builds the level, runs the settling frames, then times the given number of frames one by one.
// frames must be at least 1, because the mean divides by it and the median indexes the samples.
// Just mean, median, pairs and hits are filled in; the other figures stay zero.
Figures RunBulletAlone(const Level& level, int frames) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});
    // Bullet then refreshes bounding boxes for active objects alone, so the sleeping track and
    // walls cost nothing here in a step.
    world.setForceUpdateAllAabbs(false);
    // This is a process-wide pointer, and it stays set after the function returns.
    gContactAddedCallback = SmoothEdges;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    // Declared after the world, so these objects are destroyed before it; that is why they are
    // taken out of the world by hand at the end.
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // The track, merged into one mesh as the engine merges static track pieces.
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    for (int k = 0; k < level.pieces; ++k) {
        const float z0 = 4.0f * static_cast<float>(k);
        // Index of this piece's first vertex in the merged list. With nx 2 and nz 4 a piece has 3
        // * 5 = 15 vertices, so piece 2 starts at 30.
        const int base = static_cast<int>(vertices.size() / 3);
        for (int j = 0; j <= level.nz; ++j)
            for (int i = 0; i <= level.nx; ++i) {
                const float z = 4.0f * static_cast<float>(j) / static_cast<float>(level.nz);
                vertices.insert(vertices.end(), {-3 + 6.0f * static_cast<float>(i) / static_cast<float>(level.nx),
                                                 level.TrackY(z0) - level.slope * z, z0 + z});
            }
        for (int j = 0; j < level.nz; ++j)
            for (int i = 0; i < level.nx; ++i) {
                // The quad's corners: a and b on the near row, c and d on the next. For nx 2 the
                // first quad is 0, 1, 3, 4 and gives triangles 0 3 1 and 1 3 4, both wound to face
                // up.
                const int a = base + j * (level.nx + 1) + i, b = a + 1, c = a + level.nx + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    // The array keeps pointers into both vectors and copies nothing, so neither may grow or go
    // away while the mesh is in use.
    btTriangleIndexVertexArray array(static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                                     static_cast<int>(vertices.size() / 3), vertices.data(), 3 * sizeof(btScalar));
    auto mesh = std::make_unique<btBvhTriangleMeshShape>(&array, true);
    btTriangleInfoMap edges;
    // Stores the angles between neighbouring triangles and attaches the map to the mesh.
    // SmoothEdges depends on it, so it has to run before the first step.
    btGenerateInternalEdgeInfo(mesh.get(), &edges);
    auto track = std::make_unique<btCollisionObject>();
    track->setCollisionShape(mesh.get());
    // The custom material flag is what makes Bullet call SmoothEdges for contacts with the track;
    // the walls go without it.
    track->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    track->setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(track.get());

    // btBoxShape takes half extents, so this is a wall 0.4 wide, 1 high and 4 long.
    auto wallShape = std::make_unique<btBoxShape>(btVector3(0.2f, 0.5f, 2));
    for (int k = 0; k < level.walls; ++k) {
        // Piece k covers 4k to 4k + 4, so the wall sits at its middle. Odd walls go to the right
        // and even ones to the left, with the inner face at 3.2 - 0.2 = 3, the edge of the track.
        const float z = 4.0f * static_cast<float>(k) + 2;
        auto wall = std::make_unique<btCollisionObject>();
        wall->setCollisionShape(wallShape.get());
        wall->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(k % 2 ? 3.2f : -3.2f, level.TrackY(z) + 0.5f, z)));
        wall->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        wall->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(wall.get());
        objects.push_back(std::move(wall));
    }

    // Riders: a capsule pressed down by its own gravity, held under its follower, and the bicycle's
    // trigger riding along with it.
    auto capsule = std::make_unique<btCapsuleShape>(0.5f, 0.6f);
    auto cycleShape = std::make_unique<btBoxShape>(btVector3(0.2f, 0.5f, 0.8f));
    std::vector<Rider> riders;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int k = 0; k < level.riders; ++k) {
        const float z = 6.0f + static_cast<float>(k) * 6.5f;
        const float x = -2.0f + 2.0f * static_cast<float>(k % 3);
        btVector3 inertia(0, 0, 0);
        capsule->calculateLocalInertia(1, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, capsule.get(), inertia);
        // The capsule is 0.6 + 2 * 0.5 = 1.6 high, so a centre 0.85 up leaves a gap of about 0.05
        // to settle through.
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(x, level.TrackY(z) + 0.85f, z));
        auto body = std::make_unique<btRigidBody>(info);
        body->setAngularFactor(0);
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get());
        // Must follow addRigidBody, which gives the body the world's gravity. The pull is applied
        // as a force in every frame instead, and would count twice if this came earlier.
        body->setGravity({0, 0, 0});
        auto trigger = std::make_unique<btCollisionObject>();
        trigger->setCollisionShape(cycleShape.get());
        // No contact response means overlaps are still found and put into manifolds, but the
        // solver does not push anything apart.
        trigger->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        trigger->setActivationState(DISABLE_DEACTIVATION);
        trigger->setWorldTransform(body->getWorldTransform());
        world.addCollisionObject(trigger.get());
        // A body's own trigger does not touch it (the engine never pairs them).
        body->setIgnoreCollisionCheck(trigger.get(), true);
        trigger->setIgnoreCollisionCheck(body.get(), true);
        riders.push_back({body.get(), trigger.get(), z, 8.0f + static_cast<float>(k % 7), x});
        bodies.push_back(std::move(body));
        objects.push_back(std::move(trigger));
    }

    auto playerShape = std::make_unique<btBoxShape>(btVector3(0.2f, 0.6f, 0.8f));
    btVector3 inertia(0, 0, 0);
    playerShape->calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, playerShape.get(), inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(0, 0.8f, 1));
    btRigidBody player(info);
    player.setAngularFactor(0);
    player.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&player);
    player.setGravity({0, 0, 0});
    btSphereShape probeShape(0.5f);
    // Never added to the world; contactTest takes it as a query shape, so it cannot disturb the
    // step.
    btCollisionObject probe;
    probe.setCollisionShape(&probeShape);

    const float dt = 0.02f;
    int hits = 0, touching = 0;
    // One frame in the engine's order: moves and forces, probes, step, then the contact reading.
    // hits adds up over all calls, while touching is started afresh in each.
    auto frame = [&] {
        for (Rider& r : riders) {
            // The follower's move, then the model held under it: only its height is the body's own.
            r.z += r.speed * dt;
            btTransform t = r.body->getWorldTransform();
            // Height keeps what the last step gave, lowered by the follower's descent: at speed 10
            // that is 0.1 * 10 * 0.02 = 0.02.
            t.setOrigin({r.offsetX, t.getOrigin().y() - level.slope * r.speed * dt, r.z});
            r.body->setWorldTransform(t);
            r.body->applyCentralForce(btVector3(0, -9.81f, 0));
        }
        btTransform pt = player.getWorldTransform();
        // Taken before the move, so the sphere and the rays start from the old position, as in the
        // engine's PlayerRig.
        const btVector3 p = pt.getOrigin();
        const btVector3 fwd = btVector3(0, -level.slope, 1).normalized();
        pt.setOrigin(p + fwd * (15 * dt));
        player.setWorldTransform(pt);
        player.applyCentralForce(btVector3(0, -9.81f, 0));
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
        ContactCount around;
        world.contactTest(&probe, around);
        for (int i = 0; i < 10; ++i) {
            // The two remainders repeat together only after 12, so the ten directions all differ;
            // i = 0 gives (-0.3, -1, -0.6) before normalizing.
            const btVector3 dir = btVector3((i % 3 - 1) * 0.3f, -1, (i % 4 - 1.5f) * 0.4f).normalized();
            btCollisionWorld::ClosestRayResultCallback ray(p, p + dir * 2000);
            world.rayTest(p, p + dir * 2000, ray);
            hits += ray.hasHit() ? 1 : 0;
        }
        // Zero substeps makes Bullet advance by exactly dt in a single step, with no leftover time
        // carried over.
        world.stepSimulation(dt, 0, dt);
        for (Rider& r : riders)
            r.trigger->setWorldTransform(r.body->getWorldTransform());
        touching = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int k = 0; k < m->getNumContacts(); ++k)
                if (m->getContactPoint(k).getDistance() < 0.01f) {
                    ++touching;
                    break;
                }
        }
    };

    Figures f;
    // 61 matches the engine run: its timed build frame plus 60 settling frames.
    for (int i = 0; i < 61; ++i)
        frame();
    std::vector<double> us;
    us.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        auto a = std::chrono::steady_clock::now();
        frame();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
    }
    for (double u : us)
        f.mean += u;
    f.mean /= static_cast<double>(frames);
    std::sort(us.begin(), us.end());
    f.median = us[us.size() / 2];
    // Pairs come from the last frame alone, but hits include the settling frames: 1000 timed
    // frames cast 10 * 1061 = 10610 rays in total.
    f.pairs = touching;
    f.hits = hits;

    // The world still points at these objects, so they have to leave it before the locals are
    // destroyed.
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
    world.removeRigidBody(&player);
    for (auto& o : objects)
        world.removeCollisionObject(o.get());
    world.removeCollisionObject(track.get());
    return f;
}

} // namespace benchphysics
