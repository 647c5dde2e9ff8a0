/*
 * Adapts one GameSystem to IHumanWorld, so that code for humans can ask for the clock, randomness,
 * sprites, sounds, physics and camera without holding a game system itself. It keeps the address
 * of the game it is given, so that game must outlive it, and so must every use of the interface.
 * Its own state is small: a verlet world it owns and one list of bodies that all callers of
 * TmpBodies share.
 */
#pragma once
// The humans' world over a running game system and its engine host.
#include "gameplay/objects/humans/IHumanWorld.h"
#include "gameplay/objects/verlets/VerletObject.h"

#include <memory>

namespace Zividuz::Engine {
class GameSystem;
}

namespace Zividuz::Gameplay::Objects {

class GameHumanWorld final : public IHumanWorld {
public:
    // Takes a reference, so the stored pointer starts out non-null, and takes no ownership of the
    // game.
    explicit GameHumanWorld(Engine::GameSystem& game) : game(&game) {}

    const Engine::IEngineTime& Clock() override;
    Engine::EngineRandom& Random() override;
    Graphics::SpriteCollection& Sprites(const std::string& name) override;
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override;
    void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) override;
    void SpawnFlame(Framework::Vector2 position, Framework::Vector2 velocity, Engine::GameObject* source) override;
    uint64_t FrameCounter() override;
    Scene::Lighting* Lighting() override;
    Physics::PhysicsSystem& PhysicsWorld() override;
    // The result may be null: Human::InitializeCore tests it and makes no scream source when there
    // is no sound system.
    Sounds::SoundSystem* SoundSystem() override;
    Sounds::IAISoundPropagation* AISound() override;
    void SpawnSparks(Framework::Vector2 position, int32_t count, Framework::Vector2 velocity, float speed,
                     Framework::Color color) override;
    Scene::Level* Level() override;
    std::optional<Engine::AABB> CurrentChamber() override;
    Engine::Controller* PlayerControls() override;
    // Hands out the same vector on every call, so its contents last only until the next user fills
    // it. Human::InitializeCore keeps the address, which ties this object's lifetime to the humans
    // set up with it.
    std::vector<Physics::Body*>& TmpBodies() override { return tmpBodies; }
    bool IsPanicPropagatorOnDuty() override;
    double SecondsSinceStart() override;
    bool IsEnemyDetectorOnDuty() override;
    std::optional<Engine::AABB> CameraBoundsWithinChamber() override;
    bool IsAIDisabledBySweep() override;
    void ShakeCamera(float amplitude, float duration) override;
    void DirectionalShakeCamera(Framework::Vector2 direction, float duration) override;
    Framework::Vector2 CameraCenter() override;
    void AddChamberAmbientColor(Framework::Color color, float amount) override;
    void PlayControllerVibration(const Engine::VibrationSetting& curve, float timeScaleDistribution,
                                 float intensityDistribution, float strength) override;
    ParticleSystemSet* Particles() override;
    IVerletWorld* VerletWorld() override;
    Graphics::Spritesheet& HumanSpritesheet(const std::string& name) override;
    bool IsVisible(const Engine::AABB& box) override;
    Engine::Materials::MaterialSystem* Materials() override;
    Gameplay::VariantEnemy* VariantEnemy() override;
    std::unique_ptr<Engine::HotReloadMonoAsset<Framework::Texture2D>> LoadHumanColors() override;
    std::optional<Engine::AABB> VisibleBounds() override;
    bool DebugActiveShooter() override;
    void NotifyHumanKill(Framework::Vector2 position) override;
    bool SpeedHurt(bool canHurt, Framework::Vector2 positionDifference, Framework::Vector2 velocityDifference,
                   Engine::GameObject* aggressor, Physics::Body& target, float factor) override;
    bool IsLoadingFromSave() override;
    bool FirstHeadRippedOff() override;
    void SetFirstHeadRippedOff(bool value) override;
    void UnlockFirstHeadRippedOff() override;

    // Constness covers the pointer and not the game behind it, so even a const world gives mutable
    // access.
    Engine::GameSystem& Game() const { return *game; }

private:
    Engine::GameSystem* game;
    // Empty after construction, since the constructor leaves it alone.
    std::unique_ptr<IVerletWorld> verlets;
    std::vector<Physics::Body*> tmpBodies;
};

} // namespace Zividuz::Gameplay::Objects
