/*
 * Adapts one running game to the two interfaces that creature code and its AI sight talk to, so
 * both can ask for physics, effects, camera or level data through a single object. Construction
 * takes the game system, builds the joint pool on this object and unlocks three starting skills.
 * After that the inline getters hand out state held here: the joint pool, the worm count and two
 * scratch lists. Those lists are shared by reference, so a caller must finish with a result before
 * it runs code that may fill the same list.
 */
#pragma once
// The creature's world over a running game system and its engine host: clock, duty counters,
// sprites, sounds, input, particles and the level come from them. It owns the level's joint
// pool, and, until the overworld state exists, the two skill states and the stored worms. It is
// also the sight's world of the creature's own AI.
#include "gameplay/ai/IDetectorWorld.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterJointPool.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "physics/RaycastResult.h"

#include <optional>
#include <vector>

namespace Zividuz::Engine {
class GameSystem;
}

namespace Zividuz::Gameplay::Objects {

class GameMonsterWorld final : public IMonsterWorld, public AI::IDetectorWorld {
public:
    // Without an overworld the world's own normal flavour starts as the overworld's set-up
    // leaves it: grab, roar and one energy unit unlocked.
    explicit GameMonsterWorld(Engine::GameSystem& game) : game(&game), jointPool(*this)
    {
        // Sets capacity, not size: the list starts empty, and a query with up to 1024 hits fills
        // it without reallocating. A larger one still works, but growth invalidates pointers and
        // iterators into the list.
        raycastResults.reserve(1024);
        // Level 1 goes to the light state alone; the dark state stays as its default constructor
        // leaves it.
        for (SkillUpgradeType upgrade : {SkillUpgradeType::GRAB, SkillUpgradeType::ECHOLOCATION, SkillUpgradeType::ENERGY_UNITS})
            light.EnsureSkillLevel(upgrade, 1);
    }

    const Engine::IEngineTime& Clock() override;
    Engine::DutyCounter& MonsterStructureCheck() override;
    Engine::EngineRandom& Random() override;
    Physics::PhysicsSystem& PhysicsWorld() override;
    std::vector<Physics::RaycastResult>& RaycastResults() override { return raycastResults; }
    bool IsRecordMode() override;
    bool IsGamepadInput() override;
    Graphics::SpriteCollection& Sprites(const std::string& name) override;
    // A null result can go straight to PlayOneShot, which plays nothing for it; other uses need a
    // check first.
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override;
    Sounds::SoundSystem* SoundSystem() override;
    Engine::Controller* PlayerControls() override;
    Sounds::IAISoundPropagation* AISound() override;
    void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) override;
    void SpawnBlood(Framework::Vector2 position, float speed, Framework::Color color) override;
    // Easily confused with BurstBlood: this one takes a spread and a base velocity and draws
    // white, while BurstBlood takes a speed and a colour and has no base velocity.
    void BloodBurst(Framework::Vector2 position, int32_t count, float spread, Framework::Vector2 velocity) override;
    Framework::Vector2 WorldMousePosition() override;
    bool IsDrawing() override;
    void BurstBlood(Framework::Vector2 position, int32_t count, float speed, Framework::Color color) override;
    void BurstGibs(Framework::Vector2 position, int32_t count, float speed) override;
    void ShakeCamera(float amplitude, float duration) override;
    MonsterJointPool& JointPool() override { return jointPool; }
    Framework::Vector2 InitCamPosition() override;
    // Without a chamber the box is unbounded, so ask HasCurrentChamber before computing a size or
    // centre from it.
    Engine::AABB ChamberBounds() override;
    bool IsInsideForegroundCollision(Framework::Vector2 position) override;
    bool HasCurrentChamber() override;
    // Use normal only after a true result. For example, a point 10 px from the left side is within
    // the 16 px limit and gets a normal pointing left.
    bool IsNearChamberSide(Framework::Vector2 point, Framework::Vector2& normal) override;
    Framework::Vector2 CameraCenter() override;
    int32_t PixelHeight() override;
    bool IsInsideBackgroundCollision(Framework::Vector2 position) override;
    bool IsLevelCompleted() override;
    void NotifyKill() override;
    // The overworld's, when the world has one.
    MonsterSkillState& LightBiomassSkills() override;
    MonsterSkillState& DarkBiomassSkills() override;
    int32_t WormsStored() override { return worms; }
    // Stores the value as given, with no clamping, so the caller keeps it in range: to spend 3 of
    // 5 worms it reads 5 and sets 2.
    void SetWormsStored(int32_t value) override { worms = value; }
    bool IsControlsDisablingSweep() override;
    void PlayVibration(const Engine::VibrationSetting& curve, float strength) override;
    void NotifyUpgrade() override;
    const Framework::SpriteFont* RegularFont() override;
    const Framework::SpriteFont* HeaderFont() override;
    // The view doesn't own its characters; copy them into a string if the text must outlast its
    // source.
    std::string_view Translate(const Engine::LocToken& token) override;
    int32_t InterfaceWidth() override;
    Postprocessing::IPostprocessingHost* PostprocessingHost() override;
    void SchedulePostprocessing(Engine::PostprocessingEffect& effect) override;
    void Explode(ParticleBurst system, Framework::Vector2 position, int32_t count, float spread,
                 Framework::Vector2 velocity, Framework::Color color) override;
    void PaintSoot(Framework::Vector2 center, const Graphics::Sprite& soot, float minRadius, float maxRadius,
                   int32_t separation) override;
    Engine::DutyCounter& SpikeArmorUpdate() override;
    // With a display position of (400, 200), a world point at (500, 300) is drawn at (100, 100).
    Framework::Vector2 CameraDisplayPosition() override;
    bool IsMonsterInvulnerableSweep() override;
    void NotifyPlayerHurt() override;
    void SpawnSparks(Framework::Vector2 position, int32_t count, Framework::Vector2 velocity, float speed,
                     Framework::Color color) override;
    void SpawnRubble(Framework::Vector2 position, int32_t count, Framework::Vector2 velocity, float speed,
                     Framework::Color color) override;
    void SpawnDischarge(Framework::Vector2 position, Framework::Vector2 target, Framework::Vector2 direction,
                        Framework::Vector2 wind, int32_t length, float life, float shake, int32_t branch) override;
    bool IsVisible(const Engine::AABB& box) override;
    Engine::GameObject* GetNewDisabledHuman(Framework::Vector2 feet) override;
    // A human of the level's manager, disabled, feet at the place; none without a manager.
    static Engine::GameObject* DisabledHumanFrom(const Scene::Level* level, Framework::Vector2 feet);
    bool FirstHumanEaten() override;
    void SetFirstHumanEaten(bool value) override;
    void UnlockFirstHumanEaten() override;
    bool IsDebugTentacleRange() override;
    Engine::IGlyphedStringHost* GlyphHost() override;
    const Engine::Localization* Localization() override;
    Engine::PlayerControls* Controls() override;
    // Returned by reference, so even the empty list for a missing level has to outlive the call.
    const std::vector<Scene::LevelHivePlace*>& HivePlaces() override;
    void SpawnFlame(Framework::Vector2 position, Framework::Vector2 velocity, Engine::GameObject* source) override;
    uint64_t FrameCounter() override;
    Scene::Lighting* Lighting() override;
    void DischargeParticle(Framework::Vector2 position, Framework::Vector2 velocity, float lifeMultiplier) override;
    // The level's hive places that hear a roar (those that implement HiveRoarListener).
    void RoarListeners(std::vector<HiveRoarListener*>& into) override;
    // count is both input and output, and both arrays need room for capacity entries. With count
    // 2, capacity 5 and six corpses in the box, entries 2 to 4 are written and count ends at 5.
    void GetCorpsesInAABB(const Engine::AABB& box, Framework::Vector2* positions, EcholocationResponse* types,
                          int32_t& count, int32_t capacity) override;
    bool IsHUDHidden() override;
    Scene::Layer* ForegroundLayer() override;
    Scene::Layer* BackgroundLayer() override;
    CocoonManager* Cocoons() override;
    // AI::IDetectorWorld
    double SecondsSinceStart() override;
    bool IsEnemyDetectorOnDuty() override;
    std::vector<Physics::Body*>& TmpBodies() override { return tmpBodies; }
    // Test the optional before reading it; an empty one carries no bounds.
    std::optional<Engine::AABB> CameraBoundsWithinChamber() override;
    bool IsAIDisabledBySweep() override;

private:
    // Not owned: the game system must outlive this world.
    Engine::GameSystem* game;
    // Members are built in declaration order, so the pool's constructor receives this world when
    // game is set but the skill states, worm count and lists below don't exist yet. It must not
    // use them through the reference.
    MonsterJointPool jointPool;
    MonsterSkillState light, dark;
    int32_t worms = 0;
    std::vector<Physics::RaycastResult> raycastResults;
    // Holds plain pointers and doesn't own the bodies, so an entry must not be used once its body
    // is destroyed.
    std::vector<Physics::Body*> tmpBodies;
};

} // namespace Zividuz::Gameplay::Objects
