#pragma once
// What the creature, its nodes and its manager need of the running world: clock, random
// generator, physics, sprites, sounds, the level's joint pool and camera start, particles and
// the overworld's skill levels and stored worms. The game world implements it.
#include "engine/math/AABB.h"
#include "gameplay/objects/components/Burner.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {
class SpriteFont;
}
namespace Zividuz::Engine {
struct LocToken;
struct VibrationSetting;
class IEngineTime;
class DutyCounter;
class EngineRandom;
class Controller;
class GameObject;
class PostprocessingEffect;
class IGlyphedStringHost;
class Localization;
class PlayerControls;
} // namespace Zividuz::Engine
namespace Zividuz::Postprocessing {
class IPostprocessingHost;
}
namespace Zividuz::Physics {
class PhysicsSystem;
struct RaycastResult;
} // namespace Zividuz::Physics
namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Scene {
class Level;
class LevelHivePlace;
class Layer;
}
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSystem;
class IAISoundPropagation;
} // namespace Zividuz::Sounds

namespace Zividuz::Gameplay::Objects {

class CocoonManager;
class MonsterJointPool;
class MonsterSkillState;
class HiveRoarListener;
enum class EcholocationResponse : int32_t;

class IMonsterWorld : public Components::IBurnerWorld {
public:
    ~IMonsterWorld() override = default;

    const Engine::IEngineTime& Clock() override = 0;
    virtual Engine::DutyCounter& MonsterStructureCheck() = 0;
    Engine::EngineRandom& Random() override = 0;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    // The world's shared list for ray casts with every hit; read it before the next query.
    virtual std::vector<Physics::RaycastResult>& RaycastResults() = 0;
    virtual bool IsRecordMode() = 0;
    // The last input came from a gamepad.
    virtual bool IsGamepadInput() = 0;

    // A sprite collection ("Monsters/monster_node"); a missing name fails with the sprite
    // container's KeyNotFoundException.
    Graphics::SpriteCollection& Sprites(const std::string& name) override = 0;
    // Null when the banks have no such event.
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override = 0;
    // The sound system the creature's positioned sound players use, and the humans' hearing;
    // either may be null (no sound players, nobody hears).
    virtual Sounds::SoundSystem* SoundSystem() = 0;
    virtual Sounds::IAISoundPropagation* AISound() = 0;
    // Nothing for a null description.
    void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) override = 0;
    // One particle of the blood system, no base velocity.
    virtual void SpawnBlood(Framework::Vector2 position, float speed, Framework::Color color) = 0;
    // count white particles of the blood system with that spread and base velocity.
    virtual void BloodBurst(Framework::Vector2 position, int32_t count, float spread, Framework::Vector2 velocity) = 0;
    // The mouse pointer in the world, through the camera.
    virtual Framework::Vector2 WorldMousePosition() = 0;
    // True inside the host's draw pass.
    virtual bool IsDrawing() = 0;
    // count particles of the blood system in one burst, no base velocity.
    virtual void BurstBlood(Framework::Vector2 position, int32_t count, float speed, Framework::Color color) = 0;
    // count white particles of the gibs system in one burst, no base velocity.
    virtual void BurstGibs(Framework::Vector2 position, int32_t count, float speed) = 0;
    // Nothing without a camera.
    virtual void ShakeCamera(float amplitude, float duration) = 0;

    virtual MonsterJointPool& JointPool() = 0;
    virtual Framework::Vector2 InitCamPosition() = 0;
    // The camera's current chamber; unbounded without one.
    virtual Engine::AABB ChamberBounds() = 0;
    virtual bool IsInsideForegroundCollision(Framework::Vector2 position) = 0;
    // The camera has a current chamber.
    virtual bool HasCurrentChamber() = 0;
    // The point lies within 16 px of a side of the camera's chamber; normal = that side's
    // outward direction. False without a chamber.
    virtual bool IsNearChamberSide(Framework::Vector2 point, Framework::Vector2& normal) = 0;
    // The camera's centre in the world, and the internal picture's height in pixels.
    virtual Framework::Vector2 CameraCenter() = 0;
    virtual int32_t PixelHeight() = 0;
    virtual bool IsInsideBackgroundCollision(Framework::Vector2 position) = 0;
    virtual bool IsLevelCompleted() = 0;
    // Restarts the music state's kill timer; nothing without a music state.
    virtual void NotifyKill() = 0;

    virtual MonsterSkillState& LightBiomassSkills() = 0;
    virtual MonsterSkillState& DarkBiomassSkills() = 0;
    virtual int32_t WormsStored() = 0;
    virtual void SetWormsStored(int32_t value) = 0;
    // The camera plays a sweep that takes the controls away (CameraSweepFlag::CONTROLS_DISABLED).
    virtual bool IsControlsDisablingSweep() = 0;
    // A gamepad vibration without jitter; nothing without input.
    virtual void PlayVibration(const Engine::VibrationSetting& curve, float strength) = 0;
    // Restarts the music state's upgrade timer; nothing without one.
    virtual void NotifyUpgrade() = 0;
    // The interface pass's text: the regular and header fonts (null before a locale is active),
    // a token's text in the active language (its key without one), the interface width.
    virtual const Framework::SpriteFont* RegularFont() = 0;
    virtual const Framework::SpriteFont* HeaderFont() = 0;
    virtual std::string_view Translate(const Engine::LocToken& token) = 0;
    virtual int32_t InterfaceWidth() = 0;
    // The screen effects' host and the low-resolution screen's chain; a world without a
    // device has neither, and its creatures show no screen effect.
    virtual Postprocessing::IPostprocessingHost* PostprocessingHost() { return nullptr; }
    // The engine's player controls, which a restored player manager hands its player; null:
    // none.
    virtual Engine::Controller* PlayerControls() { return nullptr; }
    virtual void SchedulePostprocessing(Engine::PostprocessingEffect& effect) { (void)effect; }

    // The combat skills' effects (spike armor, dash, tentacle vortex).
    enum class ParticleBurst : int32_t { SMOKE, SPARKS, RUBBLE, BLOOD };
    // count particles of that shared system, factors 1; nothing without particles.
    virtual void Explode(ParticleBurst system, Framework::Vector2 position, int32_t count, float spread,
                         Framework::Vector2 velocity, Framework::Color color) = 0;
    // Soot on the current chamber's foreground looks; nothing without a level.
    virtual void PaintSoot(Framework::Vector2 center, const Graphics::Sprite& soot, float minRadius, float maxRadius,
                           int32_t separation) = 0;
    // The host's spike armor duty slots (4), restarted every step.
    virtual Engine::DutyCounter& SpikeArmorUpdate() = 0;
    // What interface drawing subtracts from a world position; (0, 0) without a camera.
    virtual Framework::Vector2 CameraDisplayPosition() = 0;

    // Damage: the camera plays a sweep with CameraSweepFlag::MONSTER_INVULNERABLE.
    virtual bool IsMonsterInvulnerableSweep() = 0;
    // Restarts the music state's playerHurt timer; nothing without a music state.
    virtual void NotifyPlayerHurt() = 0;
    // count particles of the world's sparks or rubble, with a base velocity; nothing without a
    // particle set.
    virtual void SpawnSparks(Framework::Vector2 position, int32_t count, Framework::Vector2 velocity, float speed,
                             Framework::Color color) = 0;
    virtual void SpawnRubble(Framework::Vector2 position, int32_t count, Framework::Vector2 velocity, float speed,
                             Framework::Color color) = 0;
    // An electric discharge of the world's particle set (ParticleSystemSet::SpawnDischarge).
    virtual void SpawnDischarge(Framework::Vector2 position, Framework::Vector2 target, Framework::Vector2 direction,
                                Framework::Vector2 wind, int32_t length, float life, float shake, int32_t branch) = 0;
    // The camera's view within its chamber overlaps the box; true without a camera.
    virtual bool IsVisible(const Engine::AABB& box) = 0;
    // The level's human manager: a new human, feet at the position, in the fixed spawn
    // description, disabled; null without a human manager.
    virtual Engine::GameObject* GetNewDisabledHuman(Framework::Vector2 feet) = 0;
    // The engine's flag that the first human of the run was eaten, and the storefront's
    // FIRST_HUMAN_EATEN achievement.
    virtual bool FirstHumanEaten() = 0;
    virtual void SetFirstHumanEaten(bool value) = 0;
    virtual void UnlockFirstHumanEaten() = 0;
    // The settings' debug view of the grab's search range.
    virtual bool IsDebugTentacleRange() = 0;
    // The level's hive places (empty without a level).
    virtual const std::vector<Scene::LevelHivePlace*>& HivePlaces() = 0;

    // What the roar, the net and the held skills need. The defaults stand for a world without
    // those parts (no particles, no hive places, no humans, no level layers).
    // One white discharge particle, unit scale, no rotation.
    virtual void DischargeParticle(Framework::Vector2 position, Framework::Vector2 velocity, float lifeMultiplier)
    {
        (void)position, (void)velocity, (void)lifeMultiplier;
    }
    // The camera plays a chamber transition, or an interface screen or modal popup is open:
    // the heads-up display neither updates nor draws.
    virtual bool IsHUDHidden() { return false; }
    // The level's hive places that answer a roar, in the level's order.
    virtual void RoarListeners(std::vector<HiveRoarListener*>& into) { (void)into; }
    // The humans' corpses whose bodies lie in box, appended while count < capacity.
    virtual void GetCorpsesInAABB(const Engine::AABB& box, Framework::Vector2* positions, EcholocationResponse* types,
                                  int32_t& count, int32_t capacity)
    {
        (void)box, (void)positions, (void)types, (void)count, (void)capacity;
    }
    // The interface's key glyphs: the engine as glyph host, its localization and the player's
    // controls. Null in a world without them: the key texts are left out and the prompt is plain.
    virtual Engine::IGlyphedStringHost* GlyphHost() { return nullptr; }
    virtual const Engine::Localization* Localization() { return nullptr; }
    virtual Engine::PlayerControls* Controls() { return nullptr; }
    // The level's tile layers; null without a level or layer.
    virtual Scene::Layer* ForegroundLayer() { return nullptr; }
    virtual Scene::Layer* BackgroundLayer() { return nullptr; }
    // The level's cocoon manager; null without one.
    virtual CocoonManager* Cocoons() { return nullptr; }
};

} // namespace Zividuz::Gameplay::Objects
