#pragma once
// The headless creature world that also answers for the humans: its level gets the real human
// manager, and each step runs the humans' post-physics pass right after the physics results
// are collected, as the game world does.
#include "../creature/CreatureWorld.h"

#include "gameplay/objects/creature/GameMonsterWorld.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "engine/errors/KeyNotFoundException.h"

#include "animation/AnimationSuiteContentReader.h"
#include "graphics/sprites/Spritesheet.h"

#include "ContentReader.h"

#include <fstream>
#include <memory>
#include <iterator>
#include <optional>
#include <vector>

namespace HumanTesting {

using namespace CreatureTesting;
using Zividuz::Gameplay::Objects::Human;
using Zividuz::Gameplay::Objects::HumanConfig;
using Zividuz::Gameplay::Objects::HumanManager;
using Zividuz::Gameplay::Objects::IHumanWorld;
using Zividuz::Gameplay::Objects::ArmorType;
using Zividuz::Gameplay::Objects::PropActionType;

// A mind that writes no intention in any mode, for tests of the senses and the body alone: the
// behaviours would walk, turn and aim the human.
struct QuietBehavior final : Zividuz::Gameplay::AI::HumanController::BehaviorController {
    using BehaviorController::BehaviorController;
    void Reset(Zividuz::Gameplay::AI::HumanController::BehaviorMode, Zividuz::Gameplay::AI::HumanController::ActionMode,
               bool, bool) override
    {
    }
    void SetActionMode(Zividuz::Gameplay::AI::HumanController::ActionMode) override {}
    void PlayActionMode(Zividuz::Gameplay::AI::HumanController::ActionMode) override {}
};
inline Human& Quiet(Human& human)
{
    using Mode = Zividuz::Gameplay::AI::HumanController::BehaviorMode;
    for (Mode m : {Mode::NORMAL, Mode::PANIC, Mode::ARMED})
        human.Controller().SetBehavior(m, std::make_unique<QuietBehavior>(human.Controller()));
    return human;
}

class HumanWorld : public CreatureWorld, public IHumanWorld {
public:
    explicit HumanWorld(int32_t seed = 1234, bool gameContent = false) : CreatureWorld(seed, gameContent) {}

    // A level without a map: an empty level whose manager a test fills by hand.
    HumanManager& Humans()
    {
        if (!ownHumans) {
            ownHumans = Engine::MakeOwned<HumanManager>();
            ownHumans->Initialize(*this);
        }
        return *ownHumans;
    }
    HumanManager* LevelHumans() const { return dynamic_cast<HumanManager*>(level->Humans()); }

    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            ++host.frame;
            clock.time += Engine::IEngineTime::fixedStepSeconds;
            structureCheck.Reset();
            spikeArmorDuty.Reset();
            enemyDetectorDuty.Reset();
            panicPropagatorDuty.Reset();
            physics.SynchronizeWithMainThread();
            level->PostPhysicsUpdateObjects();
            if (ownHumans)
                ownHumans->PostPhysicsUpdate();
            level->UpdateObjects();
            if (ownHumans)
                ownHumans->Update();
            physics.Update();
        }
    }

    // IHumanWorld
    const Engine::IEngineTime& Clock() override { return CreatureWorld::Clock(); }
    Engine::EngineRandom& Random() override { return CreatureWorld::Random(); }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return CreatureWorld::Sprites(name); }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return CreatureWorld::FindSoundDescription(path);
    }
    void PlayOneShot(Vector2 position, float volume, Zividuz::Sounds::SoundDescription* description) override
    {
        CreatureWorld::PlayOneShot(position, volume, description);
    }
    void SpawnFlame(Vector2 position, Vector2 velocity, Engine::GameObject* source) override
    {
        CreatureWorld::SpawnFlame(position, velocity, source);
    }
    uint64_t FrameCounter() override { return CreatureWorld::FrameCounter(); }
    Scene::Lighting* Lighting() override { return CreatureWorld::Lighting(); }
    Physics::PhysicsSystem& PhysicsWorld() override { return CreatureWorld::PhysicsWorld(); }
    Zividuz::Sounds::SoundSystem* SoundSystem() override { return CreatureWorld::SoundSystem(); }
    Zividuz::Sounds::IAISoundPropagation* AISound() override { return CreatureWorld::AISound(); }
    void SpawnSparks(Vector2 position, int32_t count, Vector2 velocity, float speed, Framework::Color color) override
    {
        CreatureWorld::SpawnSparks(position, count, velocity, speed, color);
    }
    Scene::Level* Level() override { return level.get(); }
    std::optional<Engine::AABB> CurrentChamber() override
    {
        if (!hasChamber)
            return std::nullopt;
        return chamberBounds;
    }
    Engine::Controller* PlayerControls() override { return CreatureWorld::PlayerControls(); }
    std::vector<Physics::Body*>& TmpBodies() override { return tmpBodies; }
    // The sight's world: the level starts at clock 0, the camera shows `view`.
    double SecondsSinceStart() override { return clock.time; }
    bool IsEnemyDetectorOnDuty() override { return allDuties || enemyDetectorDuty.IsOnDuty(); }
    bool IsPanicPropagatorOnDuty() override { return allDuties || panicPropagatorDuty.IsOnDuty(); }
    std::optional<Engine::AABB> CameraBoundsWithinChamber() override
    {
        if (!hasCamera)
            return std::nullopt;
        return view;
    }
    bool IsAIDisabledBySweep() override { return aiDisabledSweep; }
    Engine::DutyCounter enemyDetectorDuty{host.frame, 2};
    Engine::DutyCounter panicPropagatorDuty{host.frame, 2};
    // Every caller on duty every step, for tests that count steps.
    bool allDuties = false;
    bool hasCamera = true;
    bool aiDisabledSweep = false;
    // The weapons' camera, lighting and rumble, recorded; the particle set is a test's to give.
    void ShakeCamera(float amplitude, float duration) override { CreatureWorld::ShakeCamera(amplitude, duration); }
    void DirectionalShakeCamera(Vector2 direction, float duration) override
    {
        directionalShakes.emplace_back(direction, duration);
    }
    Vector2 CameraCenter() override { return CreatureWorld::CameraCenter(); }
    void AddChamberAmbientColor(Framework::Color color, float amount) override
    {
        ambientColors.emplace_back(color, amount);
    }
    void PlayControllerVibration(const Engine::VibrationSetting& curve, float timeScaleDistribution,
                                 float intensityDistribution, float strength) override
    {
        vibrations.push_back({&curve, strength});
        vibrationDistributions.emplace_back(timeScaleDistribution, intensityDistribution);
    }
    Zividuz::Gameplay::ParticleSystemSet* Particles() override { return particles; }
    // The game's human suites, read on first use; a test may add its own sheet under a suite's name first.
    Zividuz::Graphics::Spritesheet& HumanSpritesheet(const std::string& name) override
    {
        Zividuz::Graphics::Spritesheet* sheet = nullptr;
        if (sprites.TryGetSpritesheet(name, sheet))
            return *sheet;
        const auto path = TestSupport::SourceDir() / "Content/Animations" / (name + ".suite");
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw Engine::KeyNotFoundException(name);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Framework::ContentReader input(bytes, "Animations/" + name);
        const auto payload = Zividuz::Graphics::AnimationSuiteContentReader::ReadPayload(input);
        return sprites.AddSpritesheetWithoutAlias(
            name, Zividuz::Graphics::Spritesheet::Create(nullptr, *payload.spritesheet, "Animations/" + name));
    }
    bool IsVisible(const Engine::AABB& box) override { return !viewBox || box.Overlaps(*viewBox); }
    Zividuz::Engine::Materials::MaterialSystem* Materials() override { return materials; }
    // The camera's visible part of the chamber (none: no camera), the shooters' outline setting
    // and the vehicle a test seats its humans in.
    std::optional<Engine::AABB> VisibleBounds() override { return visibleBounds; }
    bool DebugActiveShooter() override { return debugActiveShooter; }
    VehicleSeat SeatOf(Zividuz::Gameplay::Objects::Vehicle*) override { return seat; }
    std::optional<Engine::AABB> visibleBounds;
    bool debugActiveShooter = false;
    VehicleSeat seat;
    // Without a view box every human shows.
    std::optional<Engine::AABB> viewBox;
    Zividuz::Engine::Materials::MaterialSystem* materials = nullptr;

    // The ultimate possession's human, from the level's real manager as the game's world takes it.
    Engine::GameObject* GetNewDisabledHuman(Vector2 feet) override
    {
        return Zividuz::Gameplay::Objects::GameMonsterWorld::DisabledHumanFrom(level.get(), feet);
    }

    // ILevelWorld: the real manager for the level's humans.
    Engine::Owned<Scene::LevelManager> CreateManager(Scene::LevelManager::Kind kind, Scene::Level& forLevel) override
    {
        if (kind != Scene::LevelManager::Kind::HUMANS)
            return CreatureWorld::CreateManager(kind, forLevel);
        auto humans = Engine::MakeOwned<HumanManager>();
        humans->Initialize(*this);
        return humans;
    }

    ~HumanWorld() override
    {
        if (ownHumans)
            ownHumans->Dispose();
    }

    std::vector<Physics::Body*> tmpBodies;
    Engine::Owned<HumanManager> ownHumans;
    std::vector<std::pair<Vector2, float>> directionalShakes;
    std::vector<std::pair<Framework::Color, float>> ambientColors;
    std::vector<std::pair<float, float>> vibrationDistributions;
    Zividuz::Gameplay::ParticleSystemSet* particles = nullptr;

    // Deaths reach the music as the game's do; the places are kept.
    void NotifyHumanKill(Vector2 position) override
    {
        humanKills.push_back(position);
        CreatureWorld::NotifyKill();
    }
    std::vector<Vector2> humanKills;
    // Whether a load restores a saved game (the corpses' bodies come back into the world).
    bool IsLoadingFromSave() override { return loadingFromSave; }
    bool loadingFromSave = false;
    // The engine's first-head flag and the achievement requests, counted.
    bool FirstHeadRippedOff() override { return firstHeadRippedOff; }
    void SetFirstHeadRippedOff(bool value) override { firstHeadRippedOff = value; }
    void UnlockFirstHeadRippedOff() override { ++firstHeadRippedOffUnlocks; }
    bool firstHeadRippedOff = false;
    int32_t firstHeadRippedOffUnlocks = 0;
};

} // namespace HumanTesting
