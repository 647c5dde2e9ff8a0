#pragma once
#include "Color.h"
#include "Vector2.h"
#include "engine/objects/Handle.h"
#include "particles/ParticleCurve.h"
#include "particles/ParticleEvent.h"
#include "physics/CollisionMask.h"
#include "physics/RaycastMode.h"
#include "physics/RaycastResult.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Zividuz::Engine {
class EngineRandom;
class GameObject;
class GameSystem;
class IEngineTime;
class Segment;
} // namespace Zividuz::Engine
namespace Zividuz::Physics {
class PhysicsSystem;
}
namespace Zividuz::Graphics {
class BatchManager;
class PixelBatch;
class Sprite;
} // namespace Zividuz::Graphics

namespace Zividuz::Particles {

// How a pool casts a particle's path; the physics world's ProcessRaycast unless a test or a
// tool puts its own in.
class IParticleRaycaster {
public:
    virtual ~IParticleRaycaster() = default;
    virtual bool ProcessRaycast(const Engine::Segment& ray, Physics::CollisionMask mask, Physics::RaycastMode mode,
                                std::vector<Physics::RaycastResult>& results, bool stopImmediately) = 0;
};

// What a pool needs of the world that owns it: the engine clock (the frame's scaled ticks age
// the particles), the world's random generator and its physics. All must outlive the pool.
class ParticleGame {
public:
    ParticleGame(const Engine::IEngineTime& time, Engine::EngineRandom& random, Physics::PhysicsSystem* physics)
        : time(&time), random(&random), physics(physics)
    {
    }
    ParticleGame(const Engine::IEngineTime& time, Engine::EngineRandom& random, IParticleRaycaster& raycaster)
        : time(&time), random(&random), raycaster(&raycaster)
    {
    }
    // Raises ArgumentException for a world without a random generator.
    static ParticleGame Of(Engine::GameSystem& game);

    const Engine::IEngineTime& Time() const { return *time; }
    Engine::EngineRandom& Random() const { return *random; }
    // False (no hit) for a world without physics.
    bool ProcessRaycast(const Engine::Segment& ray, Physics::CollisionMask mask, Physics::RaycastMode mode,
                        std::vector<Physics::RaycastResult>& results) const;

private:
    const Engine::IEngineTime* time;
    Engine::EngineRandom* random;
    Physics::PhysicsSystem* physics = nullptr;
    IParticleRaycaster* raycaster = nullptr;
};

// What drawing a pool reads of the batch manager: the interpolation fraction between the last
// two game steps and the pixel batch that draws line particles. Sprite particles go to the
// fast sprite batch through their sheets.
struct ParticleBatches {
    float lerp = 0.0f;
    Graphics::PixelBatch* pixels = nullptr;

    static ParticleBatches Of(Graphics::BatchManager& batches);
};

using CPUParticleSystemBirthEvent = ParticleEvent<int32_t>;
using CPUParticleSystemRaycastEvent = ParticleEvent<int32_t, std::vector<Physics::RaycastResult>&>;
using CPUParticleSystemDeathEvent = ParticleEvent<int32_t>;

// A fixed-capacity pool of short-lived particles kept as one array per property; the live
// particles are always indices [0, UsedParticles()). Positions move in Update (once per game
// step), ages in Draw (once per drawn frame, by the frame's scaled time).
class CPUParticleSystem {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    using Sprite = Graphics::Sprite;
    template <class T>
    using CurvePtr = std::shared_ptr<ParticleCurve<T>>;

    static constexpr uint32_t maxAllowedDeltaTicks = 20'000'000;
    // The age of a killed particle: one more maximal age step still fits in 32 bits.
    static constexpr uint32_t killedTicks = 0xFECED2FFu;
    static constexpr float maxParticleDuration = static_cast<float>(killedTicks * 1e-7);

    // raycastResults is the world's shared scratch list (its main-thread buffers); it must
    // outlive the pool. max < 0 raises ArgumentOutOfRangeException.
    CPUParticleSystem(const ParticleGame& game, std::vector<Physics::RaycastResult>& raycastResults, int32_t max);
    CPUParticleSystem(Engine::GameSystem& system, std::vector<Physics::RaycastResult>& raycastResults, int32_t max);
    CPUParticleSystem(const CPUParticleSystem&) = delete;
    CPUParticleSystem& operator=(const CPUParticleSystem&) = delete;

    int32_t UsedParticles() const { return usedParticles; }
    int32_t MaxParticles() const { return maxParticles; }

    // Setting a curve sets it up for this pool's capacity; null switches the property off.
    const CurvePtr<Color>& ColorCurve() const { return colorCurve; }
    void SetColorCurve(CurvePtr<Color> curve) { Install(colorCurve, std::move(curve)); }
    const CurvePtr<int32_t>& RotationCurve() const { return rotationCurve; }
    void SetRotationCurve(CurvePtr<int32_t> curve) { Install(rotationCurve, std::move(curve)); }
    const CurvePtr<Vector2>& DirectionCurve() const { return directionCurve; }
    void SetDirectionCurve(CurvePtr<Vector2> curve) { Install(directionCurve, std::move(curve)); }
    const CurvePtr<Vector2>& ScaleCurve() const { return scaleCurve; }
    void SetScaleCurve(CurvePtr<Vector2> curve) { Install(scaleCurve, std::move(curve)); }
    const CurvePtr<Vector2>& AccelerationCurve() const { return accelerationCurve; }
    void SetAccelerationCurve(CurvePtr<Vector2> curve) { Install(accelerationCurve, std::move(curve)); }
    const CurvePtr<float>& LifeCurve() const { return lifeCurve; }
    void SetLifeCurve(CurvePtr<float> curve) { Install(lifeCurve, std::move(curve)); }
    const CurvePtr<const Sprite*>& AnimationCurve() const { return animationCurve; }
    void SetAnimationCurve(CurvePtr<const Sprite*> curve) { Install(animationCurve, std::move(curve)); }

    CPUParticleSystemBirthEvent& OnBirth() { return onBirth; }
    CPUParticleSystemRaycastEvent& OnRaycast() { return onRaycast; }
    CPUParticleSystemDeathEvent& OnDie() { return onDie; }

    // Spawning; a full pool ignores the particle. Rotations are radians; lifeMul is the life
    // in seconds; userData may be null.
    void AddParticleAutoAngle(Vector2 position, Vector2 velocity, Engine::GameObject* userData, float lifeMul);
    void AddParticleAutoAngle(Vector2 position, Vector2 velocity, Color color, Engine::GameObject* userData,
                              float lifeMul);
    void AddParticle(Vector2 position, Vector2 velocity, float rotation, Engine::GameObject* userData, float lifeMul);
    void AddParticle(Vector2 position, Vector2 velocity, Color color, float rotation, Engine::GameObject* userData,
                     float lifeMul);
    void AddParticle(Vector2 position, Vector2 velocity, Vector2 scale, Color color, float rotation,
                     Engine::GameObject* userData, float lifeMul);
    void AddParticleCore(Vector2 position, Vector2 velocity, Vector2 scale, Color color, float rotation,
                         Engine::GameObject* userData, float lifeMul);
    void Explode(Vector2 position, int32_t amount, float velocityRandom, Vector2 velocityOffset, Color color,
                 float lifeMul, float angleRandom);
    void Explode(Vector2 position, int32_t amount, float velocityRandom, Vector2 velocityOffset, float lifeMul,
                 float angleRandom);

    // Once per game step: move, cast, remove the dead.
    void Update();
    // Once per drawn frame: age, compute the drawn properties, queue sprites or lines.
    void Draw(const ParticleBatches& batches);
    void Draw(Graphics::BatchManager& batches);
    // Drops every particle without OnDie.
    void Clear();
    // The particle dies in the next Update's removal pass. index must be a live particle
    // (ArgumentOutOfRangeException otherwise), as for RemoveParticle.
    void KillParticle(int32_t index);
    // Raises OnDie, then moves the last live particle into index.
    void RemoveParticle(int32_t index);

    Physics::RaycastMode raycastMode = Physics::RaycastMode::INTERSECT_AT_START;
    // NONE switches ray casts off.
    Physics::CollisionMask raycastMask = Physics::CollisionMask::NONE;

    // The per-particle arrays, each MaxParticles() long; element i describes particle i.
    std::span<Engine::Handle<>> UserData() { return userData; }
    std::span<Color> InherentColors() { return inherentColors; }
    std::span<int32_t> Rotations() { return rotations; }
    std::span<Vector2> Positions() { return positions; }
    std::span<Vector2> OldPositions() { return oldPositions; }
    std::span<Vector2> Directions() { return directions; }
    std::span<Vector2> Velocities() { return velocities; }
    std::span<Vector2> Scale() { return scale; }
    std::span<Vector2> Accelerations() { return accelerations; }
    std::span<float> Lives() { return lives; }
    std::span<const Sprite*> Animations() { return animations; }
    std::span<Vector2> StartPositions() { return startPositions; }
    std::span<float> LifeMultipliers() { return lifeMultipliers; }
    std::span<uint32_t> Ticks() { return ticks; }
    std::span<float> NormalizedTimes() { return normalizedTimes; }
    std::span<float> BounceTimeOffsets() { return bounceTimeOffsets; }
    std::span<float> RotationRandoms() { return rotationRandoms; }
    std::span<float> ColorRandoms() { return colorRandoms; }
    std::span<float> ScaleRandoms() { return scaleRandoms; }
    std::span<float> AccelerationRandoms() { return accelerationRandoms; }
    std::span<float> LifeRandoms() { return lifeRandoms; }
    std::span<float> VelocityRandoms() { return velocityRandoms; }
    std::span<float> DirectionRandoms() { return directionRandoms; }
    std::span<float> AnimationRandoms() { return animationRandoms; }
    // The final colours of the last Draw when a colour curve is set.
    std::span<const Color> DrawnColors() const { return tmpColors; }

private:
    template <class T>
    void Install(CurvePtr<T>& slot, CurvePtr<T> curve)
    {
        if (curve)
            curve->SetupBuffers(maxParticles);
        slot = std::move(curve);
    }
    void CheckIndex(int32_t index, const char* operation) const;
    void CastRays();
    void DrawSprites(const ParticleBatches& batches, std::span<const Color> colors);
    void DrawLines(const ParticleBatches& batches, std::span<const Color> colors);

    ParticleGame game;
    std::vector<Physics::RaycastResult>& tmpRaycast;
    int32_t usedParticles = 0;
    int32_t maxParticles;

    std::vector<Engine::Handle<>> userData;
    std::vector<Color> inherentColors;
    std::vector<int32_t> rotations;
    std::vector<Vector2> positions;
    std::vector<Vector2> oldPositions;
    std::vector<Vector2> directions;
    std::vector<Vector2> velocities;
    std::vector<Vector2> scale;
    std::vector<Vector2> accelerations;
    std::vector<float> lives;
    std::vector<const Sprite*> animations;
    std::vector<Vector2> startPositions;
    std::vector<float> lifeMultipliers;
    std::vector<uint32_t> ticks;
    std::vector<float> normalizedTimes;
    std::vector<float> bounceTimeOffsets;
    std::vector<float> rotationRandoms;
    std::vector<float> colorRandoms;
    std::vector<float> scaleRandoms;
    std::vector<float> accelerationRandoms;
    std::vector<float> lifeRandoms;
    std::vector<float> velocityRandoms;
    std::vector<float> directionRandoms;
    std::vector<float> animationRandoms;

    std::vector<Color> tmpColors;
    std::vector<int32_t> tmpRotations;
    float tmpLife[1] = {1.0f};
    float tmpLifeRandom[1] = {0.0f};
    float tmpNormalizedTime[1] = {0.0f};

    CurvePtr<Color> colorCurve;
    CurvePtr<int32_t> rotationCurve;
    CurvePtr<Vector2> directionCurve;
    CurvePtr<Vector2> scaleCurve;
    CurvePtr<Vector2> accelerationCurve;
    CurvePtr<float> lifeCurve;
    CurvePtr<const Sprite*> animationCurve;

    CPUParticleSystemBirthEvent onBirth;
    CPUParticleSystemRaycastEvent onRaycast;
    CPUParticleSystemDeathEvent onDie;
};

} // namespace Zividuz::Particles
