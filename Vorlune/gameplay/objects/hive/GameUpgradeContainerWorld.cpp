// The jar's world over a running game system, and the level's creator of jars.
#include "gameplay/objects/hive/UpgradeContainer.h"

#include "engine/camera/Camera.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "sound/music/MusicState.h"
#include "gameplay/OverworldState.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/objects/baseobjects/Checkpoint.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"
#include "gameplay/world/GameWorld.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "scene/Layer.h"
#include "scene/Level.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

namespace Zividuz::Gameplay::Objects {

namespace {

// Throws with the service's name when the pointer is null. Null sprites, for instance, give "An
// upgrade container needs the running world's sprites."
template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("An upgrade container needs the running world's ") + what + ".");
    return *value;
}

// Serves a jar from the game system. Random numbers, physics, sprites and the level that completes
// a sequence are required and throw when null; effects, sounds and state reports are dropped when
// their service is null, so a jar also runs in a host without them.
class GameUpgradeContainerWorld final : public IUpgradeContainerWorld {
public:
    explicit GameUpgradeContainerWorld(Engine::GameSystem& game) : game(&game)
    {
        // Checkpoints need a GameWorld. With another game system saves stays null and
        // SaveCheckpoint does nothing.
        if (auto* world = dynamic_cast<GameWorld*>(&game))
            saves = std::make_unique<BaseObjects::GameWorldCheckpointSaves>(*world);
    }

    const Engine::IEngineTime& Clock() override { return game->Engine(); }
    Engine::EngineRandom& Random() override { return Required(game->Random(), "random generator"); }
    Physics::PhysicsSystem& PhysicsWorld() override { return Required(game->Physics(), "physics"); }
    uint64_t FrameCounter() override { return game->Engine().CurrentPhysicsFrame(); }
    Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        return Required(game->Engine().Sprites(), "sprites")[name];
    }
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        Sounds::SoundSystem* sounds = game->Engine().GameSounds();
        return sounds ? sounds->FindSoundDescription(path) : nullptr;
    }
    Sounds::SoundSystem* SoundSystem() override { return game->Engine().GameSounds(); }
    Sounds::IAISoundPropagation* AISound() override { return game->AISoundSystem(); }
    void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) override
    {
        if (Sounds::SoundSystem* sounds = game->Engine().GameSounds())
            sounds->PlayOneShot(position, volume, sound);
    }
    void Burst(Particles system, Framework::Vector2 position, int32_t count, float spread, Framework::Vector2 offset,
               Framework::Color color) override
    {
        // PoolOf gives null without a particle set, and the burst is then skipped.
        if (ParticleSystemSet::Pool* pool = PoolOf(system))
            pool->Explode(position, count, spread, offset, color, 1.0f, 1.0f);
    }
    void Particle(Particles system, Framework::Vector2 position, Framework::Vector2 velocity) override
    {
        ParticleSystemSet::Pool* pool = PoolOf(system);
        if (!pool)
            return;
        // Pressurized smoke takes the call that works out its angle itself; the other kinds are
        // added with fixed white and a zero angle.
        if (system == Particles::PRESSURIZED_SMOKE)
            pool->AddParticleAutoAngle(position, velocity, nullptr, 1.0f);
        else
            pool->AddParticleCore(position, velocity, Framework::Vector2(1.0f, 1.0f), Framework::Color::White(), 0.0f,
                                  nullptr, 1.0f);
    }
    void Shake(float amplitude, float duration) override
    {
        if (Engine::Camera* camera = game->Camera())
            camera->Shake(amplitude, duration);
    }
    bool IsVisible(const Engine::AABB& box) override
    {
        const Engine::Camera* camera = game->Camera();
        // With no camera everything counts as visible, unlike in the hive place's world, where
        // nothing does.
        return !camera || camera->IsVisible(box);
    }
    bool ChamberOverlaps(const Engine::AABB& box) override
    {
        const Engine::Camera* camera = game->Camera();
        // The current chamber is tested before its bounds are read; without a camera or a chamber
        // the answer is false.
        return camera && camera->CurrentChamber() && camera->ChamberBounds().Overlaps(box);
    }
    // Draws the same splat at the same centre on both layers. Each layer is tested by itself, so a
    // level with only one of them still gets its splat there.
    void PaintSplat(const Graphics::Sprite& splat, Framework::Vector2 centre) override
    {
        Scene::Level* level = game->Level();
        if (!level)
            return;
        // The background copy is drawn with 51 of 255 in each colour channel, a fifth of full
        // white, at full alpha, so it comes out darker than the foreground one.
        if (Scene::Layer* back = level->Background())
            back->DrawSprite(splat, centre, Framework::Color(51, 51, 51, 255), Scene::SpriteLayerDrawMode::NORMAL);
        if (Scene::Layer* front = level->Foreground())
            front->DrawSprite(splat, centre, Framework::Color::White(), Scene::SpriteLayerDrawMode::NORMAL);
    }
    Scene::Lighting* Lighting() override { return game->Lighting(); }
    // The state is made on whichever circuit Circuit() returns, so with the private one it is not
    // connected to the game's logic.
    Logic::Nodes::State& NewState(float value) override { return *Circuit().State(value); }
    void SetJarState(uint32_t id, bool solved) override
    {
        if (Scene::Level* level = game->Level())
            level->SetJarState(id, solved);
    }
    void SetOptionalState(uint32_t id, bool solved) override
    {
        if (Scene::Level* level = game->Level())
            level->SetOptionalState(id, solved);
    }
    // Records the secret in the overworld and then tells the level the new total. Without an
    // overworld the level's count is left alone.
    void UnlockSecret(uint32_t id) override
    {
        OverworldState* overworld = game->Overworld();
        if (!overworld)
            return;
        overworld->UnlockSecret(id);
        // Read after the unlock so that the new secret is included: with 3 known and a new one
        // added, the level is given 4.
        if (Scene::Level* level = game->Level())
            level->SetSecretCount(static_cast<int32_t>(overworld->Secrets().size()));
    }
    void NotifyUpgrade() override
    {
        if (MusicState* music = game->MusicState())
            music->NotifyUpgrade(0);
    }
    void SaveCheckpoint() override
    {
        if (saves)
            saves->SaveCheckpoint(false);
    }
    Postprocessing::CellsEffect* Cells() override { return game->Engine().CellsEffect(); }
    void CompleteWithoutBeating(const std::string& sequence) override
    {
        // Here the level is required, unlike in SetJarState and SetOptionalState, so a null one
        // throws instead of the completion passing unnoticed.
        Required(game->Level(), "level").CompleteWithoutBeating(sequence, 0, true);
    }

private:
    // Maps the jar's particle kinds to the game's pools. Null means no particle set or an unlisted
    // kind, so Burst and Particle both test the result.
    ParticleSystemSet::Pool* PoolOf(Particles system)
    {
        ParticleSystemSet* particles = game->AllParticles();
        if (!particles)
            return nullptr;
        switch (system) {
        case Particles::GLASS_SHARDS: return &particles->GlassShards();
        case Particles::SMOKE: return &particles->Smoke();
        case Particles::SPARKS: return &particles->Sparks();
        case Particles::RUBBLE: return &particles->Rubble();
        case Particles::PRESSURIZED_SMOKE: return &particles->PressurizedSmoke();
        }
        // Reached only by a value without a case above; a new kind shows nothing until it is added
        // to the switch.
        return nullptr;
    }
    Logic::Circuit& Circuit()
    {
        if (Logic::Circuit* circuit = game->Circuit())
            return *circuit;
        // Created once and kept, so all states made through NewState without a game circuit share
        // one.
        if (!ownCircuit)
            ownCircuit = std::make_unique<Logic::Circuit>();
        return *ownCircuit;
    }

    // Not owned; the game system has to outlive this world.
    Engine::GameSystem* game;
    std::unique_ptr<BaseObjects::GameWorldCheckpointSaves> saves;
    std::unique_ptr<Logic::Circuit> ownCircuit;
};

// Builds a jar from its level data: check the arguments, require a game, give the jar its world,
// then initialize it.
const Scene::ObjectCreatorRegistration<Scene::UpgradeContainerArguments> creator(
    [](Engine::GameSystem* game, const Scene::UpgradeContainerArguments& a) {
        // A null game is allowed for here because validation comes before the test for it.
        const Scene::Level* level = game ? game->Level() : nullptr;
        // Checked before anything is built, with a text that tells where the object is. Without a
        // level, object 12 is described as "the level, object 12".
        UpgradeContainer::Validate(a.upgradeType, a.sequence,
                                   (level ? level->FileName() : std::string("the level")) + ", object " +
                                       std::to_string(a.id));
        if (!game)
            throw Engine::EngineException("An upgrade container needs a running game.");
        auto jar = Engine::MakeOwned<UpgradeContainer>();
        // Stored in the jar first, as Initialize takes a reference to it and the jar must keep its
        // world alive.
        jar->ownedWorld = MakeGameUpgradeContainerWorld(*game);
        jar->Initialize(*jar->ownedWorld, a.id, a.position, a.upgradeType, a.isBroken, a.labelOffset, a.sequence);
        return Engine::Owned<Engine::GameObject>(std::move(jar));
    });

} // namespace

// The class sits in an unnamed namespace, so code outside this file gets one only through here.
// The caller owns the result and must keep the game alive longer.
std::unique_ptr<IUpgradeContainerWorld> MakeGameUpgradeContainerWorld(Engine::GameSystem& game)
{
    return std::make_unique<GameUpgradeContainerWorld>(game);
}

} // namespace Zividuz::Gameplay::Objects
