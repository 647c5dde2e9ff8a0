/*
 * Implements the hive place's world interface on top of a CreatureWorld, so a nest can run in
 * tests without a game. Queries such as clock, random numbers, physics, sprites and stored worms
 * are passed to the shared creature world, while outward effects such as bursts, shakes, sweeps
 * and discharges go into public lists and counters that a test reads afterwards. A test steers the
 * nest's surroundings by setting public fields like levelWorld, view or cameraSweeping between
 * steps. At the end, a static initializer hooks a factory into CreatureWorld, so including the
 * header is enough for maps to build nests.
 */
#pragma once
// The hive place's world over the headless creature world: its own overworld and circuit, a
// recording save manager, a camera that records sweeps and shakes, recorded particle bursts,
// and the creature's own regrowth from the creature world's stored worms.
#include "ChainWorld.h"

#include "engine/camera/CameraSweep.h"
#include "gameplay/OverworldState.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/objects/hive/HivePlace.h"
#include "gameplay/objects/hive/IHivePlaceWorld.h"
#include "gameplay/objects/baseobjects/Checkpoint.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "Effect.h"

#include <functional>
#include <map>

namespace CreatureTesting {

using Objects::HivePlace;
using Objects::HiveParticle;
using State = Objects::HiveCheckpointActivationState;

// One save as the nest requested it. Only backup comes from the call itself; the other three
// fields hold placeholders unless an onSave hook fills them in.
struct SaveRecord {
    bool backup;
    State state;
    bool creatureInside;
    int32_t activatedCheckpoints;
};

class RecordingCheckpointSaves : public Objects::BaseObjects::ICheckpointSaves {
public:
    bool CanSaveGame() override { return canSave; }
    bool SaveCheckpoint(bool makeBackup) override
    {
        saves.push_back({makeBackup, State::BEFORE_ACTIVATION, false, 0});
        // The hook gets a reference to the stored record, so it can write the place's state at the
        // moment of saving into it. That reference lasts only until the next push_back, so a hook
        // must not keep it.
        if (onSave)
            onSave(saves.back());
        // Success is reported whatever canSave says; a caller learns that saving is barred only by
        // asking CanSaveGame first.
        return true;
    }
    bool canSave = true;
    std::vector<SaveRecord> saves;
    std::function<void(SaveRecord&)> onSave;
};

// One call to the growth sound. Fields a call does not carry are zero: a MOVE has no loop value,
// and a STOP has neither position, loop nor pan.
struct GrowthLoopCall {
    enum Kind { START, MOVE, STOP } kind;
    Vector2 position;
    float loop, pan;
};

// The goal's look, recorded.
class RecordingGoalCommon : public Objects::IGoalCommon {
public:
    // Keeps a pointer to the caller's list, which must therefore outlive this object.
    explicit RecordingGoalCommon(std::vector<std::string>& calls) : calls(&calls) {}
    Engine::AABB GetAABB(const Engine::AABB& box) override
    {
        calls->push_back("GetAABB");
        return box;
    }
    void DrawAnus(Zividuz::Graphics::BatchManager&, Vector2) override { calls->push_back("DrawAnus"); }
    void DrawAnusLight(Vector2, float strength) override
    {
        // std::to_string prints six decimals, so a strength of 0.5 is logged as "DrawAnusLight
        // 0.500000", and tests must compare with that spelling.
        calls->push_back("DrawAnusLight " + std::to_string(strength));
    }
    void Draw(Zividuz::Graphics::BatchManager&, Vector2, int32_t beaten, int32_t goals) override
    {
        calls->push_back("Draw " + std::to_string(beaten) + "/" + std::to_string(goals));
    }
    std::vector<std::string>* calls;
};

struct HiveBurstRecord {
    HiveParticle particle;
    Vector2 position;
    int32_t count;
    float spread;
    Framework::Color color;
    float lifeFactor, angleFactor;
};

// Borrows the creature world by pointer, so that world has to outlive this one. Overworld state,
// circuit and saves belong to this object and are not shared with other nests.
class HiveWorld : public Objects::IHivePlaceWorld {
public:
    explicit HiveWorld(CreatureWorld& world) : world(&world) {}

    const Engine::IEngineTime& Clock() override { return world->clock; }
    // With the default startTime of 0 this equals the clock's time; a clock at 12 and a startTime
    // of 10 give 2 seconds.
    double SecondsSinceStart() override { return world->clock.time - startTime; }
    Engine::EngineRandom& Random() override { return world->random; }
    Physics::PhysicsSystem& PhysicsWorld() override { return world->physics; }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return world->FindSoundDescription(path);
    }
    void PlayOneShot(Vector2 position, float volume, Zividuz::Sounds::SoundDescription* description) override
    {
        world->PlayOneShot(position, volume, description);
    }
    std::string_view Translate(const Engine::LocToken& token) override { return world->Translate(token); }
    int32_t CoverFrames(const std::string& name) override
    {
        // A test can fix a frame count under the name as given. Without one the count comes from
        // the creature world's own collection of that name, and aliases are not consulted.
        const auto found = covers.find(name);
        if (found == covers.end())
            return world->Sprites(name).Count();
        return found->second;
    }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        // Aliases are followed once: the replacement name goes straight to the creature world and
        // is not looked up again.
        const auto alias = aliases.find(name);
        return world->Sprites(alias == aliases.end() ? name : alias->second);
    }
    // Headless: no textures.
    Framework::Texture2D* LoadTexture(const std::string&) override { return nullptr; }
    Scene::Level& Level() override { return *world->level; }
    Zividuz::Gameplay::OverworldState& Overworld() override { return overworld; }
    int32_t WormsStored() override { return world->worms; }
    Zividuz::Gameplay::Logic::Circuit& Circuit() override { return circuit; }
    // Clearing levelWorld makes the saver null, which lets a test run the nest where there is
    // nothing to save to.
    Objects::BaseObjects::ICheckpointSaves* Saves() override { return levelWorld ? &saves : nullptr; }
    PlayerManager* Players() override { return &world->Players(); }
    bool IsCameraSweeping() override { return cameraSweeping; }
    bool IsVisible(const Engine::AABB& box) override { return box.Overlaps(view); }
    void Sweep(const Engine::CameraSweep& script) override
    {
        ++sweeps;
        sweptPoints = script.Points().size();
        // Nothing in this class lowers the flag again; the test ends the sweep by clearing
        // cameraSweeping itself.
        cameraSweeping = true;
    }
    void Shake(float amplitude, float duration) override { shakes.emplace_back(amplitude, duration); }
    void Burst(HiveParticle particle, Vector2 position, int32_t count, float spread, Framework::Color color,
               float lifeFactor, float angleFactor) override
    {
        bursts.push_back({particle, position, count, spread, color, lifeFactor, angleFactor});
    }
    void RegrowNode(Creature& creature) override
    {
        // Unlike the recorded effects, the regrowth is really carried out on the creature; the
        // counter goes up before the node appears.
        ++regrown;
        creature.RegrowNode(Objects::MonsterNodeResource::HIVE);
    }
    void StartWorm(Vector2 start, Creature& creature) override { wormStarts.emplace_back(start, &creature); }
    Objects::IVerletWorld& Verlets() override { return chains; }
    uint64_t PhysicsFrame() override { return world->host.frame; }
    void StartGrowthLoop(Vector2 position, float loop, float pan) override
    {
        growth.push_back({GrowthLoopCall::START, position, loop, pan});
    }
    // Moves come every step: only the count and the last are kept.
    void MoveGrowthLoop(Vector2 position, float pan) override
    {
        ++growthMoves;
        lastGrowthMove = {GrowthLoopCall::MOVE, position, 0, pan};
    }
    void StopGrowthLoop() override { growth.push_back({GrowthLoopCall::STOP, {}, 0, 0}); }
    std::unique_ptr<Objects::HivePlace::GlowEffectAsset> LoadGlowEffect() override
    {
        return loadGlowEffect ? loadGlowEffect() : nullptr;
    }
    Scene::Lighting* Lighting() override { return world->Lighting(); }
    std::unique_ptr<Objects::IGoalCommon> MakeGoalCommon() override
    {
        // Goal looks made here share goalCalls, so their calls land in one list in call order.
        return std::make_unique<RecordingGoalCommon>(goalCalls);
    }
    void Discharge(Vector2 position, Vector2 target, Vector2 direction, int32_t count) override
    {
        discharges.push_back({position, target, direction, count});
    }
    void AddSmoke(Vector2 position, Vector2 velocity, Framework::Color color, float rotation) override
    {
        smokes.push_back({position, velocity, color, rotation});
    }

    CreatureWorld* world;
    // Built from *world, so it must stay declared after that pointer: members are initialized in
    // declaration order.
    ChainWorld chains{*world};
    std::vector<GrowthLoopCall> growth;
    int growthMoves = 0;
    GrowthLoopCall lastGrowthMove{};
    std::vector<std::string> goalCalls;
    struct DischargeCall {
        Vector2 position, target, direction;
        int32_t count;
    };
    std::vector<DischargeCall> discharges;
    struct SmokeCall {
        Vector2 position, velocity;
        Framework::Color color;
        float rotation;
    };
    std::vector<SmokeCall> smokes;
    std::function<std::unique_ptr<Objects::HivePlace::GlowEffectAsset>()> loadGlowEffect;
    Zividuz::Gameplay::OverworldState overworld;
    Zividuz::Gameplay::Logic::Circuit circuit;
    RecordingCheckpointSaves saves;
    bool levelWorld = true;
    double startTime = 0;
    bool cameraSweeping = false;
    // A fixed box that does not follow the creature world's camera; tests move it to bring the
    // nest in or out of sight.
    Engine::AABB view{0, 0, 480, 270};
    int sweeps = 0;
    std::size_t sweptPoints = 0;
    std::vector<std::pair<float, float>> shakes;
    std::vector<HiveBurstRecord> bursts;
    int regrown = 0;
    std::vector<std::pair<Vector2, Creature*>> wormStarts;
    // Frame counts of sprite collections the sheets lack.
    std::map<std::string, int32_t> covers;
    // Stand-ins for the nest's pictures the sheets lack.
    std::map<std::string, std::string> aliases{{"Monsters/monster_spread", "Monsters/corpse_bowel"}};
};

// A map's nests in the creature world: each owns a hive world of its own.
inline const bool hivePlacesInMaps = [] {
    CreatureWorld::makeHivePlace = [](CreatureWorld& world, const Scene::HivePlaceArguments& a) {
        auto place = Engine::MakeOwned<HivePlace>();
        // The world is stored in the place before Initialize runs, because Initialize is handed a
        // reference to it. The place then keeps its own world alive.
        place->ownedWorld = std::make_unique<HiveWorld>(world);
        place->Initialize(a.id, *place->ownedWorld, a.isEntry, a.position, a.chamber, a.nextLevel, a.isOverworldGoal,
                          a.isOverworldEntry, a.targetLevelGoals, a.entrancePreference, a.unlockedGoalID);
        return Engine::Owned<Engine::GameObject>(std::move(place));
    };
    // The value itself carries nothing; it gives the lambda a variable to initialize. Being
    // inline, that variable is one object for the whole program, however many test files include
    // this header.
    return true;
}();

} // namespace CreatureTesting
