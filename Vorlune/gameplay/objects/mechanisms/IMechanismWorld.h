#pragma once
// What the level's mechanisms (doors, gates, lifts, switches) need of the running level. Each
// mechanism adds only the members it uses; GameMechanismWorld fills it over a game system and
// tests fill it over their headless world.
#include "engine/math/AABB.h"
#include "engine/objects/Owned.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Engine {
class ControlsLayout;
class EngineRandom;
class GameObject;
class GlyphedString;
class IGlyphedStringHost;
struct LocToken;
class GameSystem;
class IEngineTime;
class CameraSweep;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class SpriteCollection;
}
namespace Framework {
class SpriteFont;
}
namespace Zividuz::Postprocessing {
class CellsEffect;
}
namespace Zividuz::Physics {
class PhysicsSystem;
struct RaycastResult;
} // namespace Zividuz::Physics
namespace Zividuz::Scene {
class Lighting;
}
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSystem;
class IAISoundPropagation;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
class Filter;
} // namespace Zividuz::Gameplay::Logic::Nodes
namespace Zividuz::Scene {
class Lighting;
}
namespace Zividuz::Scene {
class Chamber;
}
namespace Zividuz::Scene {
class Level;
}

namespace Zividuz::Gameplay::Objects {

class ILightHaloWorld;

class IObstacleWorld;

class IMechanismWorld {
public:
    enum class Particles : int32_t { SMOKE, SPARKS, GLASS_SHARDS };
    // A foreground tile: its top-left corner and whether it is a ladder.
    struct Tile {
        Framework::Vector2 topLeft;
        bool canClimb = false;
    };

    virtual ~IMechanismWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    // A missing name fails with the sprite container's KeyNotFoundException.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    // Null when the banks have no such event (the sound system says so).
    virtual Sounds::SoundDescription* FindSoundDescription(const std::string& path) = 0;
    // Either may be null: no motor sound, nobody hears.
    virtual Sounds::SoundSystem* SoundSystem() = 0;
    virtual Sounds::IAISoundPropagation* AISound() = 0;
    // A burst of count particles at up to speed, no base velocity; nothing without particles.
    virtual void Burst(Particles system, Framework::Vector2 position, int32_t count, float speed,
                       Framework::Color color) = 0;
    virtual void Shake(float amplitude, float duration) = 0;
    // A new node of the level's circuit.
    virtual Logic::Nodes::State& NewState(float value) = 0;

    // The power devices: the engine's step count, the level's lighting (null: no lights), a
    // filter node of the circuit, a discharge bolt (nothing without particles), the world of
    // the obstacles a device makes (a power node's cover) and what the camera shows.
    virtual uint64_t CurrentPhysicsFrame() = 0;
    virtual Scene::Lighting* Lighting() = 0;
    virtual Logic::Nodes::Filter& NewFilter(float input, float output) = 0;
    virtual void SpawnDischarge(Framework::Vector2 position, Framework::Vector2 target, Framework::Vector2 direction,
                                Framework::Vector2 wind, int32_t length, float life, float shake, int32_t branch) = 0;
    virtual IObstacleWorld& ObstacleWorld() = 0;
    virtual Engine::AABB CameraBounds() = 0;
    // Plain doors, block doors, flood gates and glass walls. A plain one-shot: the AI hears nothing.
    virtual void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound);
    // One particle of scale 1, rotation 0 and life factor 1; nothing without particles.
    virtual void AddParticle(Particles system, Framework::Vector2 position, Framework::Vector2 velocity,
                             Framework::Color color);
    // The foreground tile `columns` to the right of the one holding position; none outside the layer.
    virtual std::optional<Tile> ForegroundTile(Framework::Vector2 position, int32_t columns);
    // The world of a torn-off door wing, which the wing owns.
    virtual std::unique_ptr<IObstacleWorld> MakeObstacleWorld();
    // What light halos need; none here, so a car's lamp has no halo.
    virtual ILightHaloWorld* LightHaloWorld();
    // The level keeps the object; it joins the chamber's systems (and the running passes while
    // the chamber is active).
    virtual Engine::GameObject& AddToChamber(Scene::Chamber* chamber, Engine::Owned<Engine::GameObject> object);

    // Jammers, their receivers and charges: the running level (null: none), a sweep played on
    // the camera's own player (nothing without a camera) and the camera's chamber (null before
    // it has one).
    virtual Scene::Level* Level();
    virtual void PlaySweep(const Engine::CameraSweep& sweep);
    virtual Scene::Chamber* CameraChamber();
    // Portals, lasers and the palm lock: the object the level registered under a name (none
    // without a level), the one ray-cast list the main thread shares, the impersonation level of
    // the player's normal class, and what a hand laid on a reader belongs to.
    struct Hand {
        bool isHuman = false;
        bool isPossessed = false;
    };
    virtual Engine::GameObject* FindObject(const std::string& name);
    virtual std::vector<Physics::RaycastResult>& RaycastResults();
    virtual int32_t ImpersonationLevel();
    virtual Hand ReadHand(Engine::GameObject& object);
    // Tooltip triggers: the creature's or the possessed human's controls (null: none), whether
    // the player last used a gamepad and its vendor, the glyphs' host and the default font
    // (null: none), a token's text in the running language, whether an object is the player's
    // (a node of its creature or the human it possesses), whether the controls now drive the
    // creature, and the HUD's tooltip, which the caller keeps alive while it may be shown.
    virtual const Engine::ControlsLayout* Layout(bool impersonation);
    virtual bool IsGamepadInput();
    virtual int32_t GamepadVendor();
    virtual Engine::IGlyphedStringHost* GlyphHost();
    virtual const Framework::SpriteFont* DefaultFont();
    virtual std::string TokenText(const Engine::LocToken& token);
    virtual bool IsPlayer(const Engine::GameObject* object);
    virtual bool AreCreatureControls();
    virtual void ShowTooltip(const Engine::GlyphedString& text, float seconds);
    // Sequence entrances: smoke with a life factor (speed, base velocity zero, rotation
    // randomness 1), one pressurised-smoke particle with its rotation, the screen's cells
    // transition (null: none), leaving the level for another without beating it, and the
    // ad-hoc checkpoint save with the backup flag (false when it is refused or impossible).
    virtual void SmokeBurst(Framework::Vector2 position, int32_t count, float speed, Framework::Color color, float life);
    virtual void PressurizedSmoke(Framework::Vector2 position, Framework::Vector2 velocity, float rotation);
    virtual Postprocessing::CellsEffect* Cells();
    virtual void CompleteWithoutBeating(const std::string& nextLevel, uint32_t gate, bool keepSize);
    virtual bool SaveAdhocCheckpoint();
};

// The world over a running game system (GameMechanismWorld.cpp).
std::unique_ptr<IMechanismWorld> MakeGameMechanismWorld(Engine::GameSystem& game);

} // namespace Zividuz::Gameplay::Objects
