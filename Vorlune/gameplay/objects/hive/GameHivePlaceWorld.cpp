/*
 * Answers a hive place's requests by passing them on to a running game system and the services of
 * its engine. Services the place cannot do without go through Required, which throws when they are
 * null, while sound, camera and particles are tested and their calls dropped. The circuit and the
 * overworld fall back to objects owned here. The growth loop is state that spans calls:
 * StartGrowthLoop stores a handle and a parameter index, MoveGrowthLoop uses both, and
 * StopGrowthLoop clears the handle. The creator at the end builds a place together with its world.
 */
#include "gameplay/objects/hive/GameHivePlaceWorld.h"

#include "engine/camera/Camera.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/localization/Localization.h"
#include "gameplay/OverworldState.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/hive/HivePlace.h"
#include "gameplay/objects/mechanisms/GoalCommon.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "sound/SoundSystem.h"
#include "gameplay/world/CreaturePlayers.h"
#include "gameplay/world/GameWorld.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "Texture2D.h"
#include "Effect.h"
#include "engine/content/HotReloadManager.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "sound/SoundPath.h"
#include "scene/Level.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

namespace Zividuz::Gameplay::Objects {

namespace {

// Turns a pointer that may be null into a reference, so a lacking service is reported by name at
// the point of use. A null game->Physics(), for instance, throws "A hive place needs the running
// world's physics."
template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("A hive place needs the running world's ") + what + ".");
    return *value;
}

} // namespace

GameHivePlaceWorld::GameHivePlaceWorld(Engine::GameSystem& game) : game(&game), verlets(game)
{
    // The cast gives null for a game system that is not a GameWorld; saves then stays empty and
    // Saves() returns null, which callers must allow for.
    if (auto* world = dynamic_cast<GameWorld*>(&game))
        saves = std::make_unique<BaseObjects::GameWorldCheckpointSaves>(*world);
}

// The loop has no end of its own, so it must be stopped before the handle to it is destroyed.
GameHivePlaceWorld::~GameHivePlaceWorld() { StopGrowthLoop(); }

const Engine::IEngineTime& GameHivePlaceWorld::Clock() { return game->Engine(); }
double GameHivePlaceWorld::SecondsSinceStart() { return game->SecondsSinceStart(); }
Engine::EngineRandom& GameHivePlaceWorld::Random() { return Required(game->Random(), "random generator"); }
Physics::PhysicsSystem& GameHivePlaceWorld::PhysicsWorld() { return Required(game->Physics(), "physics"); }

Sounds::SoundDescription* GameHivePlaceWorld::FindSoundDescription(const std::string& path)
{
    Sounds::SoundSystem* sounds = game->Engine().GameSounds();
    return sounds ? sounds->FindSoundDescription(path) : nullptr;
}

void GameHivePlaceWorld::PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* description)
{
    if (Sounds::SoundSystem* sounds = game->Engine().GameSounds())
        sounds->PlayOneShot(position, volume, description);
}

// Without a localization the token's own text is returned. That view borrows the token's
// characters, so the token must outlive the result.
std::string_view GameHivePlaceWorld::Translate(const Engine::LocToken& token)
{
    const Engine::Localization* localization = game->Engine().Localization();
    return localization ? localization->Translate(token) : std::string_view(token.token);
}

int32_t GameHivePlaceWorld::CoverFrames(const std::string& name)
{
    return Required(game->Engine().Sprites(), "sprites")[name].Count();
}

Graphics::SpriteCollection& GameHivePlaceWorld::Sprites(const std::string& name)
{
    return Required(game->Engine().Sprites(), "sprites")[name];
}

// Without a graphics device the content manager is not asked at all and the caller gets null. Load
// returns a reference, so the pointer passes on no ownership.
Framework::Texture2D* GameHivePlaceWorld::LoadTexture(const std::string& name)
{
    Engine::IEngine& engine = game->Engine();
    return engine.Device() ? &engine.Content().Load<Framework::Texture2D>(name) : nullptr;
}

Scene::Level& GameHivePlaceWorld::Level() { return Required(game->Level(), "level"); }
OverworldState& GameHivePlaceWorld::Overworld()
{
    // The game's overworld is asked for on each call and wins over the private one, whose contents
    // are not carried across if the game gains its own later.
    if (OverworldState* overworld = game->Overworld())
        return *overworld;
    // Made on first need and then kept, so that later calls, WormsStored among them, see the same
    // state.
    if (!ownOverworld)
        ownOverworld = std::make_unique<OverworldState>();
    return *ownOverworld;
}
int32_t GameHivePlaceWorld::WormsStored() { return Overworld().WormsStored(); }
Logic::Circuit& GameHivePlaceWorld::Circuit()
{
    // Same order as in Overworld: the game's circuit if there is one, else a private one that has
    // to stay the same object between calls.
    if (Logic::Circuit* circuit = game->Circuit())
        return *circuit;
    if (!ownCircuit)
        ownCircuit = std::make_unique<Logic::Circuit>();
    return *ownCircuit;
}

// Finds the player manager behind whichever of two types the level's players have. A null
// Players() fails both casts, so a level without players gives null, just as no level does.
PlayerManager* GameHivePlaceWorld::Players()
{
    Scene::Level* level = game->Level();
    if (!level)
        return nullptr;
    // The game world's own manager first; the slot is what other hosts give the level.
    if (auto* creatures = dynamic_cast<CreaturePlayers*>(level->Players()))
        return creatures->ManagerIfAny();
    // Reached only when the players are not CreaturePlayers; a CreaturePlayers without a manager
    // has already returned its null above.
    auto* slot = dynamic_cast<PlayerManagerSlot*>(level->Players());
    return slot ? &slot->Manager() : nullptr;
}

bool GameHivePlaceWorld::IsCameraSweeping()
{
    const Engine::Camera* camera = game->Camera();
    return camera && camera->sweep.IsSweeping();
}

// With no camera nothing counts as visible. The upgrade container's world answers the opposite
// way, so the two are not interchangeable.
bool GameHivePlaceWorld::IsVisible(const Engine::AABB& box)
{
    const Engine::Camera* camera = game->Camera();
    return camera && camera->IsVisible(box);
}

void GameHivePlaceWorld::Sweep(const Engine::CameraSweep& script)
{
    if (Engine::Camera* camera = game->Camera())
        camera->sweep.Sweep(*camera, script);
}

void GameHivePlaceWorld::Shake(float amplitude, float duration)
{
    if (Engine::Camera* camera = game->Camera())
        camera->Shake(amplitude, duration);
}

// Picks the pool for the particle kind and throws count particles from it; without a particle set
// the call does nothing.
void GameHivePlaceWorld::Burst(HiveParticle particle, Framework::Vector2 position, int32_t count, float spread,
                               Framework::Color color, float lifeFactor, float angleFactor)
{
    ParticleSystemSet* particles = game->AllParticles();
    if (!particles)
        return;
    ParticleSystemSet::Pool* pool = nullptr;
    // Each HiveParticle value needs its own case, because pool is used straight after the switch.
    switch (particle) {
    case HiveParticle::SPARKS: pool = &particles->Sparks(); break;
    case HiveParticle::SMOKE: pool = &particles->Smoke(); break;
    case HiveParticle::PRESSURIZED_SMOKE: pool = &particles->PressurizedSmoke(); break;
    case HiveParticle::RUBBLE: pool = &particles->Rubble(); break;
    }
    pool->Explode(position, count, spread, Framework::Vector2(), color, lifeFactor, angleFactor);
}

void GameHivePlaceWorld::RegrowNode(Zividuz& creature) { creature.RegrowNode(MonsterNodeResource::HIVE); }

// The worm belongs to the player manager, so without one the request is dropped.
void GameHivePlaceWorld::StartWorm(Framework::Vector2 start, Zividuz& creature)
{
    if (PlayerManager* players = Players())
        players->GetWorm().Start(start, creature);
}

uint64_t GameHivePlaceWorld::PhysicsFrame() { return game->Engine().CurrentPhysicsFrame(); }

// Replaces the current loop, if there is one, with a new one. When there is no sound system or
// description the old loop is already stopped and the handle empty, so later moves and stops do
// nothing.
void GameHivePlaceWorld::StartGrowthLoop(Framework::Vector2 position, float loop, float pan)
{
    // A loop never ends by itself: one left running would play on for the rest of the level.
    StopGrowthLoop();
    Sounds::SoundSystem* sounds = game->Engine().GameSounds();
    Sounds::SoundDescription* growth = sounds ? sounds->FindSoundDescription("sounds/hive/hive_growth") : nullptr;
    if (!growth)
        return;
    // The loop is the nest's own hum: it is not occluded (its event has no occlusion parameter).
    Sounds::Sound* sound = sounds->CreateSound(growth, Sounds::SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    // The loop value is set once, so its index stays local; the pan index is kept because
    // MoveGrowthLoop writes that parameter again.
    const int loopIndex = sound->GetParameterIndex(Sounds::SoundPath("hive_grow_loop"));
    growthPanIndex = sound->GetParameterIndex(Sounds::SoundPath("hive_pan"));
    // The test covers the parameter writes only; position and start are still requested when the
    // sound is not valid.
    if (sound->IsValid()) {
        sound->SetParameter(loopIndex, loop);
        sound->SetParameter(growthPanIndex, pan);
    }
    // Position, loop and pan are all set before Start, so the sound does not begin with values
    // left at their defaults.
    sound->SetPosition(position);
    sound->PushAttributes();
    sound->Start();
    growthSound = Sounds::SoundHandle(sound);
}

void GameHivePlaceWorld::MoveGrowthLoop(Framework::Vector2 position, float pan)
{
    // Null when no loop was started or it was stopped. A sound found here comes from the last
    // StartGrowthLoop, so growthPanIndex matches it.
    Sounds::Sound* sound = growthSound.Value();
    if (!sound)
        return;
    sound->SetPosition(position);
    sound->PushAttributes();
    if (sound->IsValid())
        sound->SetParameter(growthPanIndex, pan);
}

void GameHivePlaceWorld::StopGrowthLoop()
{
    if (Sounds::Sound* sound = growthSound.Value())
        sound->StopAndRelease();
    // Emptying the handle makes a second stop find nothing, which matters because both
    // StartGrowthLoop and the destructor stop without asking first.
    growthSound = Sounds::SoundHandle();
}

std::unique_ptr<Engine::HotReloadMonoAsset<Framework::Effect>> GameHivePlaceWorld::LoadGlowEffect()
{
    Engine::IEngine& engine = game->Engine();
    Engine::HotReloadManager* reload = engine.HotReload();
    // The effect needs both a device and the hot reload manager; with either lacking the caller
    // gets null and has to draw without the glow.
    if (!engine.Device() || !reload)
        return nullptr;
    return reload->LoadWatched<Framework::Effect>("Effects/Objects/HivePlaceGlow");
}

Scene::Lighting* GameHivePlaceWorld::Lighting() { return game->Lighting(); }

std::unique_ptr<IGoalCommon> GameHivePlaceWorld::MakeGoalCommon() { return std::make_unique<GoalCommon>(*this); }

void GameHivePlaceWorld::Discharge(Framework::Vector2 position, Framework::Vector2 target, Framework::Vector2 direction,
                                   int32_t count)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->SpawnDischarge(position, target, direction, Framework::Vector2(), count, 1.0f, 1.0f, 0);
}

void GameHivePlaceWorld::AddSmoke(Framework::Vector2 position, Framework::Vector2 velocity, Framework::Color color,
                                  float rotation)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->Smoke().AddParticle(position, velocity, Framework::Vector2(1, 1), color, rotation, nullptr, 1.0f);
}

namespace {

// Constructing this object hands over the lambda as the creator for HivePlaceArguments, so no code
// here calls it by name.
const Scene::ObjectCreatorRegistration<Scene::HivePlaceArguments> creator(
    [](Engine::GameSystem* game, const Scene::HivePlaceArguments& a) {
        // Tested first because the world's constructor takes the game by reference.
        if (!game)
            throw Engine::EngineException("A hive place needs a running game.");
        auto place = Engine::MakeOwned<HivePlace>();
        // The place owns its world, and the world must be stored before Initialize, which receives
        // a reference to it.
        place->ownedWorld = std::make_unique<GameHivePlaceWorld>(*game);
        place->Initialize(a.id, *place->ownedWorld, a.isEntry, a.position, a.chamber, a.nextLevel, a.isOverworldGoal,
                          a.isOverworldEntry, a.targetLevelGoals, a.entrancePreference, a.unlockedGoalID);
        return Engine::Owned<Engine::GameObject>(std::move(place));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
