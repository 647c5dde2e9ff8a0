/*
 * Implements a block that breaks when a qualified hit drives along its weakness direction.
 * Initialize builds the underlying obstacle, then shares InitializeForLoad with restored rivets to
 * start the timers and hook the obstacle's damage test. An accepted hit marks the rivet destroyed
 * and starts a delay, after which Update tears the obstacle off; a refused hit starts a feedback
 * timer that DrawOffset turns into a jolt. The system passes updates and drawing on to its rivets,
 * and the records at the end save and rebuild both.
 */
#include "gameplay/objects/props/RivetObstacle.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/props/GameObstacleWorld.h"
#include "gameplay/objects/props/Obstacle.h"
#include "saves/DataInstances.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

constexpr const char* rivetRecord = "Zividuz.Gameplay.Objects.RivetObstacle+Data";

struct Orientation {
    Framework::Vector2 weakness;
    int32_t width, height;
};
// Shares its index with rivetSprites, so both arrays must keep the same order: index 0 pairs
// weakness (-1, 0) and a 48 by 32 body with the rivet_left sprite. Bodies are 48 wide for a
// horizontal weakness and 48 high for a vertical one.
constexpr std::array<Orientation, 4> orientations{{{{-1, 0}, 48, 32}, {{0, -1}, 32, 48}, {{1, 0}, 48, 32}, {{0, 1}, 32, 48}}};

float Dot(Framework::Vector2 a, Framework::Vector2 b) { return a.X * b.X + a.Y * b.Y; }

} // namespace

const std::array<const char*, 4> RivetObstacle::rivetSprites{"Objects/rivet_left", "Objects/rivet_top",
                                                             "Objects/rivet_right", "Objects/rivet_bottom"};

RivetObstacle::RivetObstacle() = default;
RivetObstacle::~RivetObstacle() = default;

RivetObstacle& RivetObstacle::Initialize(IObstacleWorld& w, Vector2 position, int32_t orientation)
{
    // Masking after the unsigned cast keeps the index within 0 to 3 for any input: 5 gives 1 and
    // -1 gives 3.
    const auto o = static_cast<uint32_t>(orientation) & 3u;
    initPosition = position;
    isDestroyed = false;
    weaknessOrientation = orientations[o].weakness;
    auto config = std::make_shared<ObstacleConfig>();
    // All three states share one sprite, so passing from one state to another does not change the
    // picture chosen.
    config->spriteNormal = config->spriteDamaged = config->spriteDemolished = rivetSprites[o];
    config->marginIsInward = false;
    config->marginSizeX = 10;
    config->minDeformation = config->maxDeformation = 1.0f;
    config->destructionForceMultiplier = 3.0f;
    config->mass = 6.0f;
    ownedObstacle = Engine::MakeOwned<Obstacle>();
    ownedObstacle->Initialize(w, initPosition, orientations[o].width, orientations[o].height, 2, std::move(config), false);
    // The other methods go through this plain pointer. It must be set before InitializeForLoad,
    // which throws when it is null; ownedObstacle holds the ownership for a newly built rivet.
    obstacle = ownedObstacle.get();
    InitializeForLoad(w);
    return *this;
}

// Sets up what the record does not hold: the world pointer, both timers and the callback. The
// address of w is kept, so the world must outlive its use by the rivet.
void RivetObstacle::InitializeForLoad(IObstacleWorld& w)
{
    world = &w;
    failedDamageFeedback.emplace(w.Clock(), 1.0f);
    failedDamageFeedback->Reset();
    destructionTimer.emplace(w.Clock(), 0.5f);
    destructionTimer->Reset();
    if (!obstacle)
        throw Engine::EngineException(std::string(rivetRecord) + ": the rivet has no obstacle.");
    // The lambda captures this, so it may be called only while the rivet still exists at the same
    // address.
    obstacle->OnMonsterDamageTest = [this](Zividuz& aggressor, Vector2 point, Vector2 force, bool qualified,
                                           float multiplier) {
        return Obstacle_OnMonsterDamageTest(aggressor, point, force, qualified, multiplier);
    };
}

bool RivetObstacle::Obstacle_OnMonsterDamageTest(Zividuz&, Vector2 damagePoint, Vector2 directionOfDamage,
                                                 bool isSkillQualified, float skillDirectionMultiplier)
{
    // For a direction of length 1, a dot product above 0.5 means within 60 degrees of the
    // weakness. With weakness (-1, 0), direction (-0.8, 0.6) gives 0.8 and passes, while (0.6,
    // 0.8) gives -0.6 and is refused.
    if (isSkillQualified && Dot(directionOfDamage, weaknessOrientation) > 0.5f &&
        skillDirectionMultiplier * 0.5f > Dot(damagePoint, weaknessOrientation) * skillDirectionMultiplier) {
        destructionTimer->Set();
        isDestroyed = true;
        return true;
    }
    failedDamageFeedback->Set();
    return false;
}

void RivetObstacle::Update()
{
    // isDestroyed alone only means the delay is running. isPermaDestroyed makes the tear-off and
    // sparks happen once, and because it is saved, a reloaded rivet does not repeat them.
    if (isDestroyed && destructionTimer->IsFinished() && !isPermaDestroyed) {
        // Read before the damage is dealt, so the sparks use the position the obstacle had while
        // still whole.
        const Vector2 middle = obstacle->GetMiddlePosition();
        obstacle->DamageTornOff(1000);
        world->Explode(ObstacleParticles::SPARKS, middle, 20, 12.0f, Vector2(0, 0), Framework::Color::White());
        isPermaDestroyed = true;
    }
    obstacle->Update();
}

Framework::Vector2 RivetObstacle::DrawOffset() const
{
    if (failedDamageFeedback->IsFinished())
        return Vector2(0, 0);
    // Dropping the lowest bit holds each value for two physics frames: frames 0 and 1 give 0,
    // frames 2 and 3 give 2. The minus sign below moves the drawing against the weakness, so (-1,
    // 0) shifts it 2 to the right.
    const auto jolt = static_cast<float>(2 * ((world->CurrentPhysicsFrame() >> 1) & 1u));
    return weaknessOrientation * -jolt;
}

void RivetObstacle::DrawObstacle(Graphics::BatchManager& batches)
{
    const Vector2 offset = DrawOffset();
    obstacle->Draw(batches, offset.X, offset.Y);
}

Scene::ObjectSystem* RivetObstacle::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    // The new system is returned as a raw pointer and not kept here, so the caller has to take
    // charge of it.
    return new RivetObstacleSystem(subtype);
}

RivetObstacleSystem::RivetObstacleSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<RivetObstacle>(Scene::ObjectTypeOrder::RIVET, subtype)
{
    const auto order = static_cast<int32_t>(Scene::ObjectTypeOrder::RIVET);
    SetLayer(Scene::ObjectLayers::UPDATE, order);
    SetLayer(Scene::ObjectLayers::BG1, order);
    SetLayer(Scene::ObjectLayers::FG1, order);
}

void RivetObstacleSystem::Update()
{
    for (RivetObstacle* rivet : entities)
        rivet->Update();
}

void RivetObstacleSystem::DrawBackground1(BatchManager& batches)
{
    for (RivetObstacle* rivet : entities)
        rivet->Draw(batches);
}

void RivetObstacleSystem::DrawForeground1(BatchManager& batches)
{
    for (RivetObstacle* rivet : entities)
        rivet->DrawForeground(batches);
}

// ---------------------------------------------------------------- records

void RivetObstacle::Describe(Reflection::TypeBuilder<RivetObstacle>& type)
{
    type.Name("Zividuz.Gameplay.Objects.RivetObstacle", vorluneModule).Base<Engine::GameObject>();
}

void RivetObstacle::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(rivetRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("initPosition", &Data::initPosition);
    type.Field("isDestroyed", &Data::isDestroyed);
    type.Field("isPermaDestroyed", &Data::isPermaDestroyed);
    type.Field("weaknessOrientation", &Data::weaknessOrientation);
    type.Field("obstacle", &Data::obstacle);
}

// The timers are left out, so their progress is not preserved across a save.
void RivetObstacle::Data::OnSave(Saves::DataInstances& instances, RivetObstacle& rivet)
{
    initPosition = rivet.initPosition;
    isDestroyed = rivet.isDestroyed;
    isPermaDestroyed = rivet.isPermaDestroyed;
    weaknessOrientation = rivet.weaknessOrientation;
    obstacle = instances.SaveRef(rivet.obstacle);
}

void RivetObstacle::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, RivetObstacle& rivet)
{
    for (const float v : {initPosition.X, initPosition.Y, weaknessOrientation.X, weaknessOrientation.Y})
        if (!std::isfinite(v))
            throw Engine::EngineException(std::string("Corrupted save: ") + rivetRecord + " holds a number that is not finite.");
    rivet.initPosition = initPosition;
    rivet.isDestroyed = isDestroyed;
    rivet.isPermaDestroyed = isPermaDestroyed;
    rivet.weaknessOrientation = weaknessOrientation;
    rivet.obstacle = instances.Load<Obstacle>(obstacle);
    // Tested here so that a bad record is reported as a corrupted save, ahead of the plainer error
    // in InitializeForLoad.
    if (!rivet.obstacle)
        throw Engine::EngineException(std::string("Corrupted save: ") + rivetRecord + ".obstacle names no obstacle.");
    // Prefers a shared world service; failing that, the rivet owns a world built from the game,
    // which must then not be null.
    IObstacleWorld* w = instances.Service<IObstacleWorld>();
    if (!w) {
        if (!game)
            throw Engine::EngineException(std::string(rivetRecord) + ": no level to restore into.");
        rivet.ownedWorld = std::make_unique<GameObstacleWorld>(*game);
        w = rivet.ownedWorld.get();
    }
    rivet.InitializeForLoad(*w);
}

void RivetObstacleSystem::Describe(Reflection::TypeBuilder<RivetObstacleSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.RivetObstacleSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void RivetObstacleSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.RivetObstacleSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void RivetObstacleSystem::Data::OnSave(Saves::DataInstances& instances, RivetObstacleSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

void RivetObstacleSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, RivetObstacleSystem& system)
{
    system.entities =
        instances.LoadRefs<RivetObstacle>(entities, "Zividuz.Gameplay.Objects.RivetObstacleSystem+Data.entities", "rivet");
}

namespace {

// Kept for their construction at static initialization, not for any later use by name.
const Reflection::Registration<RivetObstacle> registration;
const Reflection::Registration<RivetObstacle::Data> dataRegistration;
const Reflection::Registration<RivetObstacleSystem> systemRegistration;
const Reflection::Registration<RivetObstacleSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::RivetObstacleArguments> creator(
    [](Engine::GameSystem* game, const Scene::RivetObstacleArguments& a) {
        if (!game)
            throw Engine::EngineException("A rivet needs a running game.");
        auto rivet = Engine::MakeOwned<RivetObstacle>();
        // The rivet takes ownership first, because Initialize stores the address of this world.
        rivet->ownedWorld = std::make_unique<GameObstacleWorld>(*game);
        rivet->Initialize(*rivet->ownedWorld, a.position, a.orientation);
        return Engine::Owned<Engine::GameObject>(std::move(rivet));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
