/*
 * Declares the adapter between a hive place and a running game system. It borrows the game system
 * but owns what it adds to it: the verlet world, the checkpoint saves, the handle of the growth
 * loop and the stand-by circuit and overworld. Saves() and Verlets() are answered directly from
 * members set up by the constructor, while the other overrides look up their service in the game
 * at each call.
 */
#pragma once
// The hive place's world over a running game system and its host.
#include "gameplay/objects/verlets/GameVerletWorld.h"
#include "gameplay/objects/hive/IHivePlaceWorld.h"
#include "gameplay/objects/baseobjects/Checkpoint.h"
#include "sound/Sound.h"

#include <memory>

namespace Zividuz::Engine {
// A forward declaration is enough, since the header uses GameSystem only by reference and pointer.
class GameSystem;
}

namespace Zividuz::Gameplay::Objects {

// The return type tells callers what to expect: a pointer may be null and must be tested, while a
// reference getter either throws or supplies an object owned here.
class GameHivePlaceWorld final : public IHivePlaceWorld {
public:
    explicit GameHivePlaceWorld(Engine::GameSystem& game);
    // Defined in the .cpp, where Circuit and OverworldState are complete types, as their
    // unique_ptr members need for deletion.
    ~GameHivePlaceWorld() override;

    const Engine::IEngineTime& Clock() override;
    double SecondsSinceStart() override;
    Engine::EngineRandom& Random() override;
    Physics::PhysicsSystem& PhysicsWorld() override;
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override;
    void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* description) override;
    std::string_view Translate(const Engine::LocToken& token) override;
    int32_t CoverFrames(const std::string& name) override;
    Graphics::SpriteCollection& Sprites(const std::string& name) override;
    Framework::Texture2D* LoadTexture(const std::string& name) override;
    Scene::Level& Level() override;
    OverworldState& Overworld() override;
    int32_t WormsStored() override;
    Logic::Circuit& Circuit() override;
    BaseObjects::ICheckpointSaves* Saves() override { return saves.get(); }
    PlayerManager* Players() override;
    bool IsCameraSweeping() override;
    bool IsVisible(const Engine::AABB& box) override;
    void Sweep(const Engine::CameraSweep& script) override;
    void Shake(float amplitude, float duration) override;
    void Burst(HiveParticle particle, Framework::Vector2 position, int32_t count, float spread, Framework::Color color,
               float lifeFactor, float angleFactor) override;
    void RegrowNode(Zividuz& creature) override;
    void StartWorm(Framework::Vector2 start, Zividuz& creature) override;
    IVerletWorld& Verlets() override { return verlets; }
    uint64_t PhysicsFrame() override;
    void StartGrowthLoop(Framework::Vector2 position, float loop, float pan) override;
    void MoveGrowthLoop(Framework::Vector2 position, float pan) override;
    void StopGrowthLoop() override;
    std::unique_ptr<Engine::HotReloadMonoAsset<Framework::Effect>> LoadGlowEffect() override;
    Scene::Lighting* Lighting() override;
    std::unique_ptr<IGoalCommon> MakeGoalCommon() override;
    void Discharge(Framework::Vector2 position, Framework::Vector2 target, Framework::Vector2 direction,
                   int32_t count) override;
    void AddSmoke(Framework::Vector2 position, Framework::Vector2 velocity, Framework::Color color,
                  float rotation) override;
    // The running growth loop; null when none runs.
    Sounds::Sound* GrowthSound() const { return growthSound.Value(); }

private:
    // Borrowed from the constructor's argument, so the game system must outlive this object.
    Engine::GameSystem* game;
    // Held by value: the reference from Verlets() is valid only as long as this world.
    GameVerletWorld verlets;
    Sounds::SoundHandle growthSound;
    // Belongs to the sound in growthSound. It is -1 until a loop is first created and keeps its
    // last value after a stop, so use it only while the handle yields a sound.
    int growthPanIndex = -1;
    // Null unless the game system is the level world.
    std::unique_ptr<BaseObjects::ICheckpointSaves> saves;
    // A game system without a circuit or an overworld (the sandbox) gives the nest its own: its
    // switch then drives nothing and every level counts as unvisited.
    std::unique_ptr<Logic::Circuit> ownCircuit;
    std::unique_ptr<OverworldState> ownOverworld;
};

} // namespace Zividuz::Gameplay::Objects
