// ParticleSystem: presets, emission shapes and the per-frame simulation.
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

// Turns scene data into particle settings and runs the particles on the CPU. Visit applies a
// preset first and then the individual fields, and rejects values the simulation can't work with.
// Once enabled, Play resets the emission clock and Update passes the frame time to Simulate, which
// spawns through Emit and SpawnOne and then ages, moves and retires what is alive. Emission and
// particle life are tracked apart, so a system that has stopped emitting still counts as playing
// until its last particle dies.
void ParticleBurst::Visit(FieldVisitor& v) {
    v("time", time);
    v("count", count);
}

void ParticleSystem::Visit(FieldVisitor& v) {
    v.Enum("preset", preset,
           {{ParticlePreset::Custom, "Custom"},
            {ParticlePreset::Confetti, "Confetti"},
            {ParticlePreset::Dust, "Dust"},
            {ParticlePreset::SpeedLines, "SpeedLines"},
            {ParticlePreset::Rain, "Rain"}});
    // Must run before the fields below are read, so that values given in the data override the
    // preset. When writing, the fields go out as they are.
    if (v.reading()) ApplyPreset(preset);
    v("playOnAwake", playOnAwake);
    v("looping", looping);
    v("duration", duration);
    v("lifetime", lifetime);
    v("speed", speed);
    v("size", size);
    v("angularSpeed", angularSpeed);
    v("colors", colors);
    v("gravity", gravity);
    v("drag", drag);
    v("endSize", endSize);
    v("fadeOut", fadeOut);
    v("rate", rate);
    v("bursts", bursts);
    v.Enum("shape", shape,
           {{ParticleShape::Sphere, "Sphere"},
            {ParticleShape::Hemisphere, "Hemisphere"},
            {ParticleShape::Cone, "Cone"},
            {ParticleShape::Box, "Box"},
            {ParticleShape::Ring, "Ring"}});
    v("emitDirection", emitDirection);
    v("radius", radius);
    v("angle", angle);
    v("boxSize", boxSize);
    v.Enum("space", space, {{ParticleSpace::Local, "Local"}, {ParticleSpace::World, "World"}});
    v.Enum("renderMode", renderMode,
           {{ParticleRenderMode::Billboard, "Billboard"},
            {ParticleRenderMode::Stretched, "Stretched"},
            {ParticleRenderMode::Spinning, "Spinning"}});
    v("stretch", stretch);
    v("maxParticles", maxParticles);
    v.Enum("blend", blend,
           {{BlendMode::Opaque, "Opaque"}, {BlendMode::Transparent, "Transparent"}, {BlendMode::Additive, "Additive"}});
    v("texture", texture);
    v("seed", seed);
    if (!v.reading() || v.failed()) return;
    // The checks form one chain, so only the first problem is reported. A lifetime of {2, 1} fails
    // because max is below min, while {2, 2} passes.
    if (duration <= 0)
        v.Fail("duration", "must be positive");
    else if (lifetime.x <= 0 || lifetime.y < lifetime.x)
        v.Fail("lifetime", "needs 0 < min <= max");
    else if (maxParticles < 0 || maxParticles > 100000)
        v.Fail("maxParticles", "must be within 0..100000");
    else if (colors.empty())
        v.Fail("colors", "needs at least one colour");
}

// Sets the fields that the preset's shape and render mode need and leaves the others alone: Dust,
// for example, keeps whatever angle, boxSize and stretch were there. Custom changes nothing but
// the preset itself.
void ParticleSystem::ApplyPreset(ParticlePreset p) {
    preset = p;
    switch (p) {
    case ParticlePreset::Custom:
        return;
    case ParticlePreset::Confetti:
        playOnAwake = true, looping = false, duration = 3;
        lifetime = {2, 3}, speed = {5, 9}, size = {0.07f, 0.12f}, angularSpeed = {180, 540};
        colors = {{1, 0.25f, 0.3f}, {1, 0.8f, 0.1f},    {0.2f, 0.8f, 0.3f},
                  {0.2f, 0.6f, 1},  {0.8f, 0.3f, 0.9f}, {1, 1, 1}};
        // With rate 0 the burst of 90 is the whole emission, and the limit of 300 leaves room for
        // three overlapping plays (270).
        gravity = 0.35f, drag = 1.2f, endSize = 1, fadeOut = 0.25f, rate = 0;
        bursts = {{0, 90}};
        shape = ParticleShape::Cone, emitDirection = {0, 1, 0}, radius = 0.3f, angle = 35;
        space = ParticleSpace::World, renderMode = ParticleRenderMode::Spinning, blend = BlendMode::Opaque;
        texture = "white", maxParticles = 300;
        break;
    case ParticlePreset::Dust:
        playOnAwake = false, looping = false, duration = 1;
        lifetime = {0.6f, 1.2f}, speed = {0.6f, 1.8f}, size = {0.35f, 0.7f}, angularSpeed = {-45, 45};
        colors = {{0.78f, 0.7f, 0.58f, 0.55f}, {0.7f, 0.64f, 0.55f, 0.5f}};
        // Negative gravity makes the dust drift up, and the strong drag soon brings it nearly to
        // rest.
        gravity = -0.03f, drag = 2.5f, endSize = 2.2f, fadeOut = 1, rate = 0;
        bursts = {{0, 24}};
        shape = ParticleShape::Hemisphere, emitDirection = {0, 1, 0}, radius = 0.6f;
        space = ParticleSpace::World, renderMode = ParticleRenderMode::Billboard, blend = BlendMode::Transparent;
        texture = "particle", maxParticles = 200;
        break;
    case ParticlePreset::SpeedLines:
        playOnAwake = true, looping = true, duration = 1;
        lifetime = {0.25f, 0.4f}, speed = {25, 35}, size = {0.025f, 0.045f}, angularSpeed = {0, 0};
        colors = {{1, 1, 1, 0.55f}};
        gravity = 0, drag = 0, endSize = 1, fadeOut = 0.5f, rate = 45;
        bursts.clear();
        shape = ParticleShape::Ring, emitDirection = {0, 0, -1}, radius = 2.2f;
        // Local space keeps the lines attached to the object as it moves.
        space = ParticleSpace::Local, renderMode = ParticleRenderMode::Stretched, stretch = 0.06f;
        blend = BlendMode::Additive, texture = "particle", maxParticles = 200;
        break;
    case ParticlePreset::Rain:
        playOnAwake = true, looping = true, duration = 1;
        lifetime = {1, 1.3f}, speed = {18, 24}, size = {0.02f, 0.035f}, angularSpeed = {0, 0};
        colors = {{0.75f, 0.8f, 0.9f, 0.45f}};
        gravity = 0, drag = 0, endSize = 1, fadeOut = 0.15f, rate = 450;
        bursts.clear();
        // The box has no height, so drops start on a flat 30 by 30 sheet and fall 18 to 31 units
        // before they expire.
        shape = ParticleShape::Box, emitDirection = {0, -1, 0}, boxSize = {30, 0, 30};
        space = ParticleSpace::World, renderMode = ParticleRenderMode::Stretched, stretch = 0.04f;
        blend = BlendMode::Transparent, texture = "particle", maxParticles = 2000;
        break;
    }
}

void ParticleSystem::Awake() {
    static uint32_t instances = 0;
    // A nonzero seed repeats the same sequence on each run. Seed 0 mixes in a running instance
    // count, so systems that wake one after another differ; the first one starts from state 8.
    rng_ = seed != 0 ? static_cast<uint32_t>(seed) : 0x9E3779B9u ^ (++instances * 2654435761u);
    // The generator in Rand can't leave state 0 and would return 0 forever.
    if (rng_ == 0) rng_ = 1;
}

void ParticleSystem::OnEnable() {
    World::Current().GetSystem<RenderSystem>().Add(this);
    // Runs on each enable, so switching the object off and on starts the effect again.
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    // The world or its render system may already be gone during shutdown, so both are looked up
    // without assuming they exist.
    if (auto* w = World::CurrentOrNull())
        if (auto* rs = w->FindSystem<RenderSystem>()) rs->Remove(this);
    Stop(true);
}

// Xorshift generator. The top 24 bits fit a float exactly, so the result lies in 0..1 with 1
// itself excluded.
float ParticleSystem::Rand() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

// Restarts the cycle but keeps live particles, so playing again adds to what is still in the air.
void ParticleSystem::Play() {
    playing_ = emitting_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    nextBurst_ = 0;
    // Bursts at time 0 go out with the call, so a burst shows in the frame it was asked for.
    Simulate(0);
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) Clear();
    // If particles remain, playing_ stays set and Simulate clears it when the last one dies.
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

// Works whether or not the system is playing, since Simulate moves particles in either case. Zero
// or negative counts do nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        SpawnOne();
}

Matrix4 ParticleSystem::simulationToWorld() const {
    // World-space particles were already transformed when they spawned, so they get the identity
    // here; the object's matrix would move them twice.
    return space == ParticleSpace::Local ? transform().localToWorldMatrix() : Matrix4(1);
}

void ParticleSystem::SpawnOne() {
    // At the limit the new particle is dropped, not postponed.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Vector3 axis = glm::length(emitDirection) > 1e-5f ? glm::normalize(emitDirection) : Vector3(0, 0, 1);
    // Cone and ring are laid out around +z and then turned onto the emission axis.
    Quaternion toAxis = math::FromToRotation({0, 0, 1}, axis);
    auto unitSphere = [&] {
        // A uniform height and a uniform angle spread points evenly over the sphere. The max
        // guards the root against a tiny negative from rounding.
        float z = Rand() * 2 - 1, a = Rand() * 2 * math::kPi, r = std::sqrt(std::max(0.0f, 1 - z * z));
        return Vector3(r * std::cos(a), r * std::sin(a), z);
    };
    Vector3 pos(0), dir(0, 0, 1);
    switch (shape) {
    case ParticleShape::Sphere:
        dir = unitSphere();
        // The cube root fills the volume evenly: half of the particles land beyond 0.79 of the
        // radius. Without it they would crowd the centre.
        pos = dir * radius * std::cbrt(Rand());
        break;
    case ParticleShape::Hemisphere:
        dir = unitSphere();
        // Mirroring the wrong half keeps the spread even without drawing again.
        if (glm::dot(dir, axis) < 0) dir = -dir;
        pos = dir * radius * std::cbrt(Rand());
        break;
    case ParticleShape::Cone: {
        float a = Rand() * 2 * math::kPi, r = radius * std::sqrt(Rand());
        float spread = std::tan(angle * math::kDeg2Rad);
        Vector3 local(std::cos(a) * r, std::sin(a) * r, 0);
        // The tilt grows from the centre to the rim, where it reaches the full angle. At 35
        // degrees a particle halfway out leans about 19. The lower bound on radius avoids dividing
        // by zero, so a point-sized cone shoots straight ahead.
        Vector3 d = Vector3(0, 0, 1) + Vector3(local.x, local.y, 0) / std::max(radius, 1e-4f) * spread;
        pos = toAxis * local;
        dir = toAxis * glm::normalize(d);
        break;
    }
    case ParticleShape::Box: {
        // The box stays aligned with the object's axes; emitDirection only sets where the
        // particles head.
        Vector3 p((Rand() - 0.5f) * boxSize.x, (Rand() - 0.5f) * boxSize.y, (Rand() - 0.5f) * boxSize.z);
        pos = p;
        dir = axis;
        break;
    }
    case ParticleShape::Ring: {
        float a = Rand() * 2 * math::kPi;
        pos = toAxis * Vector3(std::cos(a) * radius, std::sin(a) * radius, 0);
        dir = axis;
        break;
    }
    }
    Particle p{};
    p.velocity = dir * Range(speed);
    p.position = pos;
    if (space == ParticleSpace::World) {
        // Converted once at spawn, so later movement of the object doesn't drag the particle
        // along.
        p.position = transform().TransformPoint(pos);
        p.velocity = transform().TransformDirection(p.velocity);
    }
    p.axis = unitSphere();
    p.age = 0;
    p.lifetime = Range(lifetime);
    p.size = Range(size);
    p.rotation = Rand() * 360;
    p.rotationSpeed = Range(angularSpeed);
    // With six colours a draw of 0.5 picks index 3. An empty list has to be caught first, because
    // size() - 1 would wrap around.
    p.color =
        colors.empty()
            ? Color::White()
            : colors[std::min(colors.size() - 1, static_cast<size_t>(Rand() * static_cast<float>(colors.size())))];
    particles_.push_back(p);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
    if (emitting_) {
        cycleTime_ += dt;
        // The fraction left over is carried to the next step, so slow rates hold at any frame
        // rate: 45 per second at 60 frames adds 0.75 a frame and emits 0, 1, 1, 1.
        emitCarry_ += rate * dt;
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
        // A long step may cross into the next cycle, whose bursts then go out at once.
        for (;;) {
            // Bursts are taken in list order, so they need ascending times: a late one holds back
            // those behind it. A burst timed after duration doesn't go out.
            while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= std::min(cycleTime_, duration))
                Emit(bursts[nextBurst_++].count);
            if (cycleTime_ < duration) break;
            if (!looping) {
                emitting_ = false;
                break;
            }
            // Keeps the overshoot so cycles don't drift. With duration 1, a clock at 2.3 wraps
            // twice and ends at 0.3. Duration must be positive, or this loop would not end.
            cycleTime_ -= duration;
            nextBurst_ = 0;
        }
    }
    const float g = -9.81f * gravity * dt;
    // Clamped at 0 so that a long step stops a particle instead of reversing it: drag 2.5 over 0.5
    // s would otherwise give -0.25.
    const float keep = std::max(0.0f, 1 - drag * dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, which is cheap but changes the order. The index
            // stays put so the moved particle gets its own update.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Acts along y of the simulation space, so for local systems gravity tilts with the
        // object.
        p.velocity.y += g;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
        ++i;
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

} // namespace engine
