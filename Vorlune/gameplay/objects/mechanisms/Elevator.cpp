/*
 * Runs a lift car between floor heights as a circuit value asks. Initialize or Data::OnLoad fills
 * in floors, position and config first, and InitializeForLoad then builds the lamp, sweep, bodies
 * and sound from them. Each Update advances the sweep, handles arrival, moves the bodies and reads
 * the circuit last, so a request waits in queuedFloor until a later step finds the car standing on
 * nextFloor. Heights are world Y, while the bodies take offsets from basePosition, the marker of
 * floor 0.
 */
#include "gameplay/objects/mechanisms/Elevator.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "saves/DataInstances.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;

constexpr const char* elevatorRecord = "Zividuz.Gameplay.Objects.Elevator+Data";
constexpr Color lampColor{255, 51, 51, 255};

int32_t Whole(float v) { return static_cast<int32_t>(std::lround(v)); }

} // namespace

const Sounds::SoundPath Elevator::actionParameter{"action"};

// The limits start inverted, at plus and minus infinity, so the first marker given to SetFloor
// replaces both.
Elevator::Elevator()
    : GameObject(capabilities), minFloor(std::numeric_limits<float>::infinity()),
      maxFloor(-std::numeric_limits<float>::infinity())
{
}

Elevator::~Elevator() { ReleaseParts(); }

void Elevator::Validate(int32_t defaultFloor, std::size_t floorCount, const std::string& where)
{
    if (floorCount == 0)
        throw Scene::LevelException(where + ": neither \"Floor0\" nor \"Floor1\" names a marker of the map.");
    if (defaultFloor < 0 || static_cast<std::size_t>(defaultFloor) >= floorCount)
        throw Scene::LevelException(where + ": \"DefaultFloor\" " + std::to_string(defaultFloor) +
                                    " is no floor of the car (it has " + std::to_string(floorCount) +
                                    (floorCount == 1 ? " floor)." : " floors)."));
}

Elevator& Elevator::Initialize(IMechanismWorld& w, int32_t defaultFloor, ElevatorConfig carConfig,
                               const std::vector<Vector2>& floorPositions)
{
    Validate(defaultFloor, floorPositions.size(), "An elevator");
    // currentFloor has to be set before the loop below, because SetFloor takes position from the
    // marker whose index matches it.
    currentFloor = nextFloor = defaultFloor;
    queuedFloor = -1;
    config = carConfig;
    state = &w.NewState(static_cast<float>(defaultFloor));
    // Only the floors found: a missing marker is no floor at y = 0.
    floors.assign(floorPositions.size(), 0.0f);
    for (std::size_t i = 0; i < floorPositions.size(); ++i)
        SetFloor(static_cast<int32_t>(i), floorPositions[i]);
    oldPosition = position;
    // Runs last: the sweep and the lamp start from position, and the wall depends on config.
    InitializeForLoad(w);
    return *this;
}

// Marker 0 supplies the X of the whole shaft; from the others just the Y is used. Y grows
// downward, so minFloor is the top floor: markers at 500 and 300 give minFloor 300 and maxFloor
// 500.
void Elevator::SetFloor(int32_t index, Vector2 marker)
{
    if (index == 0)
        basePosition = marker;
    floors[static_cast<std::size_t>(index)] = marker.Y;
    minFloor = std::min(minFloor, marker.Y);
    maxFloor = std::max(maxFloor, marker.Y);
    if (index == currentFloor)
        position = marker.Y;
}

// Shared by the destructor, DisposeManaged and InitializeForLoad. Each pointer is emptied after
// its release, so a second call finds nothing to do.
void Elevator::ReleaseParts()
{
    if (sound) {
        if (sound->IsPlaying())
            sound->StopNow();
        sound->ReleaseNow();
    }
    sound.reset();
    for (auto* bodies : {&floor, &ceiling, &side})
        bodies->reset();
}

// May run again on the same car: the lamp, halo, sound and bodies of the earlier run are dropped
// before new ones are made. The world is kept as a bare pointer and must outlive the car's use of
// it.
void Elevator::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    backgroundSprite = w.Sprites("Objects/elevator_background").LastSprite();
    bottomSprite = w.Sprites("Objects/elevator_bottom").LastSprite();
    topSprite = w.Sprites("Objects/elevator_top").LastSprite();
    sideSprite = w.Sprites("Objects/elevator_side").LastSprite();
    railTopSprite = w.Sprites("Objects/elevator_rail_top").LastSprite();
    railSprite = w.Sprites("Objects/elevator_rail").LastSprite();
    railBottomSprite = w.Sprites("Objects/elevator_rail_bottom").LastSprite();

    lightOffset = lampOffset;
    ceilingLight.reset();
    if (Scene::Lighting* lighting = w.Lighting())
        ceilingLight.emplace(lighting->CreateLight(Vector2(basePosition.X, position) + lightOffset, 32.0f, 16.0f,
                                                   lampColor, false, 0.5f, Scene::Lighting::Light::maxInitialVertices));
    floorProgress.emplace(w.Clock(), position, speed);
    ceilingLightHalo.reset();
    if (ILightHaloWorld* halos = w.LightHaloWorld())
        ceilingLightHalo.emplace(*halos);

    ReleaseParts();
    const auto config8 = Components::GateBodiesConfig::Default;
    const float bw = bottomSprite ? bottomSprite->Width() : 0, bh = bottomSprite ? bottomSprite->Height() : 0;
    const float tw = topSprite ? topSprite->Width() : 0, th = topSprite ? topSprite->Height() : 0;
    const float gh = backgroundSprite ? backgroundSprite->Height() : 0;
    Physics::PhysicsSystem& physics = w.PhysicsWorld();
    // Offsets count from the marker of floor 0. With a bottom sprite 64 wide the floor spans x -32
    // to 32 and starts 4 below the marker; the ceiling ends 4 above the top of the background.
    floor = Engine::MakeOwned<Components::GateBodies>(physics, basePosition, Whole(bw), Whole(bh),
                                                      Vector2(-bw / 2, 4), config8, this);
    ceiling = Engine::MakeOwned<Components::GateBodies>(physics, basePosition, Whole(tw), Whole(th),
                                                        Vector2(-tw / 2, -gh - th - 4), config8, this);
    side.reset();
    // The wall is 16 wide and covers x 16 to 32 on a RIGHT_CLOSED car, or -32 to -16 on one closed
    // on the other side. A FULLY_OPEN car has none, so side stays null and its users must test it.
    if (config != ElevatorConfig::FULLY_OPEN)
        side = Engine::MakeOwned<Components::GateBodies>(
            physics, basePosition, 16, Whole(gh), Vector2(config == ElevatorConfig::RIGHT_CLOSED ? 16.0f : -32.0f, -gh),
            config8, this);
    // The bodies are built at floor 0 whatever floor the car is on. The first Update moves them by
    // d: with floor 0 at 500 and the car at 300, that is -200.
    needsToCorrectPositions = true;

    elevatorSound = w.FindSoundDescription("sounds/environment/lift_1");
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        sound = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
}

void Elevator::Update()
{
    oldPosition = position;
    floorProgress->ProcessLinearInUpdate();
    position = floorProgress->current;
    const float d = position - basePosition.Y;
    if (sound)
        sound->Update(Vector2(basePosition.X, position), Vector2());

    // The exact comparison needs the sweep to end on the target value itself, which is copied from
    // the same floors entry. A resting car passes it on each step, and that is how a queued floor
    // gets picked up.
    if (position == floors[static_cast<std::size_t>(nextFloor)]) {
        if (position != oldPosition)
            world->Shake(15.0f, 0.2f);
        if (sound && sound->IsPlaying())
            sound->SetParameter(actionParameter, 0.0f);
        needsToCorrectPositions = true;
        currentFloor = nextFloor;
        // The queue holds one floor, and a newer request replaces it. It is emptied as the trip
        // starts, so the same request is not served twice.
        if (queuedFloor != -1) {
            nextFloor = queuedFloor;
            queuedFloor = -1;
            floorProgress->target = floors[static_cast<std::size_t>(nextFloor)];
            if (sound) {
                sound->PlaySound(elevatorSound, Vector2(basePosition.X, position), Vector2());
                if (sound->IsPlaying())
                    sound->SetParameter(actionParameter, 1.0f);
            }
        }
    }

    // Both calls take the full offset from floor 0, not the distance of this step. On the arrival
    // step both run, and a resting car repeats SetPosition because the arrival branch sets the
    // flag again.
    if (position != oldPosition)
        for (auto* bodies : {&floor, &ceiling, &side})
            if (*bodies)
                (*bodies)->UpdatePosition(Vector2(0, d));
    if (needsToCorrectPositions) {
        for (auto* bodies : {&floor, &ceiling, &side})
            if (*bodies)
                (*bodies)->SetPosition(Vector2(0, d));
        needsToCorrectPositions = false;
    }
    // The car's own bodies never hide its lamp.
    if (ceilingLightHalo)
        ceilingLightHalo->Update(Vector2(basePosition.X, position) + lightOffset, 1.0f, this);

    // A floor the car does not have is no request (a one-floor car stays where it is).
    const float value = state->Value();
    const int32_t count = static_cast<int32_t>(floors.size());
    // The range is tested in float before the cast, as converting a NaN or a value too large for
    // int32_t is undefined. The value is cut toward zero: 1.9 asks for floor 1 and -0.5 for floor
    // 0, while 2.0 on a two-floor car is ignored.
    if (std::isfinite(value) && std::trunc(value) >= 0.0f && std::trunc(value) < static_cast<float>(count)) {
        const auto r = static_cast<int32_t>(std::trunc(value));
        // On the way from floor 0 to 1 a request for 0 is skipped, as currentFloor is still 0. On
        // arrival currentFloor becomes 1, a value still standing at 0 is queued, and the next step
        // sends the car back.
        if (r != nextFloor && r != currentFloor && r != queuedFloor)
            queuedFloor = r;
    }
}

float Elevator::SideSpriteX(ElevatorConfig carConfig, float x)
{
    return carConfig == ElevatorConfig::RIGHT_CLOSED ? x + 24.0f : x - 24.0f;
}

void Elevator::Draw(float lerp)
{
    // With oldPosition 100, a current value of 102 and lerp 0.5 the car is drawn at 101. The
    // lamp's light is set from the same blended height.
    const float y = oldPosition + (floorProgress->current - oldPosition) * lerp;
    const float x = basePosition.X;
    const Color white = Color::White();
    for (const Graphics::Sprite* sprite : {backgroundSprite, bottomSprite, topSprite})
        if (sprite)
            sprite->Draw(Vector2(x, y), white);
    if (config != ElevatorConfig::FULLY_OPEN && sideSprite)
        sideSprite->Draw(Vector2(SideSpriteX(config, x), y), white);
    if (ceilingLight) {
        ceilingLight->SetPosition(Vector2(x, y) + lightOffset);
        if (Scene::Lighting* lighting = world->Lighting())
            lighting->DrawLight(*ceilingLight);
    }
}

void Elevator::DrawRail(float dx)
{
    // The rail begins 64 above the top floor and ends at the bottom one. For floors at 300 and 500
    // the chain starts at 236 and is 264 long, which a sprite 16 wide fills with 16.5 repeats.
    const float x = basePosition.X + dx;
    const float top = minFloor - 64.0f;
    const Color white = Color::White();
    if (railTopSprite)
        railTopSprite->Draw(Vector2(x, top), white);
    if (railSprite)
        railSprite->DrawChain(Vector2(x, top), Vector2(0, 1), white, 0.0f, (maxFloor - top) * railSprite->InvWidth());
    if (railBottomSprite)
        railBottomSprite->Draw(Vector2(x, maxFloor), white);
}

void Elevator::DrawRails()
{
    DrawRail(-16.0f);
    DrawRail(16.0f);
}

void Elevator::DisposeManaged() { ReleaseParts(); }

Scene::ObjectSystem* Elevator::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new ElevatorSystem(subtype);
}

Logic::CircuitNode* Elevator::get_CircuitNode() { return state; }

// ---------------------------------------------------------------- the record

void Elevator::Describe(Reflection::TypeBuilder<Elevator>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Elevator", vorluneModule).Base<Engine::GameObject>();
    type.Field("floors", &Elevator::floors);
    type.Field("minFloor", &Elevator::minFloor);
    type.Field("maxFloor", &Elevator::maxFloor);
    type.Field("oldPosition", &Elevator::oldPosition);
    type.Field("position", &Elevator::position);
    type.Field("basePosition", &Elevator::basePosition);
    type.Field("currentFloor", &Elevator::currentFloor);
    type.Field("nextFloor", &Elevator::nextFloor);
    type.Field("queuedFloor", &Elevator::queuedFloor);
    type.Field("config", &Elevator::config);
    type.Field("state", &Elevator::state);
}

void Elevator::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(elevatorRecord, vorluneModule).Base<Saves::DataModel<>>();
    // These names match the fields registered by Elevator::Describe, so a rename needs both lists.
    // floorProgress is registered on the record alone, and OnSave and OnLoad copy it by hand.
    Saves::BoundMembers<Data> bound(type);
    bound.Field("floors", &Data::floors);
    bound.Field("minFloor", &Data::minFloor);
    bound.Field("maxFloor", &Data::maxFloor);
    bound.Field("oldPosition", &Data::oldPosition);
    bound.Field("position", &Data::position);
    bound.Field("basePosition", &Data::basePosition);
    bound.Field("currentFloor", &Data::currentFloor);
    bound.Field("nextFloor", &Data::nextFloor);
    bound.Field("queuedFloor", &Data::queuedFloor);
    bound.Field("config", &Data::config);
    bound.Field("state", &Data::state);
    type.Field("floorProgress", &Data::floorProgress);
}

void Elevator::Data::OnSave(Saves::DataInstances& instances, Elevator& elevator)
{
    SaveData(&instances, &elevator);
    if (elevator.floorProgress)
        floorProgress.CopyFrom(*elevator.floorProgress);
}

void Elevator::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Elevator& elevator)
{
    // The checks run before anything is written into the elevator, since Update indexes floors
    // with nextFloor without a test of its own. With 2 floors the indices run 0 to 1; -1 is
    // allowed for queuedFloor alone, where it means no request.
    const auto count = static_cast<int64_t>(floors.size());
    if (count < 1 || count > 2)
        MechanismRecords::Corrupted(elevatorRecord, "floors", std::to_string(count) + " floors, not 1 or 2");
    MechanismRecords::CheckRange(elevatorRecord, "config", static_cast<int32_t>(config), 0, 2);
    MechanismRecords::CheckRange(elevatorRecord, "currentFloor", currentFloor, 0, count - 1);
    MechanismRecords::CheckRange(elevatorRecord, "nextFloor", nextFloor, 0, count - 1);
    if (queuedFloor != -1)
        MechanismRecords::CheckRange(elevatorRecord, "queuedFloor", queuedFloor, 0, count - 1);
    for (const float v : floors)
        MechanismRecords::CheckFinite(elevatorRecord, "floors", v);
    for (const float v : {minFloor, maxFloor, oldPosition, position, basePosition.X, basePosition.Y,
                          floorProgress.current, floorProgress.target, floorProgress.sweepSpeed})
        MechanismRecords::CheckFinite(elevatorRecord, "position", v);
    // The fields come first, because InitializeForLoad reads config, position and basePosition.
    LoadBoundData(&instances, &elevator, Saves::DataBindMode::PRE_INIT);
    if (!elevator.state)
        MechanismRecords::Corrupted(elevatorRecord, "state", "no state node");
    IMechanismWorld* w = instances.Service<IMechanismWorld>();
    if (!w) {
        if (!game)
            throw Engine::EngineException(std::string(elevatorRecord) + ": no level to restore into.");
        elevator.ownedWorld = MakeGameMechanismWorld(*game);
        w = elevator.ownedWorld.get();
    }
    elevator.InitializeForLoad(*w);
    LoadBoundData(&instances, &elevator, Saves::DataBindMode::POST_INIT);
    // Comes after InitializeForLoad, which has just built a fresh sweep; copied earlier, the saved
    // target of a car in mid-trip would be lost.
    floorProgress.CopyTo(*elevator.floorProgress);
}

// ---------------------------------------------------------------- the system

ElevatorSystem::ElevatorSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<Elevator>(Scene::ObjectTypeOrder::ELEVATOR, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::BG1, static_cast<int32_t>(Scene::ObjectTypeOrder::ELEVATOR_RAILS));
    SetLayer(Scene::ObjectLayers::BG2);
    SetLayer(Scene::ObjectLayers::ADDITIVE);
}

void ElevatorSystem::DisposeManaged()
{
    for (Elevator* elevator : entities)
        if (!elevator->IsDisposed())
            elevator->Dispose();
}

void ElevatorSystem::Update()
{
    for (Elevator* elevator : entities)
        elevator->Update();
}

void ElevatorSystem::DrawBackground1(Graphics::BatchManager&)
{
    for (Elevator* elevator : entities)
        elevator->DrawRails();
}

void ElevatorSystem::DrawBackground2(Graphics::BatchManager& batches)
{
    for (Elevator* elevator : entities)
        elevator->Draw(batches.lerp);
}

void Elevator::DrawAdditive()
{
    // Uses the height of the step, the same point Update gave the halo, and not Draw's blended
    // one.
    if (ceilingLightHalo)
        ceilingLightHalo->DrawAdditive(Vector2(basePosition.X, position) + lightOffset, lampColor);
}

void ElevatorSystem::DrawAdditive(Graphics::BatchManager&)
{
    for (Elevator* elevator : entities)
        elevator->DrawAdditive();
}

void ElevatorSystem::Describe(Reflection::TypeBuilder<ElevatorSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.ElevatorSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void ElevatorSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.ElevatorSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

const Reflection::Registration<Elevator> elevatorRegistration;
const Reflection::Registration<Elevator::Data> elevatorDataRegistration;
const Reflection::Registration<ElevatorSystem> systemRegistration;
const Reflection::Registration<ElevatorSystem::Data> systemDataRegistration;

// Validation comes before the test for a running game, so bad map data is reported even without
// one, with "the level" in place of the file name. ownedWorld has to be set before Initialize,
// which stores a pointer to it.
const Scene::ObjectCreatorRegistration<Scene::ElevatorArguments> creator(
    [](Engine::GameSystem* game, const Scene::ElevatorArguments& a) {
        const Scene::Level* level = game ? game->Level() : nullptr;
        Elevator::Validate(a.defaultFloor, a.floors.size(),
                           (level ? level->FileName() : std::string("the level")) + ", an elevator");
        if (!game)
            throw Engine::EngineException("An elevator needs a running game.");
        auto elevator = Engine::MakeOwned<Elevator>();
        elevator->ownedWorld = MakeGameMechanismWorld(*game);
        elevator->Initialize(*elevator->ownedWorld, a.defaultFloor, a.config, a.floors);
        return Engine::Owned<Engine::GameObject>(std::move(elevator));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
