// ParticleSystem: CPU-simulated sprites (confetti, dust, speed lines, rain) that play, stop and burst.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"

namespace engine {

enum class ParticlePreset { Custom, Confetti, Dust, SpeedLines, Rain };
enum class ParticleShape { Sphere, Hemisphere, Cone, Box, Ring };
enum class ParticleRenderMode { Billboard, Stretched, Spinning };
enum class ParticleSpace { Local, World };

struct ParticleBurst {
    float time = 0; // seconds into the cycle
    int count = 10;
    void Visit(FieldVisitor& v);
};

class ParticleSystem : public Behaviour {
    SPOKES_COMPONENT(ParticleSystem)
public:
    struct Particle {
        Vector3 position, velocity, axis;
        float age, lifetime, size, rotation, rotationSpeed;
        Color color;
    };

    // A preset fills every field below with a look; fields given after it in scene data win.
    ParticlePreset preset = ParticlePreset::Custom;
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;
    Vector2 lifetime{1, 2}; // min, max seconds
    Vector2 speed{1, 3};
    Vector2 size{0.1f, 0.2f};
    Vector2 angularSpeed{0, 0};                // degrees per second
    std::vector<Color> colors{Color::White()}; // each particle takes one at random
    float gravity = 0;                         // multiples of 9.81 downwards; negative rises
    float drag = 0;                            // velocity lost per second (fraction)
    float endSize = 1;                         // size multiplier reached at the end of life
    float fadeOut = 0.3f;                      // final fraction of life over which the alpha falls to 0
    float rate = 10;                           // per second while playing
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    Vector3 emitDirection{0, 0, 1}; // local axis the cone, box and ring emit along
    float radius = 0.5f;
    float angle = 25; // cone half-angle, degrees
    Vector3 boxSize{1, 1, 1};
    ParticleSpace space = ParticleSpace::World;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float stretch = 0.05f; // stretched: extra length per unit of speed
    int maxParticles = 1000;
    BlendMode blend = BlendMode::Transparent;
    std::string texture = "particle";
    int seed = 0; // 0: a per-instance seed

    void Visit(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void ApplyPreset(ParticlePreset p);

    void Play();
    // Stops emitting; live particles finish their lives unless clear is set.
    void Stop(bool clear = false);
    // Emits count particles at once.
    void Emit(int count);
    void Clear();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool HasLiveParticles() const { return !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances the simulation by dt game seconds (Update calls it with the frame time).
    void Simulate(float dt);

    // Where the particles live when drawn: world, or the object's space for local simulation.
    Matrix4 simulationToWorld() const;

private:
    float Rand();
    float Range(Vector2 r) { return r.x + (r.y - r.x) * Rand(); }
    void SpawnOne();

    std::vector<Particle> particles_;
    bool playing_ = false, emitting_ = false;
    float cycleTime_ = 0, emitCarry_ = 0;
    size_t nextBurst_ = 0;
    uint32_t rng_ = 1;
};

} // namespace engine
