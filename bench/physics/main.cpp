// Physics step benchmark: a player, 60 riders and 400 static track colliders, with the game's probes each step;
// the same level stepped in Bullet alone gives the ratio of the engine's physics layer to Bullet's own cost.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bullet_alone.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace engine;

namespace {

constexpr int kPieces = 200; // track pieces (meshes), each 4 m long
constexpr int kWalls = 200;  // side walls (boxes), one per piece and side in turn
constexpr int kRiders = 60;
constexpr float kSlope = 0.1f; // drop per metre

float TrackY(float z) { return -kSlope * z; }

// A piece of track: a 6 m wide, 4 m long grid of quads.
void AddPiece(int k, int nx, int nz) {
    GameObject& go = GameObject::Create("Piece" + std::to_string(k));
    float z0 = 4.0f * k;
    go.transform().SetPosition({0, TrackY(z0), z0});
    std::vector<Vector3> v;
    std::vector<int> t;
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            float z = 4.0f * j / nz;
            v.push_back({-3 + 6.0f * i / nx, -kSlope * z, z});
        }
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    go.AddComponent<MeshCollider>().SetMesh(std::move(v), std::move(t));
}

void AddWall(int k) {
    GameObject& go = GameObject::Create("Wall" + std::to_string(k));
    float z = 4.0f * k + 2;
    go.transform().SetPosition({k % 2 ? 3.2f : -3.2f, TrackY(z) + 0.5f, z});
    go.AddComponent<BoxCollider>().size = {0.4f, 1, 4};
}

// The player: its own gravity and a position move every step, and the probes the bicycle casts.
class PlayerRig final : public Behaviour {
    SPOKES_COMPONENT(PlayerRig)
public:
    Rigidbody* rb = nullptr;
    std::vector<Collider*> around;
    int hits = 0;
    void FixedUpdate() override {
        Vector3 p = rb->position();
        Vector3 fwd(0, -kSlope, 1);
        rb->AddForce(Physics::gravity(), ForceMode::Acceleration);
        rb->MovePosition(p + glm::normalize(fwd) * (15 * Time::deltaTime()));
        Physics::OverlapSphere(p, 0.5f, around);
        RaycastHit hit;
        for (int i = 0; i < 10; ++i) {
            Vector3 dir = glm::normalize(Vector3((i % 3 - 1) * 0.3f, -1, (i % 4 - 1.5f) * 0.4f));
            hits += Physics::Raycast(p, dir, hit) ? 1 : 0;
        }
    }
};

// A rider's follower slides along the track; the model under it has its own body, pressed onto
// the ground by its own gravity, its sideways and forward offset held (as the opponents do).
class Follower final : public Behaviour {
    SPOKES_COMPONENT(Follower)
public:
    float speed = 10;
    void Update() override {
        Vector3 p = transform().position();
        p.z += speed * Time::deltaTime();
        p.y = TrackY(p.z);
        transform().SetPosition(p);
    }
};

class RiderModel final : public Behaviour {
    SPOKES_COMPONENT(RiderModel)
public:
    Rigidbody* rb = nullptr;
    Vector3 offset{0, 0, 0};
    void FixedUpdate() override {
        rb->AddForce(Physics::gravity(), ForceMode::Acceleration);
        Vector3 local = transform().localPosition();
        transform().SetLocalPosition({offset.x, local.y, offset.z});
    }
};

void AddRider(int k) {
    GameObject& follower = GameObject::Create("Follower" + std::to_string(k));
    // Spread over the first half of the track, as the riders are placed.
    float z = 6.0f + k * 6.5f;
    follower.transform().SetPosition({0, TrackY(z), z});
    follower.AddComponent<Follower>().speed = 8 + (k % 7);
    GameObject& model = GameObject::Create("Rider");
    model.transform().SetParent(&follower.transform(), false);
    model.transform().SetLocalPosition({-2.0f + 2.0f * (k % 3), 0.85f, 0});
    model.AddComponent<CapsuleCollider>().height = 1.6f;
    auto& rb = model.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.constraints = RigidbodyConstraints::FreezeRotation;
    auto& rig = model.AddComponent<RiderModel>();
    rig.rb = &rb;
    rig.offset = model.transform().localPosition();
    GameObject& cycle = GameObject::Create("Cycle");
    cycle.transform().SetParent(&model.transform(), false);
    auto& trigger = cycle.AddComponent<BoxCollider>();
    trigger.size = {0.4f, 1.0f, 1.6f};
    trigger.isTrigger = true;
}

double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

using benchphysics::Figures;

// One level: track pieces of nx × nz quads, walls, riders and the player; times 1000 frames.
Figures Run(int nx, int nz) {
    World world;
    for (int k = 0; k < kPieces; ++k)
        AddPiece(k, nx, nz);
    for (int k = 0; k < kWalls; ++k)
        AddWall(k);
    for (int k = 0; k < kRiders; ++k)
        AddRider(k);
    GameObject& player = GameObject::Create("Player");
    player.transform().SetPosition({0, 0.8f, 1});
    player.AddComponent<BoxCollider>().size = {0.4f, 1.2f, 1.6f};
    auto& rb = player.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.constraints = RigidbodyConstraints::FreezeRotation;
    auto& rig = player.AddComponent<PlayerRig>();
    rig.rb = &rb;

    Figures f;
    auto t0 = std::chrono::steady_clock::now();
    world.Frame(0.02); // builds every body, merges the track
    f.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    for (int i = 0; i < 60; ++i)
        world.Frame(0.02);
    const int frames = 1000;
    std::vector<double> us;
    us.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        auto a = std::chrono::steady_clock::now();
        world.Frame(0.02); // exactly one fixed step, its probes included
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
    }
    for (double u : us)
        f.mean += u;
    f.mean /= frames;
    f.median = Percentile(us, 0.5);
    f.p95 = Percentile(us, 0.95);
    f.max = Percentile(us, 1.0);
    f.objects = PhysicsWorld::Get().bodyCount();
    f.pairs = PhysicsWorld::Get().touchingPairCount();
    f.hits = rig.hits;
    return f;
}

void Print(const char* label, const Figures& f) {
    std::printf("%s: %d physics objects, %d touching pairs, first frame %.1f ms\n", label, f.objects, f.pairs,
                f.buildMs);
    std::printf("  per frame (one step + 10 ray casts + 1 overlap sphere): mean %.1f us  median %.1f us  p95 %.1f us"
                "  max %.1f us  (ray hits %d)\n",
                f.mean, f.median, f.p95, f.max, f.hits);
}

} // namespace

int main() {
    Log::SetStderr(false);
    std::printf("physics bench: %d track pieces (meshes), %d walls (boxes), %d riders (capsule + trigger), "
                "1 player (box)\n",
                kPieces, kWalls, kRiders);
    Figures reference = Run(2, 4);
    Print("track collider of 2 x 4 quads per 4 m piece", reference);
    Figures dense = Run(4, 8);
    Print("track collider of 4 x 8 quads per 4 m piece", dense);
    std::printf("budget 1000 us per step (2 x 4 track, mean): %s\n", reference.mean < 1000 ? "met" : "MISSED");
    benchphysics::Level level;
    level.pieces = kPieces;
    level.walls = kWalls;
    level.riders = kRiders;
    level.slope = kSlope;
    Figures alone = benchphysics::RunBulletAlone(level, 1000);
    std::printf("Bullet alone, same level (2 x 4): mean %.1f us  median %.1f us  (touching pairs %d, ray hits %d)\n",
                alone.mean, alone.median, alone.pairs, alone.hits);
    const double ratio = reference.median / std::max(alone.median, 1e-9);
    std::printf("layer ratio (engine / Bullet alone, medians): %.2f x  budget 1.30 x: %s\n", ratio,
                ratio <= 1.3 ? "met" : "MISSED");
    return 0;
}
