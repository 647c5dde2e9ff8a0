/*
 * Builds and runs a rope or a plant as a row of point masses, each with a small body, with
 * distance joints between neighbours and, in a plant, angle joints along the stalk. Both ways of
 * initializing lead to InitializeCore, which replaces any earlier build; the bodies and joints are
 * activated later, in OnChamberActivate. Each Update pins the fixed ends, advances burning,
 * refreshes the bounds and adds wind. Flame damage arrives through a body's user data and Burn,
 * ProcessBurning then wears down burnLife, and drawing switches to burned sprites where it reaches
 * zero.
 */
#include "gameplay/objects/verlets/VerletObject.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/objects/HurtType.h"
#include "engine/objects/Interface.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/collision/BodyCollision.h"
#include "physics/joints/DistanceJoint.h"
#include "physics/joints/FuzzyAngleJoint.h"
#include "physics/PhysicalPoint.h"
#include "physics/collision/WallCollision.h"
#include "physics/bodies/SinglePointBody.h"

#include "saves/SaveTraits.h"
#include "scene/objects/ObjectCreators.h"

#include "FrameworkTypes.h"
#include "VorluneModule.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace Zividuz::Gameplay::Objects {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

const VerletObjectSettings VerletObjectSettings::defaultSettings{};

namespace {

constexpr uint64_t biomassBits = 0x108002;

float Sample(Engine::EngineRandom& random) { return static_cast<float>(random.Sample()); }

// A zero vector comes back as zero; a plain division would give NaN.
Vector2 SafeNormalize(Vector2 v)
{
    const float length = v.Length();
    return length > 0 ? v / length : Vector2(0, 0);
}

} // namespace

// Announces HURTABLE, the interface that code such as the tentacle vortex tests for before it
// calls _Hurtable_Hurt.
VerletObject::BurnableVerletUserData::BurnableVerletUserData() : VerletUserData(Engine::Interface::HURTABLE) {}

// Flame is the one kind of damage that counts, and its amount is ignored: a hit merely feeds the
// burn counter of this point.
void VerletObject::BurnableVerletUserData::_Hurtable_Hurt(Engine::HurtType type, Engine::GameObject* aggressor, float,
                                                          Vector2, Vector2, Body*)
{
    if (type == Engine::HurtType::FLAME && parent)
        parent->Burn(index, aggressor);
}

bool VerletObject::BurnableVerletUserData::get__Hurtable_IsStunned() { return get__Hurtable_IsDead(); }

// The exact comparison with zero works because ProcessBurning sets a spent life to 0 instead of
// leaving it slightly negative.
bool VerletObject::BurnableVerletUserData::get__Hurtable_IsDead()
{
    return parent && index >= 0 && index < static_cast<int32_t>(parent->burnLife.size()) &&
           parent->burnLife[static_cast<std::size_t>(index)] == 0.0f;
}

VerletObject::VerletObject() : GameObject(0) {}

VerletObject::~VerletObject() { Release(); }

VerletObject& VerletObject::Initialize(IVerletWorld& verletWorld, Vector2 from, Vector2 to,
                                       const VerletObjectSettings& chainSettings)
{
    settings = chainSettings;
    begin = from;
    end = to;
    InitializeCore(verletWorld);
    return *this;
}

// Expects begin, end and settings to be filled in already. The rebuilt chain is left inactive
// until OnChamberActivate.
void VerletObject::InitializeForLoad(IVerletWorld& verletWorld)
{
    InitializeCore(verletWorld);
    OnChamberDeactivate();
}

namespace {

std::string Number(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

} // namespace

// Refused before anything of an earlier build is released, so a refused chain keeps what it had.
void VerletObject::CheckSettings() const
{
    const auto refuse = [&](const std::string& why) {
        throw Scene::ObjectArgumentsException("A verlet chain" +
                                              (settings.sprite.empty() ? std::string() : " of \"" + settings.sprite + "\"") +
                                              " from (" + Number(begin.X) + ", " + Number(begin.Y) + ") to (" +
                                              Number(end.X) + ", " + Number(end.Y) + ") " + why);
    };
    // The negated comparison also refuses NaN, for which every ordered comparison is false;
    // isfinite adds the infinite lengths.
    if (!std::isfinite(settings.segmentLength) || !(settings.segmentLength >= 1.0f))
        refuse("needs a \"SegmentLength\" of at least 1, not " + Number(settings.segmentLength) + ".");
    if (!std::isfinite(settings.massMultiplier) || !(settings.massMultiplier > 0.0f))
        refuse("needs a positive \"MassMultiplier\", not " + Number(settings.massMultiplier) + ".");
    // Guards against a tiny segment length on a long chain: a distance of 500 with segments of 10
    // counts as 50 points. Plants are exempt because InitializeCore caps them at maxPlantPoints.
    if (pointLimit > 0 && settings.mode != VerletMode::PLANT) {
        const float length = settings.customLength > 0 ? settings.customLength : Vector2::Distance(begin, end);
        const double count = static_cast<double>(length) / settings.segmentLength;
        if (!(count <= pointLimit))
            refuse("would hold " + Number(count) + " points, more than the " + std::to_string(pointLimit) +
                   " a level or a save may give a chain.");
    }
}

// Sets n and returns the sagging curve, or an empty list for a straight chain. Reads targetLength,
// so that must be set before the call.
std::vector<Vector2> VerletObject::StartPositions(int32_t& n) const
{
    std::vector<Vector2> catenary;
    if (settings.isCatenary) {
        catenary = Engine::EngineMath::ApproximateCatenary(begin, end, targetLength, 50, settings.segmentLength, 0.1f);
        n = static_cast<int32_t>(catenary.size());
    } else {
        // The division is truncated: 105 units in segments of 10 make 10 points. The bounds are
        // tested on the double because converting a value too large for int32_t, or NaN, is
        // undefined.
        const double count = settings.segmentLength > 0 ? static_cast<double>(targetLength) / settings.segmentLength : 0.0;
        n = count >= 1e6 || !(count >= 0) ? 1000000 : static_cast<int32_t>(count);
    }
    // Two points are the least a chain can have: there must be one segment, and MoveToBetween
    // divides by n - 1.
    n = std::max(n, 2);
    return catenary;
}

void VerletObject::InitializeCore(IVerletWorld& verletWorld)
{
    CheckSettings();
    Release();
    world = &verletWorld;
    // The drawn seed is stored in the settings, so a later build from them repeats the same leaves
    // and tint.
    if (settings.seed == -1)
        settings.seed = world->Random().InternalSample();
    Engine::EngineRandom random(settings.seed);
    aabb = Engine::AABB();
    isWeightEquallyDistributed = settings.isWeightEquallyDistributed;
    colorVariation = 1.0f;

    sprite = nullptr;
    leafSprite = nullptr;
    sound = nullptr;
    if (!settings.sprite.empty()) {
        Graphics::SpriteCollection& frames = world->Sprites(settings.sprite);
        // The last frame of the collection serves as the strip; an empty collection leaves the
        // chain without a sprite.
        sprite = frames.Count() > 0 ? &frames[frames.Count() - 1] : nullptr;
        sound = world->FindSoundDescription("sounds/verlet/" + settings.sprite);
        if (!sound)
            sound = world->FindSoundDescription("sounds/verlet/Objects/" + settings.sprite);
    }
    if (!settings.leafSprite.empty())
        leafSprite = &world->Sprites(settings.leafSprite);

    targetLength = settings.customLength > 0 ? settings.customLength : Vector2::Distance(begin, end);
    int32_t n = 0;
    const std::vector<Vector2> catenary = StartPositions(n);
    const bool plant = settings.mode == VerletMode::PLANT;
    if (plant) {
        n = std::min(n, maxPlantPoints);
        // A leaf value of 0 means no leaf at that point; the sign picks the side and the magnitude
        // the size.
        leaves.assign(static_cast<std::size_t>(n), 0.0f);
        leafAngles.assign(static_cast<std::size_t>(n), Vector2(0, 0));
        burnProgress.assign(static_cast<std::size_t>(n), 0);
        isBurnable = true;
        Graphics::SpriteCollection& stalk = world->Sprites("Objects/stalk_burned");
        burnedSprite = stalk.Count() > 0 ? &stalk[stalk.Count() - 1] : nullptr;
        burnedLeafSprite = &world->Sprites("Objects/branches_burned");
    } else {
        leaves.clear();
        leafAngles.clear();
        burnProgress.clear();
        isBurnable = false;
        burnedSprite = nullptr;
        burnedLeafSprite = nullptr;
    }
    burnLife.assign(static_cast<std::size_t>(n), 1.0f);
    interpolated.assign(static_cast<std::size_t>(n), Vector2(0, 0));
    // Colours belong to segments, not to points, hence one fewer: entry i - 1 paints the segment
    // that ends at point i.
    colors.assign(static_cast<std::size_t>(n - 1), Color(255, 255, 255, 255));
    points.reserve(static_cast<std::size_t>(n));
    bodies.reserve(static_cast<std::size_t>(n));
    userData.reserve(static_cast<std::size_t>(n));
    // A plant has n - 1 distance joints followed by n - 1 angle joints: 18 for ten points.
    joints.reserve(static_cast<std::size_t>(plant ? 2 * n - 2 : n - 1));

    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    // Equals the weight of a plant's first point, so the ratio taken below is 1 at the root when
    // the weights taper.
    const float normaliser = plant ? 0.8f * n + 0.1f : 1.0f;
    for (int32_t i = 0; i < n; ++i) {
        // Dividing by n rather than n - 1 leaves a straight chain's last point one step short of
        // end: with ten points it starts at nine tenths of the way.
        const float f = static_cast<float>(i) / static_cast<float>(n);
        const Vector2 start = settings.isCatenary && i < static_cast<int32_t>(catenary.size())
                                  ? catenary[static_cast<std::size_t>(i)]
                                  : begin + (end - begin) * f;
        // Tapers a plant toward its tip. With ten points the weight falls from 8.1 at the root to
        // 0.9 at the last point, which gives masses of 0.81 and 0.09 before massMultiplier.
        const float w = plant && !isWeightEquallyDistributed ? 0.8f * n * (1.0f - f) + 0.1f : 1.0f;
        auto point = std::make_unique<Physics::PhysicalPoint>(start, w * 0.1f * settings.massMultiplier,
                                                              (w / normaliser * 0.02f + 0.98f) * 0.999f, 1.0f);
        auto body = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, point.get(), pointRadius, 1.0f,
                                                                       false, 1.0f);
        std::unique_ptr<VerletUserData> data =
            plant ? std::make_unique<BurnableVerletUserData>() : std::make_unique<VerletUserData>();
        // The index and the parent lead from a body that was hit back to its place in the chain;
        // Burn and the biomass tint depend on them.
        data->index = i;
        data->parent = this;
        // A fresh build collides with nothing. SetCollisionFlags and SetCollideWith have to be
        // called after each build.
        body->collisionFlags = CollisionMask::NONE;
        body->collideWith = CollisionMask::NONE;
        body->SetBuoyancyCoef(settings.buoyancyMultiplier);
        body->repel = 0.05f;
        body->sponge = plant ? 0.08f : 0.05f;
        body->userData = data.get();
        // The handler captures this, so the chain has to stay at its address while its bodies
        // exist.
        body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { OnBodyCollision(c); });
        // The wall handler does nothing but play the sound, so a silent chain goes without it.
        if (sound)
            body->OnWallCollision.Subscribe([this](Body& b, const Physics::WallCollision& c) { OnWallCollision(b, c); });
        body->SetIsDynamic(true);

        if (plant) {
            // The tip always gets a leaf, 0.8 to 0.9 in size, whatever leafProbability says.
            if (i == n - 1) {
                leaves[static_cast<std::size_t>(i)] = 0.8f + 0.1f * Sample(random);
                leafAngles[static_cast<std::size_t>(i)] = Vector2(0, -1);
            } else if (Sample(random) <= settings.leafProbability) {
                const float side = Sample(random) > 0.5f ? 1.0f : -1.0f;
                const float s3 = Sample(random);
                // Leaves grow with height: a tenth of the way up, a sample of 0.5 gives 0.75 * 0.1
                // * 4 = 0.3. From the middle on, the clamp holds the size at 1.
                const float leaf = side * std::clamp((0.5f * s3 + 0.5f) * f * 4.0f, -1.0f, 1.0f);
                leaves[static_cast<std::size_t>(i)] = leaf;
                const float sign = leaf > 0 ? 1.0f : leaf < 0 ? -1.0f : 0.0f;
                // Swings the leaf from (1, 0), no extra turn, near the root toward a quarter turn
                // near the tip; the sign mirrors the turn for the two sides.
                leafAngles[static_cast<std::size_t>(i)] =
                    SafeNormalize(Vector2(1, 0) + (Vector2(0, -sign) - Vector2(1, 0)) * f);
            }
        }
        if (i > 0) {
            // The current point is pushed only after this block, so back() is still its neighbour.
            Physics::PhysicalPoint* previous = points.back().get();
            // The rest length is the starting distance. On a straight chain customLength thus
            // changes the number of points, not the span: a distance of 100 with customLength 200
            // and segments of 10 gives 20 points 5 apart.
            auto joint = std::make_unique<Physics::DistanceJoint>(&physics, previous, point.get(),
                                                                  Vector2::Distance(previous->Position(), start));
            joint->hardness = settings.hardness;
            joints.push_back(std::move(joint));
        }
        points.push_back(std::move(point));
        bodies.push_back(std::move(body));
        userData.push_back(std::move(data));
    }
    if (plant) {
        // Angle joints follow the distance joints in the same list, and this is the index of the
        // first one.
        angleJointsStart = n - 1;
        for (int32_t i = 0; i < n - 1; ++i) {
            // The root has no point before it, so its joint gets null there.
            Physics::PhysicalPoint* before = i > 0 ? points[static_cast<std::size_t>(i - 1)].get() : nullptr;
            auto joint = std::make_unique<Physics::FuzzyAngleJoint>(&physics, before, points[static_cast<std::size_t>(i)].get(),
                                                                    points[static_cast<std::size_t>(i + 1)].get());
            joint->ComputeConstraint();
            // The stalk is stiffest at the root: with ten points the factor falls from 1.3875 at i
            // = 0 to 0.8875 at i = 8.
            joint->hardness = ((1.0f - static_cast<float>(i) / n) * 0.625f + 0.7625f) * settings.hardness;
            joint->spring = settings.spring;
            joint->breakLimit = i % 3 == 2 ? 0.7f : -1.5f;
            joints.push_back(std::move(joint));
        }
        colorVariation = 0.7f + 0.3f * Sample(random);
    } else {
        angleJointsStart = n - 1;
    }
    collisionSoundTracker.emplace(world->Clock(), 0.1f);
    a = bodies.front().get();
    b = bodies.back().get();
    bool hasLeaves = false;
    for (float leaf : leaves)
        hasLeaves = hasLeaves || leaf != 0.0f;
    // Leaves reach beyond the points, and Draw skips a chain whose box is out of view, so a leafy
    // chain needs the wider margin.
    aabbMargin = hasLeaves ? 24.0f : 4.0f;
}

// Joints go before the points they refer to, and bodies before the user data and points they hold
// raw pointers to. On a chain that was not built the loops have nothing to do.
void VerletObject::Release()
{
    for (auto& body : bodies)
        body->Deactivate();
    for (auto& joint : joints)
        joint->Deactivate();
    joints.clear();
    bodies.clear();
    userData.clear();
    points.clear();
    a = b = nullptr;
}

void VerletObject::DisposeManaged() { OnChamberDeactivate(); }

// Only records the pin. The point itself is moved by FixAll on the next Update.
void VerletObject::FixA(Vector2 point)
{
    isFixedA = true;
    fixA = point;
}

void VerletObject::FixB(Vector2 point)
{
    isFixedB = true;
    fixB = point;
}

Physics::PhysicalPoint* VerletObject::A() const { return points.empty() ? nullptr : points.front().get(); }
Physics::PhysicalPoint* VerletObject::B() const { return points.empty() ? nullptr : points.back().get(); }

Physics::PhysicalPoint* VerletObject::Item(int32_t i) const
{
    return i >= 0 && i < Count() ? points[static_cast<std::size_t>(i)].get() : nullptr;
}

// Divides by n - 1, so the first and last points land exactly on the two ends. The velocity is
// cleared so that the jump does not carry on as motion.
void VerletObject::MoveToBetween(Vector2 from, Vector2 to)
{
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        const Vector2 at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(n - 1));
        Physics::PhysicalPoint& point = *points[static_cast<std::size_t>(i)];
        bodies[static_cast<std::size_t>(i)]->TeleportTo(at);
        bodies[static_cast<std::size_t>(i)]->UpdateAABB();
        point.SetVelocity(Vector2(0, 0));
    }
}

// Keeps the fraction t of each point's distance from its target: 1 changes nothing, 0 snaps into
// place. Dividing by n leaves the last target one step short of to, as in the initial layout. The
// display position is moved alike so that drawing stays in step.
void VerletObject::SpreadEquidistantially(Vector2 from, Vector2 to, float t)
{
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        const Vector2 target = from + (to - from) * (static_cast<float>(i) / static_cast<float>(n));
        Physics::PhysicalPoint& point = *points[static_cast<std::size_t>(i)];
        point.SetPosition(target + (point.Position() - target) * t);
        point.displayPosition = target + (point.displayPosition - target) * t;
    }
}

// Draws the chain toward its pins and slows it. A d of 1 changes nothing; at 0.5 each point keeps
// about 0.84 of its distance and all speed is gone. Without a pin only the speed is reduced. A
// negative d must not be passed, as pow would return NaN.
void VerletObject::Squeeze(float d)
{
    const float s = std::pow(d, 0.25f);
    const float k = std::clamp(2.0f * d - 1.0f, 0.0f, 1.0f);
    const int32_t n = Count();
    if (isFixedA || isFixedB)
        for (int32_t i = 0; i < n; ++i) {
            Vector2 target = isFixedA ? fixA : fixB;
            // With both ends pinned the points gather on the straight line between them, not on a
            // single spot.
            if (isFixedA && isFixedB)
                target = fixA + (fixB - fixA) * (static_cast<float>(i) / static_cast<float>(n - 1));
            Physics::PhysicalPoint& point = *points[static_cast<std::size_t>(i)];
            point.SetPosition(target + (point.Position() - target) * s);
            point.displayPosition = target + (point.displayPosition - target) * s;
        }
    DampVelocities(k);
}

void VerletObject::DampVelocities(float d)
{
    for (auto& point : points)
        point->SetVelocity(point->Velocity() * d);
}

void VerletObject::SetAllColors(Color color) { std::fill(colors.begin(), colors.end(), color); }

// The last body answers for the chain because the first three of a burnable one are kept at NONE;
// a plant of three points or fewer therefore reports NONE.
CollisionMask VerletObject::CollisionFlags() const { return b ? b->collisionFlags : CollisionMask::NONE; }
CollisionMask VerletObject::CollideWith() const { return b ? b->collideWith : CollisionMask::NONE; }

// The first three bodies at the root of a burnable chain stay out of collisions whatever mask is
// asked for.
void VerletObject::SetCollisionFlags(CollisionMask mask)
{
    for (std::size_t i = 0; i < bodies.size(); ++i)
        bodies[i]->collisionFlags = isBurnable && i < 3 ? CollisionMask::NONE : mask;
}

void VerletObject::SetCollideWith(CollisionMask mask)
{
    for (std::size_t i = 0; i < bodies.size(); ++i)
        bodies[i]->collideWith = isBurnable && i < 3 ? CollisionMask::NONE : mask;
}

// Clearing the name detaches the settings from this sprite. A rebuild then starts without one, so
// it has to be set again afterwards.
void VerletObject::SetSprite(Graphics::Sprite* value)
{
    sprite = value;
    settings.sprite.clear();
}

void VerletObject::SetLeafSprite(Graphics::SpriteCollection* value)
{
    leafSprite = value;
    settings.leafSprite.clear();
}

// Runs at every Update because the simulation may have moved the ends since the last one.
void VerletObject::FixAll()
{
    const auto pin = [](Physics::PhysicalPoint& point, bool fixed, Vector2 at) {
        if (!fixed) {
            // Gives gravity back to an end whose pin was released. A multiplier set on an end
            // point from elsewhere is overwritten here too.
            point.gravityMultiplier = 1.0f;
            return;
        }
        point.SetPosition(at);
        point.displayPosition = at;
        point.SetVelocity(Vector2(0, 0));
        point.gravityMultiplier = 0.0f;
    };
    if (points.empty())
        return;
    pin(*points.front(), isFixedA, fixA);
    pin(*points.back(), isFixedB, fixB);
}

void VerletObject::Update()
{
    // The pins come first so that the box computed below already contains their positions.
    FixAll();
    ProcessBurning();
    if (points.empty())
        return;
    const Vector2 first = points.front()->Position();
    float minX = first.X, minY = first.Y, maxX = first.X, maxY = first.Y;
    // Old positions are included as well, so the box covers the whole movement between two steps.
    for (const auto& point : points)
        for (const Vector2 p : {point->Position(), point->OldPosition()}) {
            minX = std::min(minX, p.X);
            minY = std::min(minY, p.Y);
            maxX = std::max(maxX, p.X);
            maxY = std::max(maxY, p.Y);
        }
    aabb = Engine::AABB(minX - aabbMargin, minY - aabbMargin, maxX + aabbMargin, maxY + aabbMargin);
    // Still air skips the wind lookup for each point. Otherwise the force grows with the point's
    // width, twice its radius.
    if (world->WindStrength() != 0.0f)
        for (auto& point : points)
            point->AddForce(world->Wind(point->Position()) * (settings.windMultiplier * pointRadius * 2.0f));
}

// Ignores a chain that cannot burn, an index out of range and a point already burned out. Each
// accepted hit adds 12 to the counter, up to maxBurnProgress.
void VerletObject::Burn(int32_t index, Engine::GameObject* aggressor)
{
    if (!isBurnable || index < 0 || index >= static_cast<int32_t>(burnLife.size()) ||
        index >= static_cast<int32_t>(burnProgress.size()) || burnLife[static_cast<std::size_t>(index)] <= 0.0f)
        return;
    // The cast relies on InitializeCore, which creates this user data for exactly the chains it
    // marks as burnable.
    auto* data = static_cast<BurnableVerletUserData*>(userData[static_cast<std::size_t>(index)].get());
    data->lastBurnedBy = aggressor ? Engine::Handle<Engine::GameObject>(aggressor) : Engine::Handle<Engine::GameObject>();
    isBurning = true;
    int32_t& progress = burnProgress[static_cast<std::size_t>(index)];
    progress = std::min(progress + 12, maxBurnProgress);
}

// Counts each burning point down by one per Update, so a single hit of 12 lasts twelve of them
// unless renewed. Life is lost only while the counter is above minBurnProgress.
void VerletObject::ProcessBurning()
{
    if (!isBurning)
        return;
    bool anyBurning = false;
    Engine::EngineRandom& random = world->Random();
    for (std::size_t j = 0; j < burnProgress.size(); ++j) {
        int32_t& progress = burnProgress[j];
        if (progress <= 0)
            continue;
        // Any depth of fluid puts the point out at once; the life lost so far is not restored.
        if (bodies[j]->GetFluidSubmergence().depth > 0) {
            progress = 0;
            continue;
        }
        anyBurning = true;
        auto* data = static_cast<BurnableVerletUserData*>(userData[j].get());
        if (progress > minBurnProgress && burnLife[j] > 0) {
            burnLife[j] -= burnLifeDecay;
            if (burnLife[j] <= 0) {
                // Exactly zero, as the drawing code and get__Hurtable_IsDead compare for equality.
                burnLife[j] = 0;
                data->lastBurnedBy = {};
                // Removes any biomass tint so that the burned sprite shows in its own colours. The
                // first point has no segment before it.
                if (j > 0)
                    colors[j - 1] = Color(255, 255, 255, 255);
            } else if (progress % flameEmissionPeriod == 0) {
                const float angle = Sample(random) * 6.2831855f;
                // The square root spreads flames evenly over a disc of radius 8: a sample of 0.25
                // gives 4, and the inner quarter of the area gets a quarter of the flames.
                const float radius = 8.0f * std::sqrt(Sample(random));
                const Vector2 offset(std::cos(angle) * radius, std::sin(angle) * radius);
                // The flame carries the one who lit this point, so what it burns can be credited
                // to them; the handle may yield null by then.
                world->EmitFlame(points[j]->Position() + offset, Vector2(0, -0.1f - 0.1f * Sample(random)),
                                 data->lastBurnedBy.Value());
            }
        }
        --progress;
    }
    // Cleared once no counter is running, which makes the following Updates return at the top
    // until Burn sets it again.
    if (!anyBurning)
        isBurning = false;
}

void VerletObject::OnBodyCollision(const Physics::BodyCollision& collision)
{
    if (!collision.b)
        return;
    if (settings.canBiomassColor && (static_cast<uint64_t>(collision.b->collisionFlags) & biomassBits & 0xffffffffu) != 0) {
        // The cast yields null for other user data, and the last point has no colour entry, so
        // both are left out.
        const auto* data = collision.a ? dynamic_cast<const VerletUserData*>(collision.a->userData) : nullptr;
        if (data && data->index >= 0 && data->index < static_cast<int32_t>(colors.size()) &&
            burnLife[static_cast<std::size_t>(data->index)] > 0) {
            Color& c = colors[static_cast<std::size_t>(data->index)];
            // One contact moves the colour a hundredth of the way, so the stain builds up over
            // lasting contact.
            c = Color::Lerp(c, Color(255, 102, 102, 255), 0.01f);
        }
    }
    TryCollisionSound(collision.velocityDifference.Length(), collision.b->center->Position());
}

void VerletObject::OnWallCollision(Body& body, const Physics::WallCollision& collision)
{
    const float speed = collision.velocity.Length();
    if (speed > 0.1f)
        TryCollisionSound(speed, body.center->Position());
}

void VerletObject::TryCollisionSound(float speed, Vector2 position)
{
    if (!sound || !collisionSoundTracker || !collisionSoundTracker->IsFinished() || speed <= 1.5f)
        return;
    world->PlayCollisionSound(position, std::min(1.0f, (speed - 1.5f) * 0.15f), sound);
    collisionSoundTracker->Set();
}

// The bodies are made active before the joints that tie their points together.
void VerletObject::OnChamberActivate()
{
    for (auto& body : bodies) {
        body->Activate();
        body->SetIsDynamic(true);
    }
    for (auto& joint : joints)
        joint->Activate();
}

// Takes the chain out of the simulation but keeps its points, so OnChamberActivate can bring it
// back as it was.
void VerletObject::OnChamberDeactivate()
{
    for (auto& body : bodies)
        body->RemoveReferences();
    for (auto& joint : joints)
        joint->Deactivate();
}

void VerletObject::Draw(Graphics::BatchManager& batches, Graphics::Sprite* verletSprite)
{
    Draw(batches.lerp, verletSprite);
}

void VerletObject::Draw(float lerp, Graphics::Sprite* verletSprite)
{
    if (!verletSprite || points.size() < 2 || !world->IsVisible(aabb))
        return;
    // RenderLeaves reads these positions too, so it must run after this loop.
    for (std::size_t i = 0; i < points.size(); ++i)
        interpolated[i] = points[i]->Interpolate(lerp);
    const float width = static_cast<float>(verletSprite->Width());
    if (width <= 0)
        return;
    float offset = 0, drawn = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vector2 d = interpolated[i] - interpolated[i - 1];
        const float length = d.Length();
        if (length < 1e-20f)
            continue;
        float tiles = length / width;
        const bool last = i + 1 == points.size();
        // Makes the visible length come out at targetLength. With a target of 100, 95 already
        // drawn and a segment of 10, the segment is cut to 5. If the last segment ends short of
        // the target, the subtraction is negative and lengthens it.
        if (limitDisplayedLength) {
            if (drawn >= targetLength)
                break;
            drawn += length;
            if (drawn > targetLength || last)
                tiles -= (drawn - targetLength) / width;
        }
        Graphics::Sprite* strip = isBurnable && burnLife[i] == 0.0f && burnedSprite ? burnedSprite : verletSprite;
        // The returned offset is fed into the next segment, so the texture runs on across the
        // joints instead of starting anew.
        offset = strip->DrawChain(interpolated[i - 1], d / length, colors[i - 1], offset, tiles);
    }
    if (!leaves.empty())
        RenderLeaves(world->WindStrength());
}

// Draws one leaf at the far end of each segment as a free quad, using the positions Draw has just
// interpolated.
void VerletObject::RenderLeaves(float wind)
{
    const std::size_t n = points.size();
    if (!leafSprite || leaves.size() < 2 || n < 2)
        return;
    const float g = wind * 100.0f * settings.windMultiplier;
    const double t = world->Clock().Time();
    constexpr double pi = 3.14159265358979323846;
    for (std::size_t i = 1; i < n && i < leaves.size(); ++i) {
        const float scale = leaves[i];
        if (std::fabs(scale) <= 0.1f)
            continue;
        const Vector2 d = interpolated[i] - interpolated[i - 1];
        const float length = d.Length();
        if (length == 0.0f)
            continue;
        const Vector2 u = d / length;
        // Square to the stem and as long as the leaf value. As that value scales both axes of the
        // quad, it sets the leaf's size, and a negative one puts it on the other side.
        const Vector2 side = Vector2(-u.Y, u.X) * scale;
        const Vector2 turn = i < leafAngles.size() ? leafAngles[i] : Vector2(1, 0);
        // The leaf's own angle turns it away from square to the stem (complex multiplication).
        const Vector2 v(side.X * turn.X - side.Y * turn.Y, side.X * turn.Y + side.Y * turn.X);
        const Vector2 across(-v.Y, v.X);
        // The multiplication scales alpha along with the colour, so alpha is set back to keep the
        // leaf opaque.
        Color color = colors[i - 1] * colorVariation;
        color.A = 255;
        Graphics::SpriteCollection* collection =
            i < burnLife.size() && burnLife[i] == 0.0f && burnedLeafSprite ? burnedLeafSprite : leafSprite;
        if (collection->Count() <= 0)
            continue;
        // Runs through the frames along the stem and wraps around: with ten points and four
        // frames, point 6 takes frame 5 % 4 = 1 and the tip 9 % 4 = 1.
        const std::size_t frame = i < n - 1 ? (i - 1) % (n - 1) : n - 1;
        const Graphics::Sprite& leaf = (*collection)[static_cast<int32_t>(frame % static_cast<std::size_t>(collection->Count()))];
        if (!leaf.spriteSheet)
            continue;
        const float w = leaf.Width(), h = leaf.Height();
        const Vector2 pivot = leaf.FractionPivot();
        const auto at = [&](float x, float y) {
            return interpolated[i] + v * (x - pivot.X * w) + across * (y - pivot.Y * h);
        };
        Vector2 p1 = at(w, 0), p2 = at(w, h);
        // Wind shifts just the two outer corners, so the leaf stays put at its inner edge. Their
        // different rates, 14 and 18, make it flex, and 1.5 per index staggers neighbours. A
        // strength of 0.01 with multiplier 1 gives g = 1 and a shift of up to 8 units.
        if (g != 0.0f) {
            const double phase = 1.5 * static_cast<double>(i) + g;
            p1 += u * (Engine::EngineMath::QuickSin(14.0 * t + phase) * 8.0f * g);
            p2 += u * (Engine::EngineMath::QuickSin(18.0 * t + pi + phase) * 8.0f * g);
        }
        Graphics::FastSpriteBatch::DrawSpriteCore(*leaf.spriteSheet, leaf.Rect(), at(0, 0), p1, p2, at(0, h), color);
    }
}

void VerletObject::DrawMultichannel(Graphics::BatchManager& batches, Graphics::Sprite* verletSprite)
{
    DrawMultichannel(batches.lerp, verletSprite);
}

// Follows the same path as Draw but in the sprite's single multichannel colour, with no tints,
// burned strips, leaves or length limit. It overwrites the same interpolated buffer.
void VerletObject::DrawMultichannel(float lerp, Graphics::Sprite* verletSprite)
{
    if (!verletSprite || points.size() < 2 || !world->IsVisible(aabb))
        return;
    for (std::size_t i = 0; i < points.size(); ++i)
        interpolated[i] = points[i]->Interpolate(lerp);
    const Color color = verletSprite->GetMultichannelColor();
    const float inverseWidth = verletSprite->InvWidth();
    float offset = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vector2 d = interpolated[i] - interpolated[i - 1];
        const float length = d.Length();
        if (length < 1e-20f)
            continue;
        offset = verletSprite->DrawChain(interpolated[i - 1], d / length, color, offset, length * inverseWidth);
    }
}

void DescribeType(Reflection::TypeBuilder<VerletMode>& type)
{
    type.Name("Zividuz.Gameplay.Objects.VerletMode", vorluneModule);
    type.Enumerator("ROPE", VerletMode::ROPE);
    type.Enumerator("PLANT", VerletMode::PLANT);
}

// The strings are the names the outside sees, so renaming a member in C++ leaves them as they are.
void VerletObjectSettings::Describe(Reflection::TypeBuilder<VerletObjectSettings>& type)
{
    type.Name("Zividuz.Gameplay.Objects.VerletObjectSettings", vorluneModule);
    type.Field("customLength", &VerletObjectSettings::customLength);
    type.Field("segmentLength", &VerletObjectSettings::segmentLength);
    type.Field("hardness", &VerletObjectSettings::hardness);
    type.Field("seed", &VerletObjectSettings::seed);
    type.Field("leafProbability", &VerletObjectSettings::leafProbability);
    type.Field("spring", &VerletObjectSettings::spring);
    type.Field("massMultiplier", &VerletObjectSettings::massMultiplier);
    type.Field("mode", &VerletObjectSettings::mode);
    type.Field("isWeightEquallyDistributed", &VerletObjectSettings::isWeightEquallyDistributed);
    type.Field("isCatenary", &VerletObjectSettings::isCatenary);
    type.Field("sprite", &VerletObjectSettings::sprite);
    type.Field("leafSprite", &VerletObjectSettings::leafSprite);
    type.Field("canBiomassColor", &VerletObjectSettings::canBiomassColor);
    type.Field("buoyancyMultiplier", &VerletObjectSettings::buoyancyMultiplier);
    type.Field("windMultiplier", &VerletObjectSettings::windMultiplier);
}

// Positions, burn life and colours are not among these fields; InitializeCore makes them afresh
// from begin, end and settings.
void VerletObject::Describe(Reflection::TypeBuilder<VerletObject>& type)
{
    type.Name("Zividuz.Gameplay.Objects.VerletObject", vorluneModule).Base<Engine::GameObject>();
    type.Field("begin", &VerletObject::begin);
    type.Field("end", &VerletObject::end);
    type.Field("settings", &VerletObject::settings);
    type.Field("fixA", &VerletObject::fixA);
    type.Field("fixB", &VerletObject::fixB);
    type.Field("isFixedA", &VerletObject::isFixedA);
    type.Field("isFixedB", &VerletObject::isFixedB);
    type.Field("limitDisplayedLength", &VerletObject::limitDisplayedLength);
}

namespace {
// Namespace-scope constants, so their constructors run during static initialization without any
// call from here.
const Reflection::Registration<VerletMode> modeRegistration;
const Reflection::Registration<VerletObjectSettings> settingsRegistration;
const Reflection::Registration<VerletObject> registration;
} // namespace

} // namespace Zividuz::Gameplay::Objects
