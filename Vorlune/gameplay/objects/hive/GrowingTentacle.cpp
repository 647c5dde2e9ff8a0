/*
 * Builds, animates, saves and draws tentacles as swaying textured strips, and runs the object
 * system that updates and draws them. Control points are turned once into a sampled curve, from
 * which the half-width vectors and the bounding box are derived. New and restored tentacles meet
 * in InitializeForLoad, which therefore needs the polyline and radius set beforehand. Update
 * watches the circuit switch and starts the growth timer, and DrawTentacle turns that timer's
 * progress into width, point by point. A tentacle keeps a plain pointer to its world, so that
 * world has to outlive it; ownedWorld sees to this when no outside world is supplied.
 */
#include "gameplay/objects/hive/GrowingTentacle.h"

#include "engine/camera/Camera.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "saves/DataInstances.h"
#include "saves/SavedTypes.h"
#include "saves/SaveRegistrations.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zividuz::Gameplay::Objects {

namespace {
Framework::Vector2 SafeNormalize(Framework::Vector2 v) { return Engine::VorluneVector2Extensions::SafeNormalize(v); }
} // namespace
using Framework::Vector2;

// The world over a game system

GameGrowingTentacleWorld::~GameGrowingTentacleWorld() = default;

const Engine::IEngineTime& GameGrowingTentacleWorld::Clock() { return game->Engine(); }

Graphics::SpriteCollection& GameGrowingTentacleWorld::Sprites(const std::string& name)
{
    Graphics::SpritesheetContainer* sheets = game->Engine().Sprites();
    if (!sheets)
        throw Engine::EngineException("A growing tentacle needs the sprite sheets.");
    return (*sheets)[name];
}

bool GameGrowingTentacleWorld::IsVisible(const Engine::AABB& box)
{
    const Engine::Camera* camera = game->Camera();
    return !camera || camera->IsVisible(box);
}

Logic::Nodes::Switch& GameGrowingTentacleWorld::NewSwitch(bool initState)
{
    Logic::Circuit* circuit = game->Circuit();
    // A game system without a circuit gives its tentacles their own, as it does its nests.
    if (!circuit) {
        // Made at the first request and reused for later ones. The world owns this circuit, so a
        // switch taken from it must not be used once the world object is gone.
        if (!ownCircuit)
            ownCircuit = std::make_unique<Logic::Circuit>();
        circuit = ownCircuit.get();
    }
    return *circuit->Switch(initState);
}

// Tentacle

GrowingTentacle::~GrowingTentacle() = default;

void GrowingTentacle::Initialize(IGrowingTentacleWorld& w, Vector2 origin, const std::vector<Vector2>& points,
                                 float tentacleRadius, bool foreground, bool initState, float scaler)
{
    radius = tentacleRadius;
    isForeground = foreground;
    colorScaler = scaler;
    // The curve is stored with the origin already added, so neither the origin nor the control
    // points are needed later.
    polyline = CreateBezier(origin, points);
    switchNode = &w.NewSwitch(initState);
    // A tentacle that begins switched on counts as activated already, so Update doesn't start its
    // timer. The timer made by InitializeForLoad is a finished one, and the strip therefore shows
    // at full length from the first draw.
    wasActivated = initState;
    InitializeForLoad(w);
}

void GrowingTentacle::InitializeForLoad(IGrowingTentacleWorld& w)
{
    world = &w;
    sprites = &w.Sprites("Monsters/growing_tentacle");
    CreateExtents();
    scaler = polyline.empty() ? 0.0f : 1.0f / static_cast<float>(polyline.size());
    // Reading element 0 relies on both callers: CreateBezier returns at least 3 points and
    // Data::OnLoad rejects fewer. The box starts with no size at the first point and is stretched
    // over both edges of the strip at full width, which growth and sway merely scale down.
    aabb = Engine::AABB(polyline[0].X, polyline[0].Y, polyline[0].X, polyline[0].Y);
    for (size_t i = 0; i < polyline.size(); ++i)
        for (const Vector2 p : {polyline[i] - extents[i], polyline[i] + extents[i]})
            aabb = Engine::AABB(std::min(aabb.minX, p.X), std::min(aabb.minY, p.Y), std::max(aabb.maxX, p.X),
                                std::max(aabb.maxY, p.Y));
    activationTimer.emplace(w.Clock(), growthSeconds);
}

// Turns the control points into one smooth run of points: the first control point, then for each
// segment its samples, the last of which lands on the segment's end. Each segment adds at least
// one sample, so 3 control points give at least 3 curve points.
std::vector<Vector2> GrowingTentacle::CreateBezier(Vector2 origin, const std::vector<Vector2>& points)
{
    if (points.size() < 3)
        throw Scene::LevelException("Growing tentacle requires at least 3 points.");
    std::vector<Vector2> out;
    out.push_back(origin + points[0]);
    Vector2 prev = SafeNormalize(points[1] - points[0]);
    const size_t n = points.size();
    for (size_t i = 1; i < n; ++i) {
        const Vector2 p = origin + points[i - 1], q = origin + points[i];
        // Differences point backwards, from the segment's end to its start. That is why the handle
        // at the start is subtracted and the one at the end is added.
        const Vector2 d1 = p - q;
        const float len = d1.Length();
        // The last segment has no successor, so it uses its own direction twice and ends straight.
        const Vector2 d2 = i == n - 1 ? d1 : points[i] - points[i + 1];
        // About one sample per 12 units of length: a segment of 40 gives floor(3.33) = 3 samples,
        // at 1/3, 2/3 and 1. The minimum of 1 keeps short segments from vanishing and the division
        // below from being by zero.
        const int samples = std::max(1, static_cast<int>(std::floor(len * 0.083333336f)));
        // Handles are half a segment long. At an inner joint, this handle and the next segment's
        // start handle both follow the sum of the same two differences, so the curve passes the
        // joint without a kink.
        const Vector2 outT = SafeNormalize(d2 + d1) * 0.5f * len;
        const Vector2 inT = SafeNormalize(prev + d1) * 0.5f * len;
        for (int j = 0; j < samples; ++j)
            out.push_back(Engine::EngineMath::CubicBezierCurve(p, p - inT, q + outT, q,
                                                               static_cast<float>(j + 1) / static_cast<float>(samples)));
        prev = d1;
    }
    return out;
}

// Fills one half-width vector per curve point, perpendicular to the curve. The loop stops before
// the last point, whose extent stays zero, so the strip closes to a tip.
void GrowingTentacle::CreateExtents()
{
    const size_t n = polyline.size();
    extents.assign(n, Vector2());
    for (size_t i = 0; i + 1 < n; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(n);
        // The direction runs from the previous point to the next one, which evens out the turn at
        // each point; the first point has no predecessor and uses itself.
        const Vector2 dir = SafeNormalize(polyline[i + 1] - polyline[i == 0 ? 0 : i - 1]);
        // The width rises along a quarter circle over the first quarter and then falls in a
        // straight line. With 8 points, point 0 has width 0, point 1 has sqrt(1 - 0.25) = 0.87,
        // point 2 has 1 and point 5 has 0.5, each times the radius.
        const float w = s < 0.25f ? std::sqrt(1.0f - (4.0f * s - 1.0f) * (4.0f * s - 1.0f)) : 1.0f - (s - 0.25f) / 0.75f;
        extents[i] = Vector2(-dir.Y, dir.X) * radius * w;
    }
}

void GrowingTentacle::Update()
{
    // wasActivated is a latch: the growth starts once, and switching off later neither hides the
    // tentacle nor lets it grow again.
    if (switchNode && switchNode->Value() > 0.02f && !wasActivated) {
        activationTimer->Set();
        wasActivated = true;
    }
}

Framework::Color GrowingTentacle::BackgroundColor() const
{
    // Clamping before the narrowing cast keeps a colorScaler above 1 from wrapping around to a
    // dark value. At a scaler of 1 the tint is 76, 51, 102.
    const auto channel = [this](float f) { return static_cast<uint8_t>(std::clamp(static_cast<int>(f * colorScaler * 255.0f), 0, 255)); };
    return Framework::Color(channel(0.3f), channel(0.2f), channel(0.4f), 255);
}

Framework::Color GrowingTentacle::ForegroundColor() const
{
    const uint8_t c = static_cast<uint8_t>(std::clamp(static_cast<int>(colorScaler * 255.0f), 0, 255));
    return Framework::Color(c, c, c, 255);
}

void GrowingTentacle::Draw(double time)
{
    if (!isForeground)
        DrawTentacle(time, BackgroundColor());
}

void GrowingTentacle::DrawForeground(double time)
{
    if (isForeground)
        DrawTentacle(time, ForegroundColor());
}

void GrowingTentacle::DrawTentacle(double time, Framework::Color color)
{
    // The test for an empty sheet also protects the remainder by Count() below from a division by
    // zero.
    if (!wasActivated || !world->IsVisible(aabb) || sprites->Count() == 0)
        return;
    using Engine::EngineMath;
    const int32_t n = static_cast<int32_t>(polyline.size());
    const double phase = std::fmod(time, 2.0 * std::numbers::pi);
    // scaler is 1 / n, so n * scaler cancels to 1 and the step is a quarter of pi: one full wave
    // of the sway spans 8 points, whatever the tentacle's length.
    const double waveStep = 2.0 * std::numbers::pi * 0.125 * n * scaler;
    // Growth runs to n + 1 rather than n because each point needs two units to open fully. At the
    // end the last point, n - 1, gets (n + 1 - (n - 1)) * 0.5 = 1.
    const float growth = static_cast<float>(n + 1) * activationTimer->Progress();
    Vector2 prev = polyline[0];
    Vector2 prevExtent = extents[0] * (0.8f + 0.2f * EngineMath::QuickSin(phase)) * std::min(1.0f, growth);
    for (int32_t i = 1; i < n; ++i) {
        // Sway between 0.6 and 1, times how far this point has opened. With n = 40 and progress
        // 0.5, growth is 20.5: point 10 is fully open, point 19 at 0.75, point 20 at 0.25, and
        // those from 21 on have no width yet.
        const float f = (0.8f + 0.2f * EngineMath::QuickSin(i * waveStep + phase)) *
                        std::clamp((growth - static_cast<float>(i)) * 0.5f, 0.0f, 1.0f);
        const Vector2 e = extents[static_cast<size_t>(i)] * f;
        // Frames follow one another along the strip and repeat after the last one. The 5 * n term
        // shifts the starting frame by the tentacle's length: with n = 41 and 8 frames, the first
        // quad uses 205 % 8 = 5.
        const int32_t frame = (5 * n + i - 1) % sprites->Count();
        (*sprites)[frame].DrawQuad(prev - prevExtent, polyline[static_cast<size_t>(i)] - e,
                                   polyline[static_cast<size_t>(i)] + e, prev + prevExtent, color);
        // The far edge of this quad becomes the near edge of the next, so the strip has no gaps.
        prev = polyline[static_cast<size_t>(i)];
        prevExtent = e;
    }
}

Logic::CircuitNode* GrowingTentacle::get_CircuitNode() { return switchNode; }

Scene::ObjectSystem* GrowingTentacle::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    // Nothing here keeps the new system, so the caller has to take ownership of the pointer.
    return new GrowingTentacleSystem(subtype);
}

void GrowingTentacle::Describe(Reflection::TypeBuilder<GrowingTentacle>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GrowingTentacle", vorluneModule).Base<Engine::GameObject>();
}

void GrowingTentacle::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GrowingTentacle+Data", vorluneModule).Base<Saves::DataModel<>>();
    // Extents, box and scaler are left out because InitializeForLoad derives them again from the
    // polyline and the radius.
    type.Field("polyline", &Data::polyline);
    type.Field("activationTimer", &Data::activationTimer);
    type.Field("radius", &Data::radius);
    type.Field("colorScaler", &Data::colorScaler);
    type.Field("wasActivated", &Data::wasActivated);
    type.Field("isForeground", &Data::isForeground);
    type.Field("switchNode", &Data::switchNode);
}

void GrowingTentacle::Data::OnSave(Saves::DataInstances& instances, GrowingTentacle& t)
{
    polyline = t.polyline;
    activationTimer.CopyFrom(*t.activationTimer);
    radius = t.radius;
    colorScaler = t.colorScaler;
    wasActivated = t.wasActivated;
    isForeground = t.isForeground;
    switchNode = instances.SaveRef(t.switchNode);
}

void GrowingTentacle::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, GrowingTentacle& t)
{
    constexpr const char* where = "Zividuz.Gameplay.Objects.GrowingTentacle+Data";
    // The checks come before the tentacle is touched, so a bad record throws without leaving it
    // half filled.
    if (polyline.size() < 3)
        throw Engine::EngineException(std::string("Corrupted save: ") + where + ".polyline holds " +
                                      std::to_string(polyline.size()) + " points.");
    // The separate finiteness test is needed because NaN would pass the comparison with zero.
    if (!std::isfinite(activationTimer.p) || activationTimer.p < 0.0f)
        throw Engine::EngineException(std::string("Corrupted save: ") + where + ".activationTimer is broken.");
    IGrowingTentacleWorld* w = instances.Service<IGrowingTentacleWorld>();
    if (!w) {
        auto* system = dynamic_cast<Engine::GameSystem*>(game);
        if (!system)
            throw Engine::EngineException(std::string(where) + ": no level to restore into.");
        // The tentacle stores only a plain pointer to its world, so a world made here must be kept
        // by the tentacle itself.
        t.ownedWorld = std::make_unique<GameGrowingTentacleWorld>(*system);
        w = t.ownedWorld.get();
    }
    // These are the sampled curve points, not control points, so they must not go through
    // CreateBezier again. They have to be in place before InitializeForLoad measures them.
    t.polyline = polyline;
    t.radius = radius;
    t.colorScaler = colorScaler;
    t.wasActivated = wasActivated;
    t.isForeground = isForeground;
    t.switchNode = instances.Load<Logic::Nodes::Switch>(switchNode);
    // The restore step makes a finished timer: the saved one goes in afterwards.
    t.InitializeForLoad(*w);
    activationTimer.CopyTo(*t.activationTimer);
}

// System

GrowingTentacleSystem::GrowingTentacleSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<GrowingTentacle>(Scene::ObjectTypeOrder::GROWING_TENTACLE, subtype)
{
    // One registration for each of the three passes this system overrides, all with the same order
    // value.
    SetLayer(Scene::ObjectLayers::UPDATE, passOrder);
    SetLayer(Scene::ObjectLayers::BG1, passOrder);
    SetLayer(Scene::ObjectLayers::FG1, passOrder);
}

void GrowingTentacleSystem::Update()
{
    for (GrowingTentacle* t : entities)
        t->Update();
}

void GrowingTentacleSystem::DrawBackground1(BatchManager& batches)
{
    batches.BeginLayer(1);
    for (GrowingTentacle* t : entities)
        t->Draw(batches.time);
    batches.EndLayer();
}

void GrowingTentacleSystem::DrawForeground1(BatchManager& batches)
{
    for (GrowingTentacle* t : entities)
        t->DrawForeground(batches.time);
}

void GrowingTentacleSystem::Describe(Reflection::TypeBuilder<GrowingTentacleSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GrowingTentacleSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void GrowingTentacleSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GrowingTentacleSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void GrowingTentacleSystem::Data::OnSave(Saves::DataInstances& instances, GrowingTentacleSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

void GrowingTentacleSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, GrowingTentacleSystem& system)
{
    system.entities =
        instances.LoadRefs<GrowingTentacle>(entities, "Zividuz.Gameplay.Objects.GrowingTentacleSystem+Data.entities", "tentacle");
}

namespace {
// These objects exist for what their constructors do during static initialization; nothing reads
// them later.
const Reflection::Registration<GrowingTentacle> tentacleRegistration;
const Reflection::Registration<GrowingTentacle::Data> tentacleDataRegistration;
const Reflection::Registration<GrowingTentacleSystem> systemRegistration;
const Reflection::Registration<GrowingTentacleSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::GrowingTentacleArguments> creator(
    [](Engine::GameSystem* game, const Scene::GrowingTentacleArguments& a) {
        if (!game)
            throw Engine::EngineException("A growing tentacle needs a running game.");
        auto tentacle = Engine::MakeOwned<GrowingTentacle>();
        // The world is attached before Initialize, which stores its address. It lives on the heap,
        // so that address holds when the tentacle is moved into the returned handle.
        tentacle->ownedWorld = std::make_unique<GameGrowingTentacleWorld>(*game);
        tentacle->Initialize(*tentacle->ownedWorld, a.position, a.polyline, a.radius, a.isForeground, a.initState,
                             a.colorScaler);
        return Engine::Owned<Engine::GameObject>(std::move(tentacle));
    });
} // namespace

void RegisterGrowingTentacleSavedTypes()
{
    Saves::SavedTypes::Add("GrowingTentacle", Reflection::TypeOf<GrowingTentacle::Data>());
    Saves::SavedTypes::Add("GrowingTentacleSystem", Reflection::TypeOf<GrowingTentacleSystem::Data>());
}

namespace {
const Saves::SaveRegistration saveRecords(&RegisterGrowingTentacleSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects
