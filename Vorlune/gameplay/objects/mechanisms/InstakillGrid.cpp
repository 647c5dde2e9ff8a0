/*
 * Runs a grid of cells that kills what touches it while it is armed and its detector has lately
 * fired. The system updates each grid once per step, and a grid answers whether it is firing,
 * which drives the one sound source all grids share. Two circuit nodes hold the arming and the
 * detection, and the drawing shows idle, armed and firing cells from the same state. Saves hold
 * just the corners and the two nodes; InitializeForLoad rebuilds the rest, so it must run after
 * the corners are set and before the first update or draw.
 */
#include "gameplay/objects/mechanisms/InstakillGrid.h"

#include "engine/errors/EngineException.h"
#include "engine/math/CollectionsExtensions.h"
#include "engine/math/EngineMath.h"
#include "engine/math/RandomExtensions.h"
#include "engine/objects/HurtType.h"
#include "engine/objects/Interface.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/AABBUtils.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/ICollisionLayer.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/collision/BucketQueries.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

constexpr const char* gridRecord = "Zividuz.Gameplay.Objects.InstakillGrid+Data";
constexpr const char* activeSoundPath = "sounds/instakill_grid/grid_active";

// Being in this mask is not enough to be hurt: HurtVictims also drops bodies whose owner is
// missing or not hurtable.
const CollisionMask victims = CollisionMask::LIGHT_BIOMASS | CollisionMask::CHARACTER | CollisionMask::RAGDOLL |
                              CollisionMask::DESTRUCTIBLE | CollisionMask::DARK_BIOMASS | CollisionMask::VEHICLE |
                              CollisionMask::COCOON;

// A missing sprite is a content fault: the level names it rather than drawing nothing.
const Graphics::Sprite* Frame(IMechanismWorld& w, const char* name)
{
    const Graphics::Sprite* sprite = w.Sprites(name).LastSprite();
    if (!sprite)
        throw Engine::EngineException(std::string("An instant-kill grid needs the sprite \"") + name + "\".");
    return sprite;
}

// Whole cells: a partial cell counts as one.
int32_t Cells(float size) { return std::max(0, static_cast<int32_t>(std::ceil(size / InstakillGrid::cellSize))); }

// The body's point, or its box's centre for a body without one.
Vector2 At(const Physics::Body& body)
{
    if (body.center)
        return body.center->Position();
    const Engine::AABB& box = body.AABB();
    return Vector2((box.minX + box.maxX) * 0.5f, (box.minY + box.maxY) * 0.5f);
}

} // namespace

// The list is a member reused by each pulse, so reserving here spares allocations during play.
InstakillGrid::InstakillGrid() : GameObject(capabilities) { selectedBodies.reserve(32); }

InstakillGrid::~InstakillGrid() = default;

InstakillGrid& InstakillGrid::Initialize(IMechanismWorld& w, Vector2 topLeft, Vector2 size, bool isOn)
{
    // aX and aY are the centre of the first cell, while bX and bY lie one cell past the centre of
    // the last, so loops run while x < bX. A width of 2.5 cells rounds up to 3 and gives bX = aX +
    // 3 * cellSize. A corner at 100.7 is cut to 100, and a negative size gives no cells.
    aX = static_cast<int32_t>(topLeft.X) + cellSize / 2;
    aY = static_cast<int32_t>(topLeft.Y) + cellSize / 2;
    bX = aX + Cells(size.X) * cellSize;
    bY = aY + Cells(size.Y) * cellSize;
    // The nodes are made here and not in InitializeForLoad, because a loaded grid takes its nodes
    // from the save.
    state = &w.NewState(isOn ? 1.0f : 0.0f);
    detectionState = &w.NewState(0.0f);
    InitializeForLoad(w);
    return *this;
}

void InstakillGrid::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    spriteOff = Frame(w, "Objects/grid_off");
    spriteArmed = Frame(w, "Objects/grid_armed");
    spriteAction = Frame(w, "Objects/grid_action");
    electricDischarge = w.FindSoundDescription("sounds/weapons/electric_shock");
    const int32_t half = cellSize / 2;
    // Taking half a cell off both corners turns centres into edges: aX - half is the left edge of
    // the first column and bX - half the right edge of the last.
    aabb = Engine::AABB(static_cast<float>(aX - half), static_cast<float>(aY - half), static_cast<float>(bX - half),
                        static_cast<float>(bY - half));
    // The parameter w hides the member of the same name, hence this->. The member holds the width
    // in cells.
    this->w = (bX - aX) / cellSize;
    // Lights are stored row by row with x running fastest. Draw counts its cells in the same
    // order, so both loops must change together.
    lights.clear();
    if (Scene::Lighting* lighting = w.Lighting())
        for (int32_t y = aY; y < bY; y += cellSize)
            for (int32_t x = aX; x < bX; x += cellSize)
                lights.push_back(lighting->CreateLight(Vector2(static_cast<float>(x - half), static_cast<float>(y - half)),
                                                       64, 16, Color::Red(), false, 1.0f, 4));
    // The timer is not part of the record, so a loaded grid starts with a new one.
    actionTime.emplace(w.Clock(), actionSeconds);
}

bool InstakillGrid::IsArmed() const { return state && state->IsOn(); }

// Returns true while the grid is firing. A disarmed grid leaves before its detector is read, so a
// detection made while it is off does not start the timer.
bool InstakillGrid::Update()
{
    if (!IsArmed())
        return false;
    // The timer is set again on each step the detector is on, so firing goes on for actionSeconds
    // after the last detection.
    if (detectionState && detectionState->IsOn())
        actionTime->Set();
    if (actionTime->IsFinished()) {
        // Back to zero, so that the next firing hurts on its very first step instead of partway
        // through a period.
        hurtAccumulator = 0;
        return false;
    }
    // Victims are hurt on the first firing step and then once every hurtPeriodSteps steps, as the
    // counter wraps to 0.
    if (hurtAccumulator == 0)
        HurtVictims();
    hurtAccumulator = (hurtAccumulator + 1) % hurtPeriodSteps;
    return true;
}

void InstakillGrid::HurtVictims()
{
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    const Physics::ICollisionLayer* layer = physics.ActiveLayer();
    if (!layer)
        return;
    const int32_t bw = layer->BucketsW(), bh = layer->BucketsH();
    // The span is clamped to the layer's buckets, so a grid reaching past the edge of the level
    // does not query buckets that do not exist.
    const Physics::BucketSpan span =
        Physics::BucketQueries::ClampToGrid(Physics::AABBUtils::GetBucketSpan(aabb, bw, bh), bw, bh);
    selectedBodies.clear();
    physics.QueryBucketUnique(span, victims, selectedBodies);
    // Buckets are only a coarse search, so a body can share one with the grid without touching it.
    // The null test on userData must come before Is.
    std::erase_if(selectedBodies, [this](Physics::Body* b) {
        return !b->AABB().Overlaps(aabb) || !b->userData || !b->userData->Is(Engine::Interface::HURTABLE);
    });
    Engine::EngineRandom& random = world->Random();
    // Damage goes out per body, so an object with several bodies on the grid is hurt once for each
    // of them.
    for (Physics::Body* body : selectedBodies)
        body->userData->_Hurtable_Hurt(Engine::HurtType::INSTAKILL_GRID, this, damage,
                                       Engine::RandomExtensions::InsideUnitCircle(random) * 0.5f,
                                       At(*body), body);
    if (!selectedBodies.empty()) {
        // Every victim is hurt, but at most maxShockedVictims get a bolt and a sound. Shuffling
        // first spreads these over the crowd; otherwise the bodies found first would take them
        // each time.
        Engine::CollectionsExtensions::Shuffle(selectedBodies, random);
        const std::size_t shocked = std::min<std::size_t>(maxShockedVictims, selectedBodies.size());
        for (std::size_t i = 0; i < shocked; ++i) {
            const Vector2 at = At(*selectedBodies[i]);
            world->PlayOneShot(at, 1.0f, electricDischarge);
            world->SpawnDischarge(at, at + Engine::RandomExtensions::OnUnitCircle(random) * 32.0f,
                                  Engine::RandomExtensions::OnUnitCircle(random), Vector2(), 24, 0.2f, 1.0f, 0);
        }
    }
    // Clearing drops the body pointers, so none is held until the next pulse, when the body may be
    // gone.
    selectedBodies.clear();
}

void InstakillGrid::Draw()
{
    if (!aabb.Overlaps(world->CameraBounds()))
        return;
    const double t = world->Clock().Time();
    // The idle sprite goes under every cell, armed or not, because the glow drawn over it can be
    // fully transparent.
    for (int32_t y = aY; y < bY; y += cellSize)
        for (int32_t x = aX; x < bX; x += cellSize)
            spriteOff->Draw(Vector2(static_cast<float>(x), static_cast<float>(y)), Color::White());
    if (!IsArmed())
        return;
    const bool firing = IsFiring();
    Scene::Lighting* lighting = world->Lighting();
    std::size_t cell = 0;
    for (int32_t y = aY; y < bY; y += cellSize)
        for (int32_t x = aX; x < bX; x += cellSize, ++cell) {
            // Firing cells flicker between 0.2 and 1 and never go dark. Armed cells pulse ten
            // times slower, and the negative half of the wave is cut to 0: a sine of -0.5 gives
            // 0.4 when firing and 0 when only armed. The x term shifts the phase by column, so the
            // pulse travels sideways and all rows match.
            const float v = firing ? Engine::EngineMath::QuickSin(t * 20.0 + x * 0.2) * 0.4f + 0.6f
                                   : std::max(0.0f, Engine::EngineMath::QuickSin(t * 2.0 + x * 0.2));
            (firing ? spriteAction : spriteArmed)
                ->Draw(Vector2(static_cast<float>(x), static_cast<float>(y)),
                       Color::Lerp(Color::Transparent(), Color::White(), v));
            // Without lighting at setup the list is empty; the sprites are still drawn.
            if (!lighting || cell >= lights.size())
                continue;
            Scene::Lighting::Light& light = lights[cell];
            light.color = firing ? firingColor : Color::Red();
            light.intensity = v * (firing ? 0.3f : 0.2f);
            lighting->DrawLight(light);
        }
}

Scene::ObjectSystem* InstakillGrid::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new InstakillGridSystem(subtype);
}

// Other circuit parts reach the arming node through this; the detection node is not offered here.
Logic::CircuitNode* InstakillGrid::get_CircuitNode() { return state; }

// ---------------------------------------------------------------- the record

void InstakillGrid::Describe(Reflection::TypeBuilder<InstakillGrid>& type)
{
    type.Name("Zividuz.Gameplay.Objects.InstakillGrid", vorluneModule).Base<Engine::GameObject>();
}

void InstakillGrid::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(gridRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("aX", &Data::aX);
    type.Field("aY", &Data::aY);
    type.Field("bX", &Data::bX);
    type.Field("bY", &Data::bY);
    type.Field("state", &Data::state);
    type.Field("detectionState", &Data::detectionState);
}

void InstakillGrid::Data::OnSave(Saves::DataInstances& instances, InstakillGrid& grid)
{
    aX = grid.aX;
    aY = grid.aY;
    bX = grid.bX;
    bY = grid.bY;
    state = instances.SaveRef(grid.state);
    detectionState = instances.SaveRef(grid.detectionState);
}

// Both spans are checked before anything is copied into the grid. A span of 0 passes and gives a
// grid without cells, while one of 2 * cellSize + 1 is reported.
void InstakillGrid::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, InstakillGrid& grid)
{
    // Cells are whole: a saved span that is not lays out no grid the level could have made.
    for (const auto& [name, span] : {std::pair{"bX", bX - aX}, std::pair{"bY", bY - aY}})
        if (span < 0 || span % cellSize != 0)
            MechanismRecords::Corrupted(gridRecord, name, "a span of " + std::to_string(span) + " px");
    grid.aX = aX;
    grid.aY = aY;
    grid.bX = bX;
    grid.bY = bY;
    grid.state = instances.Load<Logic::Nodes::State>(state);
    grid.detectionState = instances.Load<Logic::Nodes::State>(detectionState);
    // IsArmed reads a missing node as off, so without this check the grid would load and silently
    // never arm.
    if (!grid.state)
        MechanismRecords::Corrupted(gridRecord, "state", "no state node");
    if (!grid.detectionState)
        MechanismRecords::Corrupted(gridRecord, "detectionState", "no state node");
    // This comes last because it derives the box, the width and the lights from the corners copied
    // above.
    grid.InitializeForLoad(RestoringWorld(instances, game, grid.ownedWorld, gridRecord));
}

// ---------------------------------------------------------------- the system

InstakillGridSystem::InstakillGridSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<InstakillGrid>(Scene::ObjectTypeOrder::INSTAKILL_GRID, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::LEVEL_BG);
}

InstakillGridSystem::~InstakillGridSystem() { ReleaseSound(); }

void InstakillGridSystem::Add(InstakillGrid& grid)
{
    // The first grid that has a world supplies the one the system uses for sound; later grids do
    // not replace it.
    entities.push_back(&grid);
    if (!world && grid.World())
        Hook(*grid.World());
}

void InstakillGridSystem::Hook(IMechanismWorld& w)
{
    world = &w;
    actionSound = w.FindSoundDescription(activeSoundPath);
    // Without a sound system the source stays null, and Update still runs the grids, only
    // silently.
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        actionSource = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
}

void InstakillGridSystem::ReleaseSound()
{
    // Resetting the source at the end makes a second call do nothing.
    if (!actionSource)
        return;
    actionSource->StopNow();
    actionSource->ReleaseNow();
    actionSource.reset();
}

void InstakillGridSystem::Update()
{
    bool anyFiring = false;
    // The call must stand left of ||. The other way round, once one grid fires, the grids after it
    // would be skipped: their timers would not be set and their victims not hurt.
    for (InstakillGrid* grid : entities)
        anyFiring = grid->Update() || anyFiring;
    if (!actionSource)
        return;
    actionSource->Update();
    // The sound starts with the first grid to fire and stops when none does. The IsPlaying test
    // keeps it from being started again on each step.
    if (anyFiring && !actionSource->IsPlaying())
        actionSource->PlaySound(actionSound);
    else if (!anyFiring && actionSource->IsPlaying())
        actionSource->Stop();
}

void InstakillGridSystem::DrawLevelBackground(Graphics::BatchManager&)
{
    for (InstakillGrid* grid : entities)
        grid->Draw();
}

void InstakillGridSystem::Describe(Reflection::TypeBuilder<InstakillGridSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.InstakillGridSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void InstakillGridSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.InstakillGridSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// These objects do their work when constructed at static initialization; nothing else here refers
// to them.
const Reflection::Registration<InstakillGrid> gridRegistration;
const Reflection::Registration<InstakillGrid::Data> gridDataRegistration;
const Reflection::Registration<InstakillGridSystem> systemRegistration;
const Reflection::Registration<InstakillGridSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::InstakillGridArguments> creator(
    [](Engine::GameSystem* game, const Scene::InstakillGridArguments& a) {
        if (!game)
            throw Engine::EngineException("An instant-kill grid needs a running game.");
        const Scene::Level* level = game->Level();
        const std::string where = (level ? level->FileName() : std::string("the level")) + ", an instant-kill grid";
        // Initialize casts these values to int, which is undefined for NaN or infinity, so they
        // are refused first. A negative size does pass, and yields no cells.
        for (const float v : {a.position.X, a.position.Y, a.size.X, a.size.Y})
            if (!std::isfinite(v))
                throw Scene::LevelException(where + ": its position and size must be numbers.");
        auto grid = Engine::MakeOwned<InstakillGrid>();
        // The grid keeps only a plain pointer to its world, so it must own that world before
        // Initialize uses it. Moving the grid's owner on return leaves the world where it is.
        grid->ownedWorld = MakeGameMechanismWorld(*game);
        grid->Initialize(*grid->ownedWorld, a.position, a.size, a.isOn);
        return Engine::Owned<Engine::GameObject>(std::move(grid));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
