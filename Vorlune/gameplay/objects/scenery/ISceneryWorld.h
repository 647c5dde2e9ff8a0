#pragma once
// What the pools, rain areas, fogs and lightning bolts reach of the running level: the clock,
// generator, physics, sounds, circuit, lighting, weather, camera, particles and settings.
// MakeGameSceneryWorld fills it over a running game; tests fill it over their headless world.
#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Framework {
class ContentManager;
}
namespace Zividuz::Engine {
struct AABB;
class EngineRandom;
class GameSystem;
class HotReloadManager;
class IEngineTime;
} // namespace Zividuz::Engine
namespace Zividuz::Physics {
class PhysicsSystem;
}
namespace Zividuz::Scene {
class Chamber;
class Lighting;
} // namespace Zividuz::Scene
namespace Zividuz::Sounds {
class IAISoundPropagation;
class SoundDescription;
class SoundSystem;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

// The wall clock the rain seeds itself from, apart so that tests can fix it.
class IWallClock {
public:
    virtual ~IWallClock() = default;
    // The current date and time as a 64-bit value.
    virtual int64_t Now() const = 0;
};

class ISceneryWorld {
public:
    virtual ~ISceneryWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    // Null when the banks have no such event.
    virtual Sounds::SoundDescription* FindSoundDescription(const std::string& path) = 0;
    // Either may be null: silent, and nobody hears.
    virtual Sounds::SoundSystem* SoundSystem() = 0;
    virtual Sounds::IAISoundPropagation* AISound() = 0;
    virtual Logic::Nodes::State& NewState(float value) = 0;
    // Null: no lights. The game, when there is one, for the lights' own use.
    virtual Scene::Lighting* Lighting() = 0;
    virtual Engine::GameSystem* Game() = 0;
    // Null when the world has no weather.
    virtual std::optional<float> Wind() = 0;
    virtual bool IsOnScreen(const Engine::AABB& box) = 0;
    virtual void ShakeCamera(float amplitude, float duration) = 0;
    // The chamber the camera is in; null for none.
    virtual Scene::Chamber* CurrentChamber() = 0;
    // The engine's game-step counter.
    virtual uint64_t StepCounter() = 0;
    // Engine ticks (100 ns) since the game mode started.
    virtual int64_t TicksSinceModeStart() = 0;
    virtual void AddWaterSplash(Framework::Vector2 position, Framework::Vector2 velocity, Framework::Color color,
                                float rotation) = 0;
    virtual const IWallClock& WallClock() = 0;
    // The fog layers are drawn only while the settings say so.
    virtual bool IsFogEnabled() = 0;
    // Null when nothing is drawn (no graphics device).
    virtual Engine::HotReloadManager* HotReload() = 0;
    virtual Framework::ContentManager* Content() = 0;
};

// The world over a running game system (GameSceneryWorld.cpp).
std::unique_ptr<ISceneryWorld> MakeGameSceneryWorld(Engine::GameSystem& game);

} // namespace Zividuz::Gameplay::Objects
