#pragma once
#include "Color.h"
#include "Vector2.h"
#include "engine/services/ISoundSystem.h"
#include "engine/time/SweepFloat.h"
#include "gameplay/IParticleSetWorld.h"
#include "materials/IMaterialParticles.h"
#include "particles/CPUParticleSystem.h"
#include "particles/ParticleCurves.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Zividuz::Gameplay {

// The game's particle effects: 24 pools, each set up once for one kind of effect, with the
// lights, sounds and per-slot state those effects need. Gameplay spawns into the pools through
// the accessors; what happens after birth (convection, children, hits, damage, decals) is done
// here, once per game step, and the pools are drawn in three passes.
class ParticleSystemSet final : public Engine::Materials::IMaterialParticles {
public:
    using Pool = Particles::CPUParticleSystem;
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;

    static constexpr int32_t flamePilotCount = 100;
    static constexpr int32_t flameCount = 5000;
    static constexpr uint64_t flameMask = 0x10A046;
    static constexpr float flameSparksFramerateThreshold = 0.0181818f;
    static constexpr int32_t bubbleCount = 1000;
    static constexpr uint64_t glassMask = 0x81051;

    static const Vector2 flameVortexDirectionA;
    static const Vector2 flameVortexDirectionB;
    static const Vector2 flameSparkVortexDirection;
    static const Vector2 pressurizedSmokeVortexDirection;
    static const Vector2 flamePilotAcceleration;
    static const Vector2 flameAcceleration;
    static const Vector2 flameSparkAcceleration;
    static const Vector2 pressurizedSmokeAcceleration;

    // The colour from begin to end by the square of the normalised age.
    class SmokeColor : public Particles::ParticleCurve<Color> {
    public:
        SmokeColor(Color begin, Color end) : begin(begin), end(end) {}
        void ComputeForAll(Pool& system, std::span<Color> property, std::span<const float> random,
                           std::span<const float> normalizedTime, int32_t count) override;
        const Color begin;
        const Color end;
    };

    // Draws pilots white and shines pilot slot i's light with the pilot's colour of age.
    class FlamePilotLight : public Particles::ParticleCurve<Color> {
    public:
        FlamePilotLight(IParticleSetWorld& lighting, std::span<const int32_t> lights)
            : lighting(lighting), lights(lights)
        {
        }
        static Color ColorAt(float t);
        void ComputeForAll(Pool& system, std::span<Color> property, std::span<const float> random,
                           std::span<const float> normalizedTime, int32_t count) override;

        static constexpr Color a{204, 51, 0, 255};
        static constexpr Color b{127, 25, 0, 255};
        static constexpr Color c{0, 0, 0, 0};

    private:
        IParticleSetWorld& lighting;
        std::span<const int32_t> lights;
    };

    // A spinning casing: ten turns of its frames per life from a random phase while it moves,
    // the last frame once it rests.
    class CasingAnimation : public Particles::Curves::SpriteCurve {
    public:
        CasingAnimation(const Graphics::SpriteCollection* sprites, int32_t capacity)
            : sprites(sprites), animations(static_cast<std::size_t>(capacity < 0 ? 0 : capacity))
        {
        }
        void ComputeForAll(Pool& system, std::span<const Graphics::Sprite*> property, std::span<const float> random,
                           std::span<const float> normalizedTime, int32_t count) override;
        const Graphics::SpriteCollection* const sprites;
        std::vector<int32_t> animations;
    };

    // A bubble's size: growing over the first fifth of its life, larger near the surface
    // (invDepths, one factor per bubble slot).
    class BubbleDepthScaleCurve : public Particles::ParticleCurve<Vector2> {
    public:
        explicit BubbleDepthScaleCurve(std::span<const float> invDepths) : invDepths(invDepths) {}
        void ComputeForAll(Pool& system, std::span<Vector2> property, std::span<const float> random,
                           std::span<const float> normalizedTime, int32_t count) override;
        const std::span<const float> invDepths;
    };

    // Builds every effect; a missing sprite collection raises the sheets' KeyNotFoundException.
    explicit ParticleSystemSet(IParticleSetWorld& world);
    ParticleSystemSet(const ParticleSystemSet&) = delete;
    ParticleSystemSet& operator=(const ParticleSystemSet&) = delete;

    Pool& Blood() override { return *blood; }
    Pool& Gibs() { return *gibs; }
    // The droplets' trails: the set alone spawns them; tests read them.
    Pool& BloodChildren() { return *bloodChildren; }
    Pool& Discharge() { return *discharge; }
    Pool& Sparks() override { return *sparks; }
    Pool& FlamePilots() { return *flamePilots; }
    Pool& Flames() { return *flames; }
    Pool& FlameSparks() { return *flameSparks; }
    Pool& Smoke() override { return *smoke; }
    Pool& PressurizedSmoke() { return *pressurizedSmoke; }
    Pool& Nuclear() { return *nuclear; }
    Pool& Bubbles() { return *bubbles; }
    Pool& Rubble() override { return *rubble; }
    Pool& WaterSplash() { return *waterSplash; }
    Pool& Generic() override { return *generic; }
    Pool& GlassShards() { return *glassShards; }
    Pool& Bullets() { return *bullets; }
    Pool& Buckshot() { return *buckshot; }
    Pool& BulletImpactSmoke() override { return *bulletImpactSmoke; }
    Pool& Casings() { return *casings; }
    Pool& ShotgunShells() { return *shotgunShells; }
    Pool& MinigunFlameCone() { return *minigunFlameCone; }
    Pool& MachineGunFlameCone() { return *machineGunFlameCone; }
    Pool& PistolFlameCone() { return *pistolFlameCone; }

    // One game step.
    void Update();
    // The three passes: smoke first, then the alpha-blended and the additive ones.
    void DrawSmoke(IParticleSetBatches& batches);
    void Draw(IParticleSetBatches& batches);
    void DrawAdditive(IParticleSetBatches& batches);

    // A lightning bolt of length particles from position, bending towards the target unless it
    // is a fork (branch > 0); a root bolt also shakes the camera, flashes the light and smokes.
    void SpawnDischarge(Vector2 position, Vector2 targetPosition, Vector2 direction, Vector2 wind, int32_t length,
                        float life, float shake, int32_t branch);
    bool IsLightningVisible() const { return isLightningVisible; }
    float LightningFlash() const { return lightningFlash.current; }
    int32_t DischargeLight() const { return dischargeLight; }
    Vector2 DischargeLightPosition() const { return lightPosition; }
    float DischargeLightRadius() const { return lightRadius; }
    // Per bubble slot: the size factor from its depth.
    std::span<float> BubbleInvDepth() { return bubbleInvDepth; }

    // Convection: the velocity turned by direction (mirrored by the particle's direction
    // random), more so the older it is, plus the acceleration and 1 % drag.
    static void ProcessConvection(Pool& system, Vector2 convectionDirection, Vector2 acceleration);
    static void ProcessSingleParticleConvection(Vector2 convectionDirection, Vector2 acceleration,
                                                std::span<const float> normalizedTimes, std::span<Vector2> velocities,
                                                std::span<const float> directionRandoms, int32_t index);
    // A child of another effect one pixel behind a moving parent; false when none was added.
    bool SpawnChildParticles(Pool& system, int32_t index, int32_t& counter, float normalizedTime, uint64_t emitBits,
                             int32_t soundBits, Pool* childParticles, Engine::SoundDescription birthSound,
                             float velocityScaler);
    // Quenches a particle in a water body; false (nothing done) for any other body.
    static bool ProcessWaterBoiling(Pool& flames, Pool& smoke, Pool& bubbles, Engine::EngineRandom& random,
                                    int32_t index, Physics::Body& body);

    // The smoke-puff dice: the next roll of the xorshift, in [0, 1).
    float RollSmokeDice();
    uint32_t FlameSeed() const { return flameSeed; }
    int32_t PilotLight(int32_t slot) const { return lights[static_cast<std::size_t>(slot)]; }

private:
    using ResultList = std::vector<Physics::RaycastResult>;

    std::unique_ptr<Pool> MakePool(int32_t capacity);
    const Graphics::SpriteCollection* Collection(const char* name);

    void SetupBloodParticles();
    void SetupWeaponParticles();
    void SetupFlameParticles();
    void SetupMiscParticles();
    void SetupDischargeParticles();

    void UpdateFlameParticles();
    void ProcessFlameParticles(int32_t count);
    void ProcessFlamePilotParticles(int32_t count);
    void UpdateWeaponParticles();
    void UpdateBloodParticles();
    void UpdateDischargeParticles();
    void UpdateMiscParticles();
    void ProcessBloodParticles(Pool& system, int32_t count);
    void ProcessBubbles();

    void DrawFlameParticlesSmoke(IParticleSetBatches& batches);
    void DrawFlameParticlesAdditive(IParticleSetBatches& batches);
    void DrawWeaponParticles(IParticleSetBatches& batches);
    void DrawWeaponParticlesSmoke(IParticleSetBatches& batches);
    void DrawWeaponParticlesAdditive(IParticleSetBatches& batches);
    void DrawBloodParticles(IParticleSetBatches& batches);
    void DrawMiscParticles(IParticleSetBatches& batches);
    void DrawMiscParticlesAdditive(IParticleSetBatches& batches);
    void DrawDischargeParticles(IParticleSetBatches& batches);

    void Flames_OnBirth(int32_t index);
    void Flames_OnRaycast(int32_t index, ResultList& results);
    void Sparks_OnRaycast(int32_t index, ResultList& results);
    void FlamePilots_OnRaycast(int32_t index, ResultList& results);
    void Bullets_OnRaycast(int32_t index, ResultList& results);
    void Buckshot_OnRaycast(int32_t index, ResultList& results);
    void RaycastBullets(Pool& system, int32_t index, ResultList& results, float hurt, float forceMultiplier,
                        bool splitCorpses);
    void SplitTarget(Engine::GameObject& target, Physics::Body* body, Vector2 position, Vector2 force, float age);
    void Casings_OnRaycast(int32_t index, ResultList& results);
    void Shells_OnRaycast(int32_t index, ResultList& results);
    void Casings_OnDie(int32_t index);
    void Shells_OnDie(int32_t index);
    void CasingHit(Pool& system, Engine::SoundDescription sound, int32_t index, ResultList& results);
    void CasingDeath(Pool& system, int32_t index);
    void BulletImpact(Vector2 position, Vector2 normal, Scene::MaterialType material);
    void PlaySound(Vector2 position, float volume, Engine::SoundDescription sound);
    void Gibs_OnRaycast(int32_t index, ResultList& results);
    void Gibs_OnDie(int32_t index);
    void Rubble_OnRaycast(int32_t index, ResultList& results);
    void Rubble_OnDie(int32_t index);
    void GlassShards_OnRaycast(int32_t index, ResultList& results);
    void Bubbles_OnDie(int32_t index);
    void Bounce(Pool& system, int32_t index, ResultList& results);
    // True when a level surface lies within 4 px below the position.
    bool RestsOnSurface(Vector2 position);
    void AddSmokePuff(Vector2 position, Vector2 velocity, Engine::GameObject* owner);

    IParticleSetWorld& game;
    Particles::ParticleGame poolGame;
    Engine::EngineRandom& random;
    std::vector<Physics::Body*>& tmpBodies;

    // In the order of declaration of the effects.
    std::unique_ptr<Pool> blood;
    std::unique_ptr<Pool> bloodChildren;
    std::unique_ptr<Pool> gibs;
    std::unique_ptr<Pool> discharge;
    std::unique_ptr<Pool> sparks;
    std::unique_ptr<Pool> flamePilots;
    std::unique_ptr<Pool> flames;
    std::unique_ptr<Pool> flameSparks;
    std::unique_ptr<Pool> smoke;
    std::unique_ptr<Pool> pressurizedSmoke;
    std::unique_ptr<Pool> nuclear;
    std::unique_ptr<Pool> bubbles;
    std::unique_ptr<Pool> rubble;
    std::unique_ptr<Pool> waterSplash;
    std::unique_ptr<Pool> generic;
    std::unique_ptr<Pool> glassShards;
    std::unique_ptr<Pool> bullets;
    std::unique_ptr<Pool> buckshot;
    std::unique_ptr<Pool> bulletImpactSmoke;
    std::unique_ptr<Pool> casings;
    std::unique_ptr<Pool> shotgunShells;
    std::unique_ptr<Pool> minigunFlameCone;
    std::unique_ptr<Pool> machineGunFlameCone;
    std::unique_ptr<Pool> pistolFlameCone;

    std::array<int32_t, flamePilotCount> lights{};
    std::shared_ptr<FlamePilotLight> pilotLight;
    std::vector<bool> flamesSmoke;
    Engine::SoundDescription flameBirthSound;
    Engine::SoundDescription boilingWater;
    Engine::SoundDescription casingSound;
    Engine::SoundDescription shellSound;
    int32_t childFlameCounter = 0;
    int32_t childFlameSparkCounter = 0;
    uint32_t flameSeed = 1;
    std::shared_ptr<CasingAnimation> casingAnimation;
    std::shared_ptr<CasingAnimation> shellAnimation;
    int32_t dischargeLight = 0;
    Engine::SweepFloat lightningFlash;
    bool isLightningVisible = false;
    Vector2 lightPosition;
    float lightRadius = 500.0f;
    std::vector<float> bubbleInvDepth;
};

} // namespace Zividuz::Gameplay
