#pragma once
// What a hive place reaches of the running level: clock, generators, physics, sounds, the level,
// the overworld, the circuit, the checkpoint saves, the player manager, the camera and the
// particle bursts. GameHivePlaceWorld fills it over a running game; tests use their own.
#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Framework {
class Effect;
class Texture2D;
}
namespace Zividuz::Engine {
class AABB;
class CameraSweep;
class EngineRandom;
class IEngineTime;
struct LocToken;
} // namespace Zividuz::Engine
namespace Zividuz::Physics {
class PhysicsSystem;
}
namespace Zividuz::Graphics {
class SpriteCollection;
}
namespace Zividuz::Scene {
class Level;
class Lighting;
}
namespace Zividuz::Graphics {
class BatchManager;
}
namespace Zividuz::Engine {
template <class T>
class HotReloadMonoAsset;
}
namespace Zividuz::Sounds {
class SoundDescription;
}
namespace Zividuz::Gameplay {
class OverworldState;
}
namespace Zividuz::Gameplay::Logic {
class Circuit;
}
namespace Zividuz::Gameplay::Objects::BaseObjects {
class ICheckpointSaves;
}

namespace Zividuz::Gameplay::Objects {

class IVerletWorld;
class PlayerManager;
class Zividuz;

// The goal's look that an overworld entry shares with the level goals: its box, its opening,
// the opening's light and the bulbs of the goals beaten.
class IGoalCommon {
public:
    virtual ~IGoalCommon() = default;
    virtual Engine::AABB GetAABB(const Engine::AABB& box) = 0;
    virtual void DrawAnus(Graphics::BatchManager& batches, Framework::Vector2 position) = 0;
    virtual void DrawAnusLight(Framework::Vector2 position, float strength) = 0;
    virtual void Draw(Graphics::BatchManager& batches, Framework::Vector2 position, int32_t beatenGoals,
                      int32_t goals) = 0;
};

// The particle effects a hive place bursts.
enum class HiveParticle { SPARKS, SMOKE, PRESSURIZED_SMOKE, RUBBLE };

class IHivePlaceWorld {
public:
    virtual ~IHivePlaceWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    // Seconds since the running world started.
    virtual double SecondsSinceStart() = 0;
    // The game's generator.
    virtual Engine::EngineRandom& Random() = 0;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    virtual Sounds::SoundDescription* FindSoundDescription(const std::string& path) = 0;
    virtual void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* description) = 0;
    virtual std::string_view Translate(const Engine::LocToken& token) = 0;
    // The frame count of a sprite collection; a missing one fails with the sheets' key error.
    virtual int32_t CoverFrames(const std::string& name) = 0;
    // A texture of the content; null without a graphics device.
    virtual Framework::Texture2D* LoadTexture(const std::string& name) = 0;
    // A sprite collection; a missing one fails with the sheets' key error.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    virtual Scene::Level& Level() = 0;
    virtual OverworldState& Overworld() = 0;
    // The overworld's stored worms as the creature reads them.
    virtual int32_t WormsStored() = 0;
    virtual Logic::Circuit& Circuit() = 0;
    // The level world's save manager; null for any other game system.
    virtual BaseObjects::ICheckpointSaves* Saves() = 0;
    virtual PlayerManager* Players() = 0;
    virtual bool IsCameraSweeping() = 0;
    // The box overlaps what the camera shows of its chamber.
    virtual bool IsVisible(const Engine::AABB& box) = 0;
    // The camera plays the script on its own sweep.
    virtual void Sweep(const Engine::CameraSweep& script) = 0;
    virtual void Shake(float amplitude, float duration) = 0;
    virtual void Burst(HiveParticle particle, Framework::Vector2 position, int32_t count, float spread,
                       Framework::Color color, float lifeFactor, float angleFactor) = 0;
    // One node regrown from the stored worms (the growth of the creature).
    virtual void RegrowNode(Zividuz& creature) = 0;
    // One worm running from the start toward the creature, only for the show.
    virtual void StartWorm(Framework::Vector2 start, Zividuz& creature) = 0;

    // The tendrils' world.
    virtual IVerletWorld& Verlets() = 0;
    // The engine's physics step count.
    virtual uint64_t PhysicsFrame() = 0;
    // The nest's growth loop ("sounds/hive/hive_growth"), one per world: started with its two
    // parameters at the position (a running one stops first), moved with its pan while alive,
    // stopped with fade-out and released.
    virtual void StartGrowthLoop(Framework::Vector2 position, float loop, float pan) = 0;
    virtual void MoveGrowthLoop(Framework::Vector2 position, float pan) = 0;
    virtual void StopGrowthLoop() = 0;
    // The glow effect, watched for reloads; null without a graphics device.
    virtual std::unique_ptr<Engine::HotReloadMonoAsset<Framework::Effect>> LoadGlowEffect() = 0;
    // Null without lights.
    virtual Scene::Lighting* Lighting() = 0;
    // The goal's look for an overworld entry; null while the level goals are not part of the game.
    virtual std::unique_ptr<IGoalCommon> MakeGoalCommon() = 0;
    // An electric discharge of count particles from the position toward the target, starting
    // in the direction; nothing without particles.
    virtual void Discharge(Framework::Vector2 position, Framework::Vector2 target, Framework::Vector2 direction,
                           int32_t count) = 0;
    // One smoke particle (scale 1, life 1).
    virtual void AddSmoke(Framework::Vector2 position, Framework::Vector2 velocity, Framework::Color color,
                          float rotation) = 0;
};

} // namespace Zividuz::Gameplay::Objects
