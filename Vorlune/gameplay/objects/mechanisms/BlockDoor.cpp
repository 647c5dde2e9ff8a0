/*
 * Runs doors that stand solid while their logic state is off and open when it turns on. A new door
 * comes from the creator at the end, a saved one from Data::OnLoad; both supply a world and a
 * state node and finish in InitializeForLoad, which works out the tiling and builds the gate
 * bodies. From then on the system calls Update, which acts on a change of state, and
 * DrawLevelBackground, which moves the animation on and picks the frame. Update and drawing use
 * the state, gate and animation unchecked, so that setup must come first.
 */
#include "gameplay/objects/mechanisms/BlockDoor.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;

constexpr const char* doorRecord = "Zividuz.Gameplay.Objects.BlockDoor+Data";
constexpr const char* systemRecord = "Zividuz.Gameplay.Objects.BlockDoorSystem+Data";

} // namespace

BlockDoor::BlockDoor() : GameObject(capabilities) {}

// Defined here because the header only forward-declares GateBodies and IMechanismWorld, and
// destroying their owning pointers needs the full types.
BlockDoor::~BlockDoor() = default;

BlockDoor& BlockDoor::Initialize(IMechanismWorld& w, Vector2 at, int32_t doorWidth, int32_t doorHeight, bool initialState)
{
    position = at;
    width = doorWidth;
    height = doorHeight;
    // The node belongs to the world's side; the door keeps a plain pointer and does not delete it.
    state = &w.NewState(initialState ? 1.0f : 0.0f);
    InitializeForLoad(w);
    return *this;
}

// Shared by new and restored doors. It reads position, width, height and state, so all four must
// be set before the call.
void BlockDoor::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    sprites = &w.Sprites("Objects/block_door");
    const Graphics::Sprite& s = (*sprites)[0];
    // The longer side decides which way the blocks run, and the other side is forced to 32. Equal
    // sides count as upright. A door 96 by 20 with a 32-pixel-wide sprite becomes 96 by 32 with
    // tile = 3, laid from the left edge along +X.
    if (width > height) {
        height = 32;
        tile = static_cast<float>(width) / s.Width();
        direction = Vector2(1.0f, 0.0f);
        tilePosition = position + Vector2(0.0f, s.Height() / 2);
    } else {
        width = 32;
        tile = static_cast<float>(height) / s.Width();
        direction = Vector2(0.0f, -1.0f);
        // An upright door is laid from its far end back towards position, hence the height added
        // here and the negative Y direction above.
        tilePosition = position + Vector2(s.Height() / 2, static_cast<float>(height));
    }
    activateSound = w.FindSoundDescription("sounds/doors/block_door_activate");
    deactivateSound = w.FindSoundDescription("sounds/doors/block_door_deactivate");
    Components::GateBodiesConfig config = Components::GateBodiesConfig::Default;
    config.initiallyActive = false;
    // A second call on the same door must drop the earlier bodies before new ones replace them.
    if (gate)
        gate->Dispose();
    gate = Engine::MakeOwned<Components::GateBodies>(w.PhysicsWorld(), position, width, height, Vector2(), config, this);
    gateActive = false;
    // Taking the present state as the old one keeps the first Update from seeing a change, so a
    // door created or restored open plays no sound and runs no transition.
    oldState = state && state->IsOn();
    const float value = state ? std::clamp(state->Value(), 0.0f, 1.0f) : 0.0f;
    animation.emplace(w.Clock(), value, 5.0f);
    // The bodies were configured to start inactive, so a closed door has to switch them on itself;
    // gateActive mirrors each switch.
    if (!oldState) {
        gate->Activate();
        gateActive = true;
    }
}

void BlockDoor::Update()
{
    const bool on = state->IsOn();
    if (on == oldState)
        return;
    // Remembering the new value makes the branches below run once per change rather than on every
    // update.
    oldState = on;
    if (on) {
        animation->target = 1.0f;
        // The passage opens at once, while the frames are still moving towards the target. The
        // sound names follow the gate and not the state: on plays deactivateSound, off plays
        // activateSound.
        gate->Deactivate();
        gateActive = false;
        world->PlayOneShot(position, 1.0f, deactivateSound);
    } else {
        animation->target = 0.0f;
        gate->Activate();
        gateActive = true;
        world->PlayOneShot(position, 1.0f, activateSound);
    }
}

int32_t BlockDoor::FrameIndex() const
{
    const int32_t n = sprites ? sprites->Count() : 0;
    if (n <= 0)
        return 0;
    // With 8 frames, current = 0.5 gives 4, and current = 1 gives 8, which the last clamp brings
    // down to 7. The finite test and the first clamp come before the cast because converting a NaN
    // or an out-of-range float to an integer is undefined.
    const float scaled = static_cast<float>(n) * animation->current;
    const int32_t index = std::isfinite(scaled) ? static_cast<int32_t>(std::clamp(scaled, 0.0f, static_cast<float>(n)))
                                                : 0;
    return std::clamp(index, 0, n - 1);
}

void BlockDoor::DrawLevelBackground()
{
    animation->ProcessLinear();
    // FrameIndex answers 0 for an empty collection too, so emptiness has to be caught before
    // indexing.
    if (!sprites || sprites->Count() == 0)
        return;
    DrawBlocks((*sprites)[FrameIndex()]);
}

void BlockDoor::DrawBlocks(const Graphics::Sprite& sprite) const
{
    sprite.DrawChain(tilePosition, direction, Color::White(), 0.0f, tile);
}

bool BlockDoor::IsGateActive() const { return gateActive; }

void BlockDoor::DisposeManaged()
{
    // A door that was never initialized has no gate.
    if (gate)
        gate->Dispose();
}

Scene::ObjectSystem* BlockDoor::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    // Returned as a bare new, so the caller has to take ownership.
    return new BlockDoorSystem(subtype);
}

Logic::CircuitNode* BlockDoor::get_CircuitNode() { return state; }

// ---------------------------------------------------------------- records

void BlockDoor::Describe(Reflection::TypeBuilder<BlockDoor>& type)
{
    type.Name("Zividuz.Gameplay.Objects.BlockDoor", vorluneModule).Base<Engine::GameObject>();
}

void BlockDoor::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(doorRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("position", &Data::position);
    type.Field("width", &Data::width);
    type.Field("height", &Data::height);
    type.Field("state", &Data::state);
}

// Animation progress and gate bodies are not kept. A door saved halfway through a transition comes
// back at the position given by its state's value.
void BlockDoor::Data::OnSave(Saves::DataInstances& instances, BlockDoor& door)
{
    position = door.position;
    width = door.width;
    height = door.height;
    state = instances.SaveRef(door.state);
}

void BlockDoor::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, BlockDoor& door)
{
    MechanismRecords::CheckFinite(doorRecord, "position", position.X);
    MechanismRecords::CheckFinite(doorRecord, "position", position.Y);
    // A gate of 8-pixel cells: a side beyond this would be no door but a flood of bodies.
    MechanismRecords::CheckRange(doorRecord, "width", width, 0, 8192);
    MechanismRecords::CheckRange(doorRecord, "height", height, 0, 8192);
    door.state = instances.Load<Logic::Nodes::State>(state);
    if (!door.state)
        MechanismRecords::Corrupted(doorRecord, "state", "no state node");
    // A world offered by the loader is borrowed and must outlive the door; without one the door
    // makes and owns its own, which takes a running game.
    IMechanismWorld* w = instances.Service<IMechanismWorld>();
    if (!w) {
        if (!game)
            throw Engine::EngineException(std::string(doorRecord) + ": no level to restore into.");
        door.ownedWorld = MakeGameMechanismWorld(*game);
        w = door.ownedWorld.get();
    }
    // The geometry has to be in place before InitializeForLoad, which sizes the bodies and the
    // tiling from it.
    door.position = position;
    door.width = width;
    door.height = height;
    door.InitializeForLoad(*w);
}

// ---------------------------------------------------------------- the system

BlockDoorSystem::BlockDoorSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<BlockDoor>(Scene::ObjectTypeOrder::BLOCK_DOOR, subtype)
{
    // These two layers match the two passes overridden below, Update and DrawLevelBackground.
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::LEVEL_BG);
}

void BlockDoorSystem::DisposeManaged()
{
    for (BlockDoor* door : entities)
        if (!door->IsDisposed())
            door->Dispose();
}

void BlockDoorSystem::Update()
{
    for (BlockDoor* door : entities)
        door->Update();
}

void BlockDoorSystem::DrawLevelBackground(Graphics::BatchManager&)
{
    // The pass has the fast sprite batch open.
    for (BlockDoor* door : entities)
        door->DrawLevelBackground();
}

void BlockDoorSystem::Describe(Reflection::TypeBuilder<BlockDoorSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.BlockDoorSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void BlockDoorSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(systemRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void BlockDoorSystem::Data::OnSave(Saves::DataInstances& instances, BlockDoorSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

void BlockDoorSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, BlockDoorSystem& system)
{
    system.entities = instances.LoadRefs<BlockDoor>(entities, std::string(systemRecord) + ".entities", "object");
}

namespace {

// Nothing refers to these objects by name: constructing them at program start is what registers
// the types.
const Reflection::Registration<BlockDoor> doorRegistration;
const Reflection::Registration<BlockDoor::Data> doorDataRegistration;
const Reflection::Registration<BlockDoorSystem> systemRegistration;
const Reflection::Registration<BlockDoorSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::BlockDoorArguments> creator(
    [](Engine::GameSystem* game, const Scene::BlockDoorArguments& a) {
        if (!game)
            throw Engine::EngineException("A block door needs a running game.");
        auto door = Engine::MakeOwned<BlockDoor>();
        // The world is stored in the door before Initialize borrows it, so the pointer kept inside
        // stays good for the door's life.
        door->ownedWorld = MakeGameMechanismWorld(*game);
        door->Initialize(*door->ownedWorld, a.position, a.width, a.height, a.initState);
        return Engine::Owned<Engine::GameObject>(std::move(door));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
