/*
 * Runs demolition charges that cut a polygon-shaped hole in the foreground when their logic state
 * turns on. Charges come from the creator at the end or from Data::OnLoad, and both pass through
 * InitializeForLoad for sprites, sounds and the alarm light. Update then watches the state; on the
 * signal it sets previousState, plays the effects and calls ExplodeLevel, while OnChamberActivate
 * cuts the hole without effects. The previousState flag ties this together: once set, it stops
 * updating, drawing and any further blast.
 */
#include "gameplay/objects/mechanisms/C4.h"

#include "engine/errors/EngineException.h"
#include "engine/math/AABB.h"
#include "engine/math/EngineMath.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "gameplay/objects/props/IObstacleWorld.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicsSystem.h"
#include "physics/collision/CollisionBucket.h"
#include "scene/Chamber.h"
#include "scene/Layer.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "sound/AISoundPropagation.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;

constexpr const char* c4Record = "Zividuz.Gameplay.Objects.C4+Data";
constexpr Color smokeColor{51, 51, 51, 255};

// Throws rather than return null, which lets Draw and the blast use the stored sprites without a
// check.
const Graphics::Sprite* Frame(IMechanismWorld& w, const char* name)
{
    const Graphics::Sprite* sprite = w.Sprites(name).LastSprite();
    if (!sprite)
        throw Engine::EngineException(std::string("A C4 charge needs the sprite \"") + name + "\".");
    return sprite;
}

// The tile holding a pixel coordinate, kept inside 0 .. count - 1.
int32_t ClampedTile(float pixel, int32_t count)
{
    // Floor rather than truncation sends a pixel just left of the layer to -1, and clamping before
    // the cast keeps a far-off value within int range. In a layer 40 tiles wide, tile 45 becomes
    // 39. The pixel must be a number: a NaN passes through the clamp and its cast is undefined,
    // which is why the creator and the restore check the polygon's points.
    const double tile = std::floor(static_cast<double>(pixel) / Scene::Layer::tileSize);
    return static_cast<int32_t>(std::clamp(tile, 0.0, static_cast<double>(std::max(0, count - 1))));
}

} // namespace

// The reserve spares the first blast some reallocations; it is not a limit.
C4::C4() : GameObject(capabilities) { bucketsToRebuild.reserve(32); }

// Kept out of the header, where IMechanismWorld is incomplete and its unique_ptr could not be
// destroyed.
C4::~C4() = default;

C4& C4::Initialize(IMechanismWorld& w, bool triggered, Vector2 at, const std::vector<Vector2>& points,
                   bool pointsAreRelative)
{
    // A charge created as triggered counts as already spent: it is not drawn, and neither Update
    // nor OnChamberActivate will cut its hole.
    previousState = triggered;
    state = &w.NewState(triggered ? 1.0f : 0.0f);
    position = at;
    // For absolute points the first one becomes the position and the given position is dropped.
    // For relative points the given position is the origin. Either way the stored polygon is
    // absolute.
    if (!pointsAreRelative && !points.empty())
        position = points.front();
    polygon.clear();
    Vector2 mean;
    for (const Vector2 point : points) {
        const Vector2 absolute = pointsAreRelative ? point + position : point;
        polygon.push_back(absolute);
        mean += absolute - position;
    }
    if (!points.empty())
        mean = mean / static_cast<float>(points.size());
    // The charge faces the average of its points as seen from its position. Relative points (0,0),
    // (64,0), (64,32) and (0,32) average (32,16), about 35.8 long, giving a direction near (0.89,
    // 0.45). With no points, or an average of zero, it faces (1, 0) and the division by zero is
    // avoided.
    const float length = mean.Length();
    direction = length > 0.0f ? mean / length : Vector2(1, 0);
    InitializeForLoad(w);
    return *this;
}

// Reads position for the light, so that must be set first. Everything fetched here is left out of
// the saved record and looked up again after a load.
void C4::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    c4Sprite = Frame(w, "Objects/c4_charge");
    explosionSplat = Frame(w, "Objects/explosion_splat");
    armingSound = w.FindSoundDescription("sounds/environment/c4_arming");
    mountingSound = w.FindSoundDescription("sounds/environment/c4_mount");
    explosionSound = w.FindSoundDescription("sounds/demolition/explosion");
    // Cleared first so that a repeated call in a world without lighting leaves no old light
    // behind.
    alarmLight.reset();
    if (Scene::Lighting* lighting = w.Lighting())
        alarmLight.emplace(lighting->CreateLight(position, 64, 16, Color(255, 25, 25, 255), false, 0.5f, 6));
}

void C4::Arm() { world->PlayOneShot(position, 1.0f, armingSound); }

void C4::MountWire() { world->PlayOneShot(position, 1.0f, mountingSound); }

// Once gone off the charge is spent: a signal that drops and rises again neither re-arms nor
// blows it a second time.
void C4::Update()
{
    if (previousState)
        return;
    if (state->IsOn()) {
        previousState = true;
        StartExplosionAnimation();
        ExplodeLevel();
        return;
    }
    // Counts 0 to 63 and wraps; Draw shows the light while the count is below 16, a quarter of the
    // cycle.
    blinkFrames = (blinkFrames + 1) % blinkPeriod;
}

// Handles a state that is already on before Update has acted on it. The hole is cut with no
// particles, sound, shake or physics blast, and setting previousState keeps Update from playing
// them later.
void C4::OnChamberActivate()
{
    if (previousState || !state->IsOn())
        return;
    previousState = true;
    ExplodeLevel();
}

// Only the effects: no tile is removed here. AI sound, level and layers are each optional, and a
// missing one skips just its own step.
void C4::StartExplosionAnimation()
{
    world->ObstacleWorld().Explode(ObstacleParticles::RUBBLE, position, 30, 3.7f, Vector2(), Color::White());
    world->Burst(IMechanismWorld::Particles::SMOKE, position, 60, 2.0f, smokeColor);
    world->Burst(IMechanismWorld::Particles::SPARKS, position, 200, 10.2f, Color::White());
    // This is the one place explosionSound is played, so a world without AI sound gives a silent
    // blast.
    if (Sounds::IAISoundPropagation* ai = world->AISound())
        ai->PlayOneShot(position, Vector2(), 1.0f, 1.0f, explosionSound, Sounds::AISoundType::TERRIFYING, false, nullptr);
    if (Scene::Level* level = world->Level()) {
        if (Scene::Layer* background = level->Background())
            background->DrawSprite(*explosionSplat, position, smokeColor, Scene::SpriteLayerDrawMode::NORMAL);
        if (Scene::Layer* foreground = level->Foreground())
            foreground->DrawSprite(*explosionSplat, position, Color::White(), Scene::SpriteLayerDrawMode::NORMAL);
    }
    world->Shake(100.0f, 2.0f);
    // The isLethal flag changes nothing but the last mask: NONE for a lethal charge, CHARACTER for
    // one that is not.
    world->PhysicsWorld().Explode(position, 10.0f, 350.0f, Physics::CollisionMask::ALL,
                                  isLethal ? Physics::CollisionMask::NONE : Physics::CollisionMask::CHARACTER);
}

// Finds the tiles by testing centres inside the polygon's bounding box, gathers them into
// horizontal runs, then hands the runs to the level and the touched buckets to the layer.
void C4::ExplodeLevel()
{
    // Emptied before the early returns, so the accessors never show an earlier blast's lists.
    tilesToRemove.clear();
    bucketsToRebuild.clear();
    Scene::Level* level = world->Level();
    Scene::Layer* layer = level ? level->Foreground() : nullptr;
    if (!layer || polygon.empty())
        return;
    // The box starts at the first point instead of zero; otherwise it would stretch to the level's
    // origin.
    Engine::AABB box(polygon.front().X, polygon.front().Y, polygon.front().X, polygon.front().Y);
    for (const Vector2 point : polygon)
        box.UpdateAdd(Engine::AABB(point.X, point.Y, point.X, point.Y));
    // Inclusive of the tile holding the box's far corner, and inside the layer: a last column
    // whose centre is inside goes too, and a polygon past the edge reads nothing outside.
    const int32_t w = layer->TotalArea().Width, h = layer->TotalArea().Height;
    if (w <= 0 || h <= 0)
        return;
    const int32_t x0 = ClampedTile(box.minX, w), x1 = ClampedTile(box.maxX, w);
    const int32_t y0 = ClampedTile(box.minY, h), y1 = ClampedTile(box.maxY, h);
    const int32_t bw = layer->BucketsW(), bh = layer->BucketsH();
    // The range test must come before the index. With 10 buckets per row, bx = -1 and by = 2 would
    // give 19, the last bucket of the row above. The search keeps a bucket from being rebuilt once
    // for every tile near it.
    const auto listBucket = [&](int32_t bx, int32_t by) {
        if (bx < 0 || by < 0 || bx >= bw || by >= bh)
            return;
        Physics::CollisionBucket* bucket = layer->GetBucketByIndex(by * bw + bx);
        if (bucket && std::find(bucketsToRebuild.begin(), bucketsToRebuild.end(), bucket) == bucketsToRebuild.end())
            bucketsToRebuild.push_back(bucket);
    };
    for (int32_t row = y0; row <= y1; ++row) {
        // Reset for each row, so a run never wraps to the next. In row 2 of a layer 100 tiles
        // wide, columns 4, 5, 6 and 9 give a run of width 3 with index 204 and a run of width 1
        // with index 209.
        bool open = false;
        for (int32_t column = x0; column <= x1; ++column) {
            const Vector2 centre = layer->GetPositionFromTile(Framework::Point(column, row));
            // The centre alone decides: a tile the polygon merely clips stays.
            if (!Engine::EngineMath::IsPointInPoly(centre, polygon)) {
                open = false;
                continue;
            }
            // A run is a stretch of tiles side by side: a gap in a hollow polygon starts another.
            if (open)
                ++tilesToRemove.back().width;
            else
                tilesToRemove.push_back({column, row, 1, row * w + column});
            open = true;
            // The tile's bucket and its neighbours: their walls and corners face the hole.
            const int32_t bx = std::min(column / Scene::Layer::tilesPerBucket, bw - 1);
            const int32_t by = std::min(row / Scene::Layer::tilesPerBucket, bh - 1);
            // Up to nine buckets per tile; at the layer's edge listBucket drops those outside the
            // grid.
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    listBucket(bx + dx, by + dy);
        }
    }
    // The camera has no chamber before its first frame; the tiles go all the same.
    if (Scene::Chamber* chamber = world->CameraChamber()) {
        // Set even when no tile turns out to be inside. The area passed on is the polygon's whole
        // box, not just the removed tiles.
        chamber->forceUpdateAllShadowcasters = true;
        chamber->forceUpdateAABB = box;
    }
    // Buckets are listed only alongside a tile, so with no tiles there is nothing to rebuild
    // either.
    if (tilesToRemove.empty())
        return;
    // The tiles must go before the rebuild, or the new collision would still be made from them.
    level->RemoveForegroundTiles(x0, y0, tilesToRemove);
    layer->RebuildCollisionBuckets(bucketsToRebuild);
}

void C4::Draw()
{
    // Testing the state as well hides the charge as soon as the signal is on, even if Update has
    // not yet run.
    if (previousState || state->IsOn())
        return;
    c4Sprite->DrawRotated(position, direction, Color::White());
    if (blinkFrames < litFrames && alarmLight)
        if (Scene::Lighting* lighting = world->Lighting())
            lighting->DrawLight(*alarmLight);
}

Scene::ObjectSystem* C4::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype) { return new C4System(subtype); }

Logic::CircuitNode* C4::get_CircuitNode() { return state; }

// ---------------------------------------------------------------- the record

void C4::Describe(Reflection::TypeBuilder<C4>& type)
{
    type.Name("Zividuz.Gameplay.Objects.C4", vorluneModule).Base<Engine::GameObject>();
}

void C4::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(c4Record, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("position", &Data::position);
    type.Field("direction", &Data::direction);
    type.Field("polygon", &Data::polygon);
    type.Field("previousState", &Data::previousState);
    type.Field("isLethal", &Data::isLethal);
    type.Field("state", &Data::state);
}

// The blink counter is not kept, so the lamp's rhythm does not survive a save.
void C4::Data::OnSave(Saves::DataInstances& instances, C4& charge)
{
    position = charge.position;
    direction = charge.direction;
    polygon = charge.polygon;
    previousState = charge.previousState;
    isLethal = charge.isLethal;
    state = instances.SaveRef(charge.state);
}

void C4::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, C4& charge)
{
    // The points are checked before anything is copied, because ExplodeLevel later turns them into
    // tile indices.
    for (const Vector2 point : polygon) {
        MechanismRecords::CheckFinite(c4Record, "polygon", point.X);
        MechanismRecords::CheckFinite(c4Record, "polygon", point.Y);
    }
    charge.state = instances.Load<Logic::Nodes::State>(state);
    if (!charge.state)
        MechanismRecords::Corrupted(c4Record, "state", "no state node");
    charge.position = position;
    charge.direction = direction;
    // Saved points are already absolute and must not be offset by the position again.
    charge.polygon = polygon;
    charge.previousState = previousState;
    charge.isLethal = isLethal;
    // Comes last because the alarm light is created at the restored position.
    charge.InitializeForLoad(RestoringWorld(instances, game, charge.ownedWorld, c4Record));
}

// ---------------------------------------------------------------- the system

C4System::C4System(uint32_t subtype) : Scene::ObjectSystemOf<C4>(Scene::ObjectTypeOrder::C4, subtype)
{
    // The layers cover Update and DrawBackground1; OnChamberActivate has no layer set here.
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::BG1);
}

void C4System::Update()
{
    for (C4* charge : entities)
        charge->Update();
}

void C4System::OnChamberActivate()
{
    for (C4* charge : entities)
        charge->OnChamberActivate();
}

void C4System::DrawBackground1(Graphics::BatchManager&)
{
    for (C4* charge : entities)
        charge->Draw();
}

void C4System::Describe(Reflection::TypeBuilder<C4System>& type)
{
    type.Name("Zividuz.Gameplay.Objects.C4System", vorluneModule).Base<Scene::ObjectSystem>();
}

void C4System::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.C4System+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// Constructed at program start for their side effect, the registration; no code uses the names.
const Reflection::Registration<C4> chargeRegistration;
const Reflection::Registration<C4::Data> chargeDataRegistration;
const Reflection::Registration<C4System> systemRegistration;
const Reflection::Registration<C4System::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::C4Arguments> creator(
    [](Engine::GameSystem* game, const Scene::C4Arguments& a) {
        if (!game)
            throw Engine::EngineException("A C4 charge needs a running game.");
        const Scene::Level* level = game->Level();
        const std::string where = (level ? level->FileName() : std::string("the level")) + ", a C4 charge";
        // Refuses bad points before any charge exists, with the level's file name in the message
        // so the faulty level can be found.
        for (const Vector2 point : a.inputPolygon)
            if (!std::isfinite(point.X) || !std::isfinite(point.Y))
                throw Scene::LevelException(where + ": its polygon's points must be numbers.");
        auto charge = Engine::MakeOwned<C4>();
        // The charge owns its world and must hold it before Initialize stores a pointer to it.
        charge->ownedWorld = MakeGameMechanismWorld(*game);
        charge->Initialize(*charge->ownedWorld, a.initTriggered, a.position, a.inputPolygon, a.isPolyRelative);
        return Engine::Owned<Engine::GameObject>(std::move(charge));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
