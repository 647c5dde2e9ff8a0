/*
 * Runs a breakable panel built as a grid of single-point physics bodies linked by distance joints.
 * InitializeCore checks the sizes and builds the grid; a new panel comes through Initialize, a
 * restored one through InitializeForLoad, which then replays the saved state. Hits, pulls and
 * shots can lead to TearOff, which frees the bodies and activates the joints. From then on Update
 * freezes the panel once it has rested, and DamageTornOff lowers hurtLife until
 * DestroyPermanently. The flags isDestroyed (meaning torn off), isFrozen and
 * isPermanentlyDestroyed decide which of these steps still act.
 */
#include "gameplay/objects/props/Obstacle.h"

#include "engine/math/RandomExtensions.h"
#include "engine/objects/HurtType.h"
#include "engine/objects/Interface.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "physics/GrabPriority.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "physics/collision/WallCollision.h"
#include "physics/joints/MalleableDistanceJoint.h"
#include "scene/objects/ObjectCreators.h"
#include "vocabulary/MaterialType.h"
#include "vocabulary/SkillUpgradeType.h"

#include "saves/SaveTraits.h"

#include "VorluneModule.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace Zividuz::Gameplay::Objects {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

namespace {

// Far more cells than any built-in obstacle; a script's or save's size cannot make it allocate
// without bound.
constexpr int64_t maxCells = 16384;

// Without a material the sprite and sound names keep the defaults of ObstacleConfig and number
// goes unused. With "brick" and 3 the damaged sprite is Objects/obstacle3_damaged and the weak
// tear-off sound is sounds/demolition/obstacles/brick_tearoff_weak.
std::shared_ptr<ObstacleConfig> Entry(bool global, int32_t margin, float buoyancy, float mass, const char* material,
                                      int32_t number)
{
    auto c = std::make_shared<ObstacleConfig>();
    c->allowGlobalOffset = global;
    c->marginSizeX = margin;
    c->buoyancy = buoyancy;
    c->mass = mass;
    if (material) {
        const std::string sprite = "Objects/obstacle" + std::to_string(number);
        c->spriteNormal = sprite;
        c->spriteDamaged = sprite + "_damaged";
        c->spriteDemolished = sprite + "_destroyed";
        const std::string sounds = std::string("sounds/demolition/obstacles/") + material;
        c->poundWeakSound = sounds + "_pound_weak";
        c->poundStrongSound = sounds + "_pound_strong";
        c->demolitionWeakSound = sounds + "_tearoff_weak";
        c->demolitionStrongSound = sounds + "_tearoff_strong";
    }
    return c;
}

// A stream prints 0.5 as "0.5", where std::to_string would give "0.500000" in the error texts.
std::string Number(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// Does not return, so code after a failed check can rely on the condition, such as the use of
// *config after its null test.
[[noreturn]] void Refuse(const std::string& why)
{
    throw Scene::ObjectArgumentsException("An obstacle " + why);
}

// Truncation toward zero that NaN and huge values cannot make undefined.
int32_t Truncate(float v)
{
    // A NaN fails both comparisons, and the negation sends it to 0 with the out-of-range values.
    // The bounds are the largest floats below 2^31 in size, so the cast below fits: 7.9 gives 7
    // and -7.9 gives -7.
    if (!(v > -2147483520.0f && v < 2147483520.0f))
        return 0;
    return static_cast<int32_t>(v);
}

// Shortens a vector without turning it: (30, 40) has length 50, so a max of 15 scales it by 0.3 to
// (9, 12). Shorter vectors pass unchanged, and the test for length above 0 keeps the division
// defined.
Vector2 ClampLength(Vector2 v, float max)
{
    const float length = v.Length();
    return length > max && length > 0 ? v * (max / length) : v;
}

// Spares the square root; limits compared with it must be squared too, so 4.0 stands for a speed
// of 2.
float LengthSquared(Vector2 v) { return v.X * v.X + v.Y * v.Y; }

} // namespace

const std::shared_ptr<ObstacleConfig> Obstacle::defaultConfig = Entry(true, 2, 1.0f, 1.0f, nullptr, 1);
// Indexed by strength; 0 and 1 share the default entry. It must stay below defaultConfig, which it
// copies during static initialisation. The entries are shared pointers, so a change to one reaches
// each obstacle that uses it.
const std::array<std::shared_ptr<ObstacleConfig>, 5> Obstacle::obstacleConfigs{
    defaultConfig, defaultConfig, Entry(true, 0, 2.0f, 1.0f, "wood", 2), Entry(true, 5, 0.1f, 1.5f, "brick", 3),
    Entry(true, 6, 0.1f, 2.0f, "reinforced", 4)};

// A strength outside 0 to 4 gets the default configuration, yet the obstacle keeps the number
// itself, so a strength of 7 still counts as 7 in TryBreak.
const std::shared_ptr<ObstacleConfig>& Obstacle::ConfigForStrength(int32_t strength)
{
    return strength >= 0 && strength <= 4 ? obstacleConfigs[static_cast<std::size_t>(strength)] : defaultConfig;
}

Obstacle::Obstacle() : GameObject(Engine::Interface::HURTABLE | Engine::Interface::MATERIAL) {}

Obstacle::~Obstacle() { Release(); }

void Obstacle::DisposeManaged() { Release(); }

// Joints and bodies hold raw pointers to the points, so they are deactivated first and the points
// go last. On empty lists it does nothing, so disposal followed by the destructor is fine.
void Obstacle::Release()
{
    for (auto& joint : constraints)
        joint->Deactivate();
    for (auto& body : bodies)
        body->Deactivate();
    constraints.clear();
    bodies.clear();
    points.clear();
}

Obstacle& Obstacle::Initialize(IObstacleWorld& w, Vector2 position, int32_t w_, int32_t h, int32_t s,
                               std::shared_ptr<ObstacleConfig> customConfig, bool dynamic)
{
    startPosition = position;
    width = w_;
    height = h;
    strength = s;
    initDynamic = dynamic;
    // Must be set before InitializeCore, which refuses a missing configuration and reads sizes,
    // sprites and sounds from it.
    config = customConfig ? std::move(customConfig) : ConfigForStrength(s);
    hurtLife = config->maxHealth;
    InitializeCore(w);
    // InitializeCore keeps an angles array that already has the right size, so an obstacle
    // initialised a second time would otherwise keep its old angles.
    for (Vector2& angle : angles)
        angle = Vector2(1, 0);
    return *this;
}

// The core builds an untouched panel, and the saved flags are then replayed in the order in which
// they arise in play. Freeze has to come after SetBodiesTornOff, which would make the bodies
// dynamic and the joints active again. The configuration is not among the fields that Describe
// binds, so it must be in place before this call.
void Obstacle::InitializeForLoad(IObstacleWorld& w)
{
    InitializeCore(w);
    if (isDestroyed)
        SetBodiesTornOff();
    if (hurtLife <= 0)
        DestroyPermanently();
    if (isFrozen)
        Freeze();
}

void Obstacle::InitializeCore(IObstacleWorld& w)
{
    if (!config)
        Refuse("has no configuration.");
    const ObstacleConfig& c = *config;
    // The grid's sizes come from maps, scripts and saves: refuse what would divide by zero, size
    // an array by a negative count or give points no mass.
    const float cell = (static_cast<float>(c.spacing) + c.unitRadius) * 2.0f;
    // Phrased as a negation so that NaN is refused as well. A spacing of 1 and a unitRadius of 7
    // give a cell of 16 px.
    if (!(cell >= 1.0f) || !std::isfinite(cell))
        Refuse("cell of " + Number(cell) + " px (spacing " + std::to_string(c.spacing) + " plus unitRadius " +
               Number(c.unitRadius) + ", doubled) is under 1 px.");
    if (!(c.mass > 0.0f) || !std::isfinite(c.mass))
        Refuse("mass of " + Number(c.mass) + " is not positive.");
    const int32_t size = Truncate(cell);
    if (width < size || height < size)
        Refuse("of " + std::to_string(width) + " x " + std::to_string(height) + " px at (" + Number(startPosition.X) +
               ", " + Number(startPosition.Y) + ") holds no whole " + std::to_string(size) +
               "-px cell each way.");
    // The cast makes the product 64-bit, so large sizes cannot overflow before the comparison. A
    // grid of 128 x 128 cells just passes.
    if (static_cast<int64_t>(width / size) * (height / size) > maxCells)
        Refuse("of " + std::to_string(width) + " x " + std::to_string(height) + " px has more than " +
               std::to_string(maxCells) + " cells.");
    if (!std::isfinite(startPosition.X) || !std::isfinite(startPosition.Y))
        Refuse("position is not finite.");

    // Comes after the checks, so a refused set of values throws before the old bodies and joints
    // are given up.
    Release();
    world = &w;
    canBePulled = strength == 1;
    partSize = size;
    invDiameter = 1.0f / static_cast<float>(partSize);
    unitBoxRaycastRadius = (c.unitRadius + boxRaycastSafety) / c.unitRealRadius;
    unitRaycastRadius = 1.1666666f;
    offsetX = offsetY = 0;

    const auto lookUp = [&](const std::string& name) { return &w.Sprites(name)[c.spriteVariant]; };
    sprite = lookUp(c.spriteNormal);
    spriteDamaged = lookUp(c.spriteDamaged);
    spriteDemolished = lookUp(c.spriteDemolished);
    demolitionStrongSound = w.FindSoundDescription(c.demolitionStrongSound);
    demolitionWeakSound = w.FindSoundDescription(c.demolitionWeakSound);
    poundStrongSound = w.FindSoundDescription(c.poundStrongSound);
    poundWeakSound = w.FindSoundDescription(c.poundWeakSound);
    // An empty name stands for no such sound; DamageTornOff tests for the null before playing.
    damagedDestructionSound =
        c.damagedDestructionSound.empty() ? nullptr : w.FindSoundDescription(c.damagedDestructionSound);

    marginSizeX = c.marginSizeX;
    marginSizeY = c.MarginY();
    // Half the difference or half the sum: a 16-px part with a margin of 4 has its edge offset at
    // 6 inward and 10 outward.
    edgeOffsetX = c.marginIsInward ? (partSize - marginSizeX) >> 1 : (partSize + marginSizeX) >> 1;
    edgeOffsetY = c.marginIsInward ? (partSize - marginSizeY) >> 1 : (partSize + marginSizeY) >> 1;
    const float p = static_cast<float>(partSize);
    part = Engine::FloatRect(0, 0, p, p);
    marginPartV = Engine::FloatRect(0, 0, static_cast<float>(marginSizeX), p);
    marginPartH = Engine::FloatRect(0, 0, p, static_cast<float>(marginSizeY));
    marginCorner = Engine::FloatRect(0, 0, static_cast<float>(marginSizeX), static_cast<float>(marginSizeY));

    impactSound.emplace(w, poundWeakSound, poundStrongSound);
    impactSound->strongSoundType = Sounds::AISoundType::TERRIFYING;
    knockTime.emplace(w.Clock(), 0.2f);
    knockTime->Reset();

    bodiesX = width / partSize;
    bodiesY = height / partSize;
    // The offset is the cell index of the start position wrapped by the column count: X 100 with
    // 16-px parts and 4 columns gives 6 % 4 = 2. A negative position gives a zero or negative
    // offset, because % keeps the sign.
    if (c.allowGlobalOffset) {
        // The column count for both axes, as the panels were always phased.
        offsetX = Truncate(startPosition.X / p) % bodiesX;
        offsetY = Truncate(startPosition.Y / p) % bodiesX;
    }
    stride = bodiesX;
    // Index of the first cell in the bottom row: 8 for a grid of 4 columns and 3 rows.
    theOtherVerticalEdge = bodiesX * (bodiesY - 1);
    const std::size_t n = static_cast<std::size_t>(bodiesX) * static_cast<std::size_t>(bodiesY);
    positions.assign(n, Vector2(0, 0));
    if (angles.size() != n)
        angles.assign(n, Vector2(1, 0));
    scaleHoriz.assign(n, 1.0f);
    scaleVert.assign(n, 1.0f);

    Physics::PhysicsSystem& physics = w.PhysicsWorld();
    points.reserve(n);
    bodies.reserve(n);
    for (int32_t j = 0; j < bodiesY; ++j)
        for (int32_t k = 0; k < bodiesX; ++k) {
            // Centre of the cell: with a 16-px cell, column 0 lies 8 px and column 1 24 px from
            // the start. It steps by the unrounded cell, while partSize is cut to whole pixels.
            const Vector2 at = startPosition + Vector2(cell / 2 + static_cast<float>(k) * cell,
                                                       cell / 2 + static_cast<float>(j) * cell);
            // The body and later the joints keep the raw address of this point. The unique_ptr
            // holds it on the heap, so moving it into the vector does not change that address.
            auto point = std::make_unique<Physics::PhysicalPoint>(at, c.mass, 0.999f, 1.0f);
            auto body = std::make_unique<SinglePointBody>(&physics, point.get(), c.unitRealRadius, unitRaycastRadius,
                                                          true, unitBoxRaycastRadius);
            body->collideWith = c.startWithEnabledPhysics ? collideWith : noPhysicsCollideWith;
            body->collisionFlags = c.startWithEnabledPhysics ? collisionFlags : noPhysicsCollisionFlags;
            // Above strength 1 the panel cannot be grabbed at all; below that, panels that start
            // without physics rank as background.
            body->grabImportance = strength > 1                 ? Physics::GrabPriority::CANT_GRAB
                                   : c.startWithEnabledPhysics ? Physics::GrabPriority::OBSTACLE
                                                               : Physics::GrabPriority::BACKGROUND;
            body->sponge = c.sponge;
            body->restitution = c.restitution;
            body->SetBuoyancyCoef(c.buoyancy);
            body->wallCollisionVelocityDecay = 0.9f;
            body->SetIsDynamic(initDynamic);
            // The grab pulls (Pull) what it cannot hold: the static bodies.
            body->canBeHeld = initDynamic;
            body->Activate();
            // The handlers and userData hold this, so the obstacle must stay at the same address
            // for as long as its bodies exist.
            body->OnCollision.Subscribe([this](const Physics::BodyCollision& bc) { Body_OnCollision(bc); });
            body->OnWallCollision.Subscribe(
                [this](Body& own, const Physics::WallCollision& wc) { Body_OnWallCollision(own, wc); });
            body->userData = this;
            points.push_back(std::move(point));
            bodies.push_back(std::move(body));
        }

    // Joints across, down and on both diagonals add up to (X-1)Y + X(Y-1) + 2(X-1)(Y-1), which is
    // this sum. A 3 x 2 grid needs 4 + 3 + 4 = 11.
    constraints.reserve(static_cast<std::size_t>(4 * bodiesX * bodiesY - 3 * bodiesX - 3 * bodiesY + 2));
    // Activate is not called here; SetBodiesTornOff does that when the panel comes loose.
    const auto join = [&](int32_t a, int32_t b) {
        auto joint = std::make_unique<Physics::MalleableDistanceJoint>(
            &physics, points[static_cast<std::size_t>(a)].get(), points[static_cast<std::size_t>(b)].get(),
            c.minDeformation, c.maxDeformation);
        joint->hardness = 0.8f;
        constraints.push_back(std::move(joint));
    };
    for (int32_t j = 0; j < bodiesY; ++j)
        for (int32_t k = 0; k < bodiesX; ++k) {
            const int32_t i = j * bodiesX + k;
            const bool right = k < bodiesX - 1, down = j < bodiesY - 1;
            if (right)
                join(i, i + 1);
            if (down)
                join(i, i + bodiesX);
            // Both diagonals brace the square; with the sides alone it could fold flat without
            // changing a joint's length.
            if (right && down) {
                join(i + 1, i + bodiesX);
                join(i, i + bodiesX + 1);
            }
        }

    realtimeAABB = ComputeAABB();
    hurtTracker.emplace(w.Clock(), 0.1f);
    hurtTracker->Reset();
    grabTrack = Components::GrabForceTrack();
}

// Refreshes each body's own box before merging it, since the stored boxes may be older than the
// positions. Without bodies the result is the cleared box.
Engine::AABB Obstacle::ComputeAABB()
{
    Engine::AABB box;
    box.Clear();
    for (auto& body : bodies) {
        body->UpdateAABB();
        box.UpdateAdd(body->AABB());
    }
    return box;
}

Physics::Body* Obstacle::GetBody() const
{
    if (bodies.empty())
        return nullptr;
    // The middle cell, or the one right of and below the middle for even counts: 5 x 3 gives 2 + 5
    // * 1 = 7, and 4 x 2 gives 2 + 4 * 1 = 6.
    return bodies[static_cast<std::size_t>((bodiesX >> 1) + bodiesX * (bodiesY >> 1))].get();
}

Physics::Body* Obstacle::GetClosestBody(Vector2 position) const
{
    Body* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const auto& body : bodies) {
        const float d = LengthSquared(body->center->Position() - position);
        // The test of best accepts the first body whatever its distance, so null comes back just
        // for an empty grid. On a tie the earlier body stays.
        if (!best || d < bestDistance) {
            best = body.get();
            bestDistance = d;
        }
    }
    return best;
}

Vector2 Obstacle::GetMiddlePosition() const
{
    Vector2 sum(0, 0);
    for (const auto& point : points)
        sum += point->Position();
    // Without points this gives (0, 0) and avoids dividing by zero.
    return points.empty() ? sum : sum / static_cast<float>(points.size());
}

void Obstacle::TeleportMiddleTo(Vector2 target)
{
    // One shift for the whole grid keeps its shape, deformed or not.
    const Vector2 shift = target - GetMiddlePosition();
    for (auto& point : points)
        point->TeleportTo(point->Position() + shift);
    for (auto& body : bodies)
        body->UpdateAABB();
}

// A pull on a torn-off panel wakes it or restarts its rest countdown. On an intact one it works
// for strength 1 alone: the force is tracked over the pulls until grabTrack reports enough, and
// then the dash level decides. A monster without skill data counts as level 0.
void Obstacle::Pull(Zividuz& monster, Body& body, Vector2 force)
{
    if (isDestroyed) {
        if (isFrozen)
            Unfreeze();
        else
            freezeTime = freezeFrames;
        return;
    }
    if (!canBePulled)
        return;
    grabTrack.TrackForce(force);
    if (!grabTrack.CanTearOff())
        return;
    const MonsterSkillState* skills = monster.SkillLevels();
    const int32_t dash = skills ? skills->GetSkillLevel(SkillUpgradeType::DASH) : 0;
    if (dash >= GetRequiredDashLevel(strength))
        TearOff(body.center->Position(), grabTrack.Force() > 0.5f);
}

// Happens once: later calls return null, so callers can tell whether they were the one that broke
// it. Otherwise the result is the body nearest to position, for the caller to push.
Physics::Body* Obstacle::TearOff(Vector2 position, bool isStrong)
{
    if (isDestroyed)
        return nullptr;
    isDestroyed = true;
    if (isStrong)
        world->PlayAIOneShot(position, Vector2(0, 0), 1.0f, 0.3f, demolitionStrongSound, Sounds::AISoundType::TERRIFYING);
    else
        world->PlayOneShot(position, 1.0f, demolitionWeakSound);
    // Starts the short grace time in which ShotgunImpact and Body_OnCollision do no damage, so the
    // blow that frees the panel does not also wear it down.
    hurtTracker->Set();
    Body* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::infinity();
    Engine::EngineRandom& random = world->Random();
    for (auto& body : bodies) {
        const Vector2 at = body->center->Position();
        for (int i = 0; i < 6; ++i)
            world->AddParticle(ObstacleParticles::SPARKS, at, Engine::RandomExtensions::InsideUnitCircle(random) * 2.0f,
                               Vector2(1, 1), Color::White());
        const float d = LengthSquared(at - position);
        if (d < nearestDistance) {
            nearest = body.get();
            nearestDistance = d;
        }
    }
    SetBodiesTornOff();
    isFrozen = false;
    freezeTime = freezeFrames;
    // Raised last, so subscribers find the flags set and the bodies already loose.
    OnDestroy.Raise();
    return nearest;
}

// Tearing off comes first because it makes the bodies dynamic, and the loop below skips static
// ones that take no forces. The body that was hit gets its own clamped share on top of the common
// one. A null own tears nothing off and just spreads the force.
Physics::Body* Obstacle::Unattach(Vector2 force, Body* own, float clamp, float clampOthers)
{
    Body* result = own ? TearOff(own->center->Position(), force.Length() > 0.5f) : nullptr;
    const float multiplier = config->destructionForceMultiplier;
    const Vector2 others = ClampLength(force, clampOthers) * multiplier;
    for (auto& body : bodies)
        if (body->isDynamic || body->receiveForcesWhenStatic)
            body->center->AddForce(others);
    if (own)
        own->AddForce(ClampLength(force, clamp) * multiplier);
    return result;
}

void Obstacle::UnattachByTentacleVortex(Zividuz& monster, Vector2 force, Body& ownBody)
{
    TryBreak(monster, ownBody, force, true);
}

// The skill level must reach strength - 1: strength 3 needs level 2, while strength 1 breaks at
// level 0. The vortex skill is read for a vortex and the dash skill otherwise.
void Obstacle::TryBreak(Zividuz& monster, Body& hit, Vector2 force, bool isVortex)
{
    // Set whether or not the panel gives way, so Body_OnCollision starts no new attempt until the
    // time is over.
    knockTime->Set();
    const MonsterSkillState* skills = monster.SkillLevels();
    const int32_t level =
        skills ? skills->GetSkillLevel(isVortex ? SkillUpgradeType::TENTACLE_VORTEX : SkillUpgradeType::DASH) : 0;
    bool allowed = level >= strength - 1;
    // The callback receives the verdict so far and its answer replaces it, so it can forbid or
    // permit a break. The position it gets is measured from the panel's original centre, and the
    // last argument is -1 for a vortex, 1 for a dash.
    if (OnMonsterDamageTest) {
        const Vector2 relative = hit.center->Position() - startPosition -
                                 Vector2(static_cast<float>(width) / 2, static_cast<float>(height) / 2);
        allowed = OnMonsterDamageTest(monster, relative, force, allowed, isVortex ? -1.0f : 1.0f);
    }
    if (allowed)
        Unattach(force, &hit, 15.0f, 15.0f);
    else
        world->PlayAIOneShot(hit.center->Position(), Vector2(0, 0), 0.6f, 0.4f, poundStrongSound,
                             Sounds::AISoundType::TERRIFYING);
}

void Obstacle::ShotgunImpact(Vector2 position, Vector2 force, bool tearOff)
{
    if (!isDestroyed && tearOff)
        if (Body* body = TearOff(position, true))
            body->AddForce(force);
    // The pellet that tore it off restarted hurtTracker, so it cannot also destroy it.
    if (isDestroyed && hurtTracker->IsFinished())
        DamageTornOff(hurtLife);
}

// An intact panel whose configuration starts without physics absorbs nothing until it is torn off.
bool Obstacle::_Hurtable_AbsorbsDamage(Engine::HurtType, Body*)
{
    return isDestroyed || config->startWithEnabledPhysics;
}

// The damage amount passed in is ignored: each machine gun or saw blade hit costs a torn-off panel
// 1 life, and other types cost none.
void Obstacle::_Hurtable_Hurt(Engine::HurtType type, Engine::GameObject*, float, Vector2, Vector2, Body*)
{
    if ((type == Engine::HurtType::MACHINE_GUN || type == Engine::HurtType::SAW_BLADES) && isDestroyed)
        DamageTornOff(1);
}

void Obstacle::DamageTornOff(int32_t amount)
{
    // Gone already: no second burst.
    if (isPermanentlyDestroyed)
        return;
    // May fall below zero, as 3 - 10 = -7; DestroyPermanently sets it back to 0.
    hurtLife -= amount;
    if (hurtLife > 0)
        return;
    const ObstacleParticles system = config->destructionParticle == ObstacleDestructionParticle::GLASS
                                         ? ObstacleParticles::GLASS_SHARDS
                                         : ObstacleParticles::RUBBLE;
    // Ten particles for each point, so a 4 x 2 panel throws 80, each group carrying on with part
    // of its point's motion.
    for (auto& point : points)
        world->Explode(system, point->Position(), 10, 3.0f, point->Velocity() * 0.3f, Color(211, 211, 211, 255));
    if (damagedDestructionSound)
        world->PlayAIOneShot(GetMiddlePosition(), Vector2(0, 0), 1.0f, 1.0f, damagedDestructionSound,
                             Sounds::AISoundType::TERRIFYING);
    DestroyPermanently();
}

// The bodies and points stay in their vectors until Release. This can run inside a body's own
// collision event, where clearing them would destroy the body being reported. A load also comes
// here, so the burst and sound belong in DamageTornOff.
void Obstacle::DestroyPermanently()
{
    hurtLife = 0;
    isPermanentlyDestroyed = true;
    for (auto& body : bodies)
        body->RemoveReferences();
    for (auto& joint : constraints)
        joint->Deactivate();
}

// Shared by TearOff and the load, so it changes neither flags nor sounds. The joints start to act
// here and hold the loose bodies together as one bendable piece.
void Obstacle::SetBodiesTornOff()
{
    for (auto& body : bodies) {
        body->radius = config->unitRadius * 0.8f;
        body->collideWith = tornCollideWith;
        body->collisionFlags = tornCollisionFlags;
        body->grabImportance = Physics::GrabPriority::BACKGROUND;
        body->sponge = 1.0f;
        body->SetIsDynamic(true);
        body->canBeHeld = true;
        if (!config->startWithEnabledPhysics)
            body->Activate();
    }
    for (auto& joint : constraints)
        joint->Activate();
}

// Takes a resting panel out of the simulation: static, without collisions and with its joints off.
// As its bodies cannot be held, a grab arrives at Pull, which calls Unfreeze.
void Obstacle::Freeze()
{
    for (auto& body : bodies) {
        body->collideWith = CollisionMask::NONE;
        body->collisionFlags = frozenCollisionFlags;
        body->SetIsDynamic(false);
        body->canBeHeld = false;
    }
    for (auto& joint : constraints)
        joint->Deactivate();
    isFrozen = true;
}

void Obstacle::Unfreeze()
{
    isFrozen = false;
    // Update does not count down from 0, so without this restart a woken panel that stayed still
    // would not freeze again.
    freezeTime = freezeFrames;
    for (auto& body : bodies) {
        body->collideWith = tornCollideWith;
        body->collisionFlags = tornCollisionFlags;
        body->SetIsDynamic(true);
        body->canBeHeld = true;
    }
    for (auto& joint : constraints)
        joint->Activate();
}

bool Obstacle::IsAtRest() const
{
    // The limits are squared: a speed above 0.1 or a force above 0.01 at a single point keeps the
    // whole panel awake.
    for (const auto& point : points)
        if (LengthSquared(point->Velocity()) > 0.01f || LengthSquared(point->Force()) > 0.0001f)
            return false;
    return true;
}

void Obstacle::Update()
{
    if (isPermanentlyDestroyed)
        return;
    if (!isDestroyed) {
        grabTrack.Update(0.0f);
        // Drops the forces gathered on static bodies, so they do not pile up while the panel is
        // still fixed.
        for (auto& body : bodies)
            if (!body->isDynamic)
                body->center->SetForce(Vector2(0, 0));
        return;
    }
    if (isFrozen)
        return;
    realtimeAABB.Clear();
    for (auto& body : bodies) {
        realtimeAABB.UpdateAdd(body->AABB());
        // Squared limit, so a body faster than 2 collides with characters and a slower one loses
        // that bit again. It is worked out anew on each update.
        const bool fast = LengthSquared(body->center->Velocity()) > 4.0f;
        body->collideWith = fast ? body->collideWith | CollisionMask::CHARACTER
                                 : static_cast<CollisionMask>(static_cast<uint64_t>(body->collideWith) &
                                                              ~static_cast<uint64_t>(CollisionMask::CHARACTER));
    }
    // The rest must be unbroken, as any movement starts the count again. From a freezeTime of 3,
    // the third resting update in a row freezes the panel.
    if (!IsAtRest()) {
        freezeTime = freezeFrames;
        return;
    }
    if (freezeTime > 0 && --freezeTime == 0)
        Freeze();
}

// Undoes OnChamberDeactivate, which leaves intact panels alone. A frozen panel gets its bodies
// back but stays static with its joints off. The box is computed here because Update skips frozen
// panels and would leave it stale.
void Obstacle::OnChamberActivate()
{
    if (!isDestroyed || isPermanentlyDestroyed)
        return;
    for (auto& body : bodies)
        body->Activate();
    if (!isFrozen) {
        for (auto& body : bodies)
            body->SetIsDynamic(true);
        for (auto& joint : constraints)
            joint->Activate();
    }
    realtimeAABB = ComputeAABB();
}

// Leaves isFrozen as it is, so the next activation knows whether to make the bodies dynamic.
void Obstacle::OnChamberDeactivate()
{
    if (!isDestroyed || isPermanentlyDestroyed)
        return;
    for (auto& body : bodies)
        body->RemoveReferences();
    for (auto& joint : constraints)
        joint->Deactivate();
}

void Obstacle::Body_OnCollision(const Physics::BodyCollision& bc)
{
    // Any contact restarts the rest countdown, even one too weak to do damage.
    freezeTime = freezeFrames;
    // The break attempt comes before the damage below. If it tears the panel off, hurtTracker has
    // just been set, so the same hit cannot cost life as well.
    if (bc.a && bc.b && bc.b->userData && knockTime->IsFinished())
        if (auto* node = dynamic_cast<MonsterNode*>(bc.b->userData); node && node->parent &&
                                                                      node->parent->IsDamaging() &&
                                                                      bc.velocityDifference.Length() > 3.0f)
            TryBreak(*node->parent, *bc.a, bc.velocityDifference, false);
    if (!bc.a)
        return;
    if (isDestroyed)
        impactSound->TryPlayImpact(bc.b, bc.a->center->Position(), bc.velocityDifference,
                                   bc.velocityDifference.Length());
    // Called for intact panels too, with canHurt false. A hit that hurts the other body costs the
    // panel 10 life and starts the grace time again.
    if (bc.b && world->SpeedHurt(isDestroyed && hurtTracker->IsFinished() && hurtLife > 0, bc.positionDifference,
                                 bc.velocityDifference, this, *bc.b, config->speedHurtModifier)) {
        hurtTracker->Set();
        DamageTornOff(10);
    }
}

void Obstacle::Body_OnWallCollision(Body& own, const Physics::WallCollision& wc)
{
    // Damage is tied to the impact sound: a knock for which TryPlayImpact returns false, such as
    // one it holds back, costs nothing.
    if (impactSound->TryPlayImpact(nullptr, own.center->Position(), wc.velocity, wc.velocity.Length()))
        DamageTornOff(2);
}

Scene::MaterialType Obstacle::get__Material_GetMaterial()
{
    // The normal sprite decides the material even after the panel is torn off; before
    // initialisation there is no sprite and concrete is the answer.
    return sprite ? sprite->Material() : Scene::MaterialType::CONCRETE;
}

// Binds the sizes and state flags, from which InitializeForLoad rebuilds the grid. Points, bodies
// and joints are not bound, so a torn-off panel comes back in its original layout.
void Obstacle::Describe(Reflection::TypeBuilder<Obstacle>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Obstacle", vorluneModule).Base<Engine::GameObject>();
    type.Field("startPosition", &Obstacle::startPosition);
    type.Field("width", &Obstacle::width);
    type.Field("height", &Obstacle::height);
    type.Field("strength", &Obstacle::strength);
    type.Field("hurtLife", &Obstacle::hurtLife);
    type.Field("freezeTime", &Obstacle::freezeTime);
    type.Field("isDestroyed", &Obstacle::isDestroyed);
    type.Field("isFrozen", &Obstacle::isFrozen);
    type.Field("initDynamic", &Obstacle::initDynamic);
    type.Field("isPermanentlyDestroyed", &Obstacle::isPermanentlyDestroyed);
}

namespace {
const Reflection::Registration<Obstacle> registration;
}

} // namespace Zividuz::Gameplay::Objects
