// The mechanisms' world over a running game system.
#include "gameplay/objects/mechanisms/IMechanismWorld.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSweep.h"
#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "engine/input/GameInput.h"
#include "engine/input/PlayerControls.h"
#include "engine/localization/Localization.h"
#include "gameplay/objects/player/HUD.h"
#include "gameplay/objects/baseobjects/Checkpoint.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/world/CreaturePlayers.h"
#include "gameplay/world/GameWorld.h"
#include "physics/RaycastResult.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/props/GameObstacleWorld.h"
#include "gameplay/objects/props/IObstacleWorld.h"
#include "gameplay/objects/scenery/LightHalo.h"
#include "scene/Chamber.h"
#include "scene/Layer.h"
#include "scene/Level.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"


namespace Zividuz::Gameplay::Objects {

namespace {

// Turns a null service pointer into an EngineException, so a caller gets a reference it need not
// check. The text of what is spliced into the message: "physics" gives "A mechanism needs the
// running world's physics."
template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("A mechanism needs the running world's ") + what + ".");
    return *value;
}

// Looks services up through the game on each call instead of keeping their pointers, so a service
// that appears or goes away later is noticed. Two policies for absent ones: those fetched through
// Required throw, while sounds, particles, camera and input quietly do nothing or give a neutral
// value such as null, 0 or -1.
class GameMechanismWorld final : public IMechanismWorld {
public:
    explicit GameMechanismWorld(Engine::GameSystem& game) : game(&game) {}

    const Engine::IEngineTime& Clock() override { return game->Engine(); }
    Engine::EngineRandom& Random() override { return Required(game->Random(), "random generator"); }
    Physics::PhysicsSystem& PhysicsWorld() override { return Required(game->Physics(), "physics"); }
    Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        return Required(game->Engine().Sprites(), "sprites")[name];
    }
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        Sounds::SoundSystem* sounds = game->Engine().GameSounds();
        // Null without a sound system, so callers have to be ready to hold no description.
        return sounds ? sounds->FindSoundDescription(path) : nullptr;
    }
    Sounds::SoundSystem* SoundSystem() override { return game->Engine().GameSounds(); }
    Sounds::IAISoundPropagation* AISound() override { return game->AISoundSystem(); }
    void Burst(Particles system, Framework::Vector2 position, int32_t count, float speed, Framework::Color color) override
    {
        ParticleSystemSet* particles = game->AllParticles();
        if (!particles)
            return;
        // A two-way choice: a kind other than SMOKE bursts from the sparks pool. AddParticle is
        // the one that also reaches the glass shards.
        ParticleSystemSet::Pool& pool = system == Particles::SMOKE ? particles->Smoke() : particles->Sparks();
        pool.Explode(position, count, speed, Framework::Vector2(), color, 1.0f, 1.0f);
    }
    void Shake(float amplitude, float duration) override
    {
        if (Engine::Camera* camera = game->Camera())
            camera->Shake(amplitude, duration);
    }
    // The node is made in whatever Circuit() picks, the game's circuit or the private fallback, so
    // this works before a game has a circuit.
    Logic::Nodes::State& NewState(float value) override { return *Circuit().State(value); }
    // Answered by the same obstacle world that ObstacleWorld() hands out, so a mechanism and its
    // obstacles compare frames from one counter.
    uint64_t CurrentPhysicsFrame() override { return obstacles.CurrentPhysicsFrame(); }
    Scene::Lighting* Lighting() override { return game->Lighting(); }
    Logic::Nodes::Filter& NewFilter(float input, float output) override { return *Circuit().Filter(input, output); }
    void SpawnDischarge(Framework::Vector2 position, Framework::Vector2 target, Framework::Vector2 direction,
                        Framework::Vector2 wind, int32_t length, float life, float shake, int32_t branch) override
    {
        if (ParticleSystemSet* particles = game->AllParticles())
            particles->SpawnDischarge(position, target, direction, wind, length, life, shake, branch);
    }
    IObstacleWorld& ObstacleWorld() override { return obstacles; }
    Engine::AABB CameraBounds() override { return obstacles.CameraBounds(); }

    void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) override
    {
        if (Sounds::SoundSystem* sounds = game->Engine().GameSounds())
            sounds->PlayOneShot(position, volume, sound);
    }
    void AddParticle(Particles system, Framework::Vector2 position, Framework::Vector2 velocity,
                     Framework::Color color) override
    {
        ParticleSystemSet* particles = game->AllParticles();
        if (!particles)
            return;
        ParticleSystemSet::Pool& pool = system == Particles::SMOKE    ? particles->Smoke()
                                        : system == Particles::SPARKS ? particles->Sparks()
                                                                      : particles->GlassShards();
        pool.AddParticleCore(position, velocity, Framework::Vector2(1.0f, 1.0f), color, 0.0f, nullptr, 1.0f);
    }
    // Finds the foreground tile under position, moved sideways by columns tiles, and returns its
    // corner in world coordinates with its climbable flag. With position in tile (5, 3) and
    // columns -1, tile (4, 3) is looked up and its corner is (4 * tileSize + area.X, 3 * tileSize
    // + area.Y).
    std::optional<Tile> ForegroundTile(Framework::Vector2 position, int32_t columns) override
    {
        Scene::Level* level = game->Level();
        Scene::Layer* layer = level ? level->Foreground() : nullptr;
        if (!layer)
            return std::nullopt;
        const Framework::Point at = layer->GetTilePosition(position);
        Scene::LayerTileData* data = nullptr;
        // A failed lookup and a tile position that holds no data give the same answer, so callers
        // see a single "no tile" case.
        if (!layer->GetTileFromTilePosition(at.X + columns, at.Y, data) || !data)
            return std::nullopt;
        const Framework::Rectangle area = layer->TotalArea();
        const auto size = static_cast<float>(Scene::Layer::tileSize);
        // The area's origin is added back because tile positions count from the layer's own
        // corner, which need not lie at the world's zero.
        return Tile{Framework::Vector2(static_cast<float>(at.X + columns) * size + static_cast<float>(area.X),
                                       static_cast<float>(at.Y) * size + static_cast<float>(area.Y)),
                    data->canClimb};
    }
    // A new instance owned by the caller, separate from the shared one that ObstacleWorld()
    // returns.
    std::unique_ptr<IObstacleWorld> MakeObstacleWorld() override { return std::make_unique<GameObstacleWorld>(*game); }
    // Points into this object, so the pointer must not be kept longer than this world.
    ILightHaloWorld* LightHaloWorld() override { return &halos; }
    Engine::GameObject& AddToChamber(Scene::Chamber* chamber, Engine::Owned<Engine::GameObject> object) override
    {
        Scene::Level& level = Required(game->Level(), "level");
        // The level takes ownership first, and from here on object is moved from; only kept may be
        // used. The chamber is then given a reference to an object that already has its owner.
        // With a null chamber the object belongs to the level alone.
        Engine::GameObject& kept = level.AdoptObject(std::move(object));
        if (chamber)
            chamber->AddObject(kept, 0, 0);
        return kept;
    }
    Scene::Level* Level() override { return game->Level(); }
    void PlaySweep(const Engine::CameraSweep& sweep) override
    {
        if (Engine::Camera* camera = game->Camera())
            camera->sweep.Sweep(*camera, sweep);
    }
    Scene::Chamber* CameraChamber() override
    {
        Engine::Camera* camera = game->Camera();
        // The cast also gives null when the camera's current chamber is not a Scene::Chamber, so
        // null does not prove that there is no camera.
        return camera ? dynamic_cast<Scene::Chamber*>(camera->CurrentChamber()) : nullptr;
    }

    Engine::GameObject* FindObject(const std::string& name) override
    {
        Scene::Level* level = game->Level();
        return level ? level->FindObject(name) : nullptr;
    }
    // Lends a reused buffer, not a fresh list: a GameWorld gives its main thread buffer, another
    // game the base class's shared one. Results have to be read before the next raycast that uses
    // the same list.
    std::vector<Physics::RaycastResult>& RaycastResults() override
    {
        if (auto* world = dynamic_cast<GameWorld*>(game))
            return world->MainThreadBuffers().raycastResults;
        return IMechanismWorld::RaycastResults();
    }
    int32_t ImpersonationLevel() override
    {
        Scene::Level* level = game->Level();
        PlayerManager* players = nullptr;
        if (!level)
            return 0;
        // The players object comes in two kinds, and the casts try them in turn. A level without
        // players passes null through both casts and ends at level 0.
        if (auto* creatures = dynamic_cast<CreaturePlayers*>(level->Players()))
            players = creatures->ManagerIfAny();
        else if (auto* slot = dynamic_cast<PlayerManagerSlot*>(level->Players()))
            players = &slot->Manager();
        return players ? players->GetSkillLevels(MonsterClass::NONE).GetSkillLevel(SkillUpgradeType::IMPERSONATION) : 0;
    }
    Hand ReadHand(Engine::GameObject& object) override
    {
        auto* human = dynamic_cast<Human*>(&object);
        // An object that is not a Human gives a default Hand, the same answer as the base class,
        // so callers may pass in whatever touched them.
        return human ? Hand{true, human->Brain().IsBeingImpersonated()} : Hand{};
    }

    const Engine::ControlsLayout* Layout(bool impersonation) override
    {
        Engine::PlayerControls* controls = game->Engine().Controls();
        if (!controls)
            return nullptr;
        // The cast gives both branches of the conditional one pointer type, the base layout, to
        // which the monster layout then converts by itself.
        return impersonation ? static_cast<const Engine::ControlsLayout*>(&controls->human) : &controls->monster;
    }
    bool IsGamepadInput() override
    {
        Engine::GameInput* input = game->Engine().Input();
        return input && input->IsInputType(Engine::InputType::GAMEPAD);
    }
    int32_t GamepadVendor() override
    {
        Engine::GameInput* input = game->Engine().Input();
        // -1 stands for no input at all and must be told apart from a real vendor value; the base
        // class answers the same.
        return input ? static_cast<int32_t>(input->GamepadVendor()) : -1;
    }
    Engine::IGlyphedStringHost* GlyphHost() override { return &game->Engine(); }
    const Framework::SpriteFont* DefaultFont() override
    {
        const Engine::Localization* localization = game->Engine().Localization();
        return localization ? localization->DefaultFont() : nullptr;
    }
    std::string TokenText(const Engine::LocToken& token) override
    {
        // A negative index marks a token without an entry to look up, so its own text is shown as
        // it is. Other tokens go through the engine's text lookup and are copied into a string the
        // caller owns.
        return token.index < 0 ? token.token : std::string(game->Engine().Text(token));
    }
    bool IsPlayer(const Engine::GameObject* object) override
    {
        PlayerManager* players = Players();
        return players && object && players->IsPlayer(object);
    }
    bool AreCreatureControls() override
    {
        Engine::PlayerControls* controls = game->Engine().Controls();
        // Without controls the creature's are assumed, in line with the base class's default of
        // true.
        return !controls || controls->CurrentVariant() == Engine::ControlsVariant::MONSTER;
    }
    void ShowTooltip(const Engine::GlyphedString& text, float seconds) override
    {
        if (PlayerManager* players = Players(); players && players->hud)
            players->hud->DisplayTooltip(text, seconds);
    }

    void SmokeBurst(Framework::Vector2 position, int32_t count, float speed, Framework::Color color, float life) override
    {
        // Passes life in the place where Burst has a fixed 1.0, which is the whole difference
        // between the two for smoke.
        if (ParticleSystemSet* particles = game->AllParticles())
            particles->Smoke().Explode(position, count, speed, Framework::Vector2(), color, life, 1.0f);
    }
    void PressurizedSmoke(Framework::Vector2 position, Framework::Vector2 velocity, float rotation) override
    {
        if (ParticleSystemSet* particles = game->AllParticles())
            particles->PressurizedSmoke().AddParticleCore(position, velocity, Framework::Vector2(1.0f, 1.0f),
                                                          Framework::Color::White(), rotation, nullptr, 1.0f);
    }
    Postprocessing::CellsEffect* Cells() override { return game->Engine().CellsEffect(); }
    void CompleteWithoutBeating(const std::string& nextLevel, uint32_t gate, bool keepSize) override
    {
        Required(game->Level(), "level").CompleteWithoutBeating(nextLevel, gate, keepSize);
    }
    bool SaveAdhocCheckpoint() override { return BaseObjects::Checkpoint::Save(game, true); }

private:
    // Gets the player manager from either kind of players object the level may have. Null means no
    // level, no players or creature players without a manager yet, so IsPlayer and ShowTooltip
    // test the result before using it.
    PlayerManager* Players()
    {
        Scene::Level* level = game->Level();
        if (!level)
            return nullptr;
        if (auto* creatures = dynamic_cast<CreaturePlayers*>(level->Players()))
            return creatures->ManagerIfAny();
        if (auto* slot = dynamic_cast<PlayerManagerSlot*>(level->Players()))
            return &slot->Manager();
        return nullptr;
    }
    // Prefers the game's circuit and asks for it anew each time. The fallback is built on first
    // need and then reused, so nodes made by separate NewState and NewFilter calls land in one
    // circuit and can work together.
    Logic::Circuit& Circuit()
    {
        if (Logic::Circuit* circuit = game->Circuit())
            return *circuit;
        if (!ownCircuit)
            ownCircuit = std::make_unique<Logic::Circuit>();
        return *ownCircuit;
    }

    // Not owned: the game system has to outlive this world.
    Engine::GameSystem* game;
    std::unique_ptr<Logic::Circuit> ownCircuit;
    // Built from the game pointer, so this and halos must stay declared after it. Members are
    // initialised in declaration order, and moving them above would dereference a pointer not yet
    // set.
    GameObstacleWorld obstacles{*game};
    GameLightHaloWorld halos{*game};
};

} // namespace

// From here on come the defaults for worlds that override only part of the interface. Most do
// nothing or return a neutral value, so a mechanism can run without sound, camera or players.
void IMechanismWorld::PlayOneShot(Framework::Vector2, float, Sounds::SoundDescription*) {}

void IMechanismWorld::AddParticle(Particles, Framework::Vector2, Framework::Vector2, Framework::Color) {}

std::optional<IMechanismWorld::Tile> IMechanismWorld::ForegroundTile(Framework::Vector2, int32_t) { return std::nullopt; }

std::unique_ptr<IObstacleWorld> IMechanismWorld::MakeObstacleWorld()
{
    // Throws instead of returning null, so a mechanism that needs obstacles fails at once and not
    // at its first use of the pointer.
    throw Engine::EngineException("This world has no place for obstacles.");
}

ILightHaloWorld* IMechanismWorld::LightHaloWorld() { return nullptr; }

Engine::GameObject& IMechanismWorld::AddToChamber(Scene::Chamber*, Engine::Owned<Engine::GameObject>)
{
    // The result is a reference, which cannot say "nothing was added", so an exception is the only
    // way to refuse.
    throw Engine::EngineException("This world has no chambers to add objects to.");
}

Scene::Level* IMechanismWorld::Level() { return nullptr; }

void IMechanismWorld::PlaySweep(const Engine::CameraSweep&) {}

Scene::Chamber* IMechanismWorld::CameraChamber() { return nullptr; }

Engine::GameObject* IMechanismWorld::FindObject(const std::string&) { return nullptr; }

std::vector<Physics::RaycastResult>& IMechanismWorld::RaycastResults()
{
    // Main thread only, as the world's own list.
    static std::vector<Physics::RaycastResult> shared;
    return shared;
}

int32_t IMechanismWorld::ImpersonationLevel() { return 0; }

IMechanismWorld::Hand IMechanismWorld::ReadHand(Engine::GameObject&) { return {}; }

const Engine::ControlsLayout* IMechanismWorld::Layout(bool) { return nullptr; }

bool IMechanismWorld::IsGamepadInput() { return false; }

int32_t IMechanismWorld::GamepadVendor() { return -1; }

Engine::IGlyphedStringHost* IMechanismWorld::GlyphHost() { return nullptr; }

const Framework::SpriteFont* IMechanismWorld::DefaultFont() { return nullptr; }

// Without a localization the token's own text stands in, whatever its index.
std::string IMechanismWorld::TokenText(const Engine::LocToken& token) { return token.token; }

bool IMechanismWorld::IsPlayer(const Engine::GameObject*) { return false; }

bool IMechanismWorld::AreCreatureControls() { return true; }

void IMechanismWorld::ShowTooltip(const Engine::GlyphedString&, float) {}

// Drops the life and forwards to the virtual Burst, so a world that implements only Burst still
// shows smoke.
void IMechanismWorld::SmokeBurst(Framework::Vector2 position, int32_t count, float speed, Framework::Color color, float)
{
    Burst(Particles::SMOKE, position, count, speed, color);
}

void IMechanismWorld::PressurizedSmoke(Framework::Vector2, Framework::Vector2, float) {}

Postprocessing::CellsEffect* IMechanismWorld::Cells() { return nullptr; }

void IMechanismWorld::CompleteWithoutBeating(const std::string&, uint32_t, bool) {}

bool IMechanismWorld::SaveAdhocCheckpoint() { return false; }

std::unique_ptr<IMechanismWorld> MakeGameMechanismWorld(Engine::GameSystem& game)
{
    // The result keeps a pointer to game, so it must be destroyed before the game system is.
    return std::make_unique<GameMechanismWorld>(game);
}

} // namespace Zividuz::Gameplay::Objects
