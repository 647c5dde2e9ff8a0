/*
 * Runs the fire effects as a chain: flame pilots shed flames, late flames shed flame sparks, and
 * both may leave smoke. Flames look for bodies around them on duty frames, while pilots act on
 * what their raycasts hit; either can hurt targets, or end in water as steam and bubbles. Sparks,
 * flames and pilots each have their own way of leaving a wall. SetupFlameParticles creates the
 * pools used here except bubbles, which must also exist before fire meets water.
 */
#include "gameplay/ParticleSystemSet.h"

#include "engine/math/AABB.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/GameObject.h"
#include "engine/time/DutySlots.h"
#include "sound/AISoundSystem.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/WaterBody.h"

#include <cmath>
#include <limits>

namespace Zividuz::Gameplay {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;
using namespace Particles::Curves;

namespace {

constexpr float gravityY = 0.08f;
// Intersect at start and box ray cast together.
constexpr auto startAndBox = static_cast<Physics::RaycastMode>(3);

// A null body counts as not water, so callers can pass a hit without a body.
bool IsWater(const Physics::Body* body) { return body && Physics::Meets(body->collisionFlags, CollisionMask::WATER); }

// The unit vector along v; (0, 0) for a vector with no direction.
Vector2 DirectionOrZero(Vector2 v)
{
    // The check also catches infinite and NaN lengths, which would otherwise make the bubble
    // positions in ProcessWaterBoiling invalid.
    const float length = v.Length();
    return length > 0.0f && std::isfinite(length) ? v / length : Vector2(0, 0);
}

// The closest of the results (the first of equally near ones).
const Physics::RaycastResult* Closest(const std::vector<Physics::RaycastResult>& results)
{
    // The pointer leads into the caller's list, so it holds just as long as that list is
    // unchanged; an empty list gives null.
    const Physics::RaycastResult* closest = nullptr;
    for (const Physics::RaycastResult& r : results)
        if (!closest || r.sqrDistance < closest->sqrDistance)
            closest = &r;
    return closest;
}

} // namespace

void ParticleSystemSet::SetupFlameParticles()
{
    const Vector2 g(0.0f, gravityY);

    sparks = MakePool(1000);
    sparks->SetLifeCurve(std::make_shared<RandomFloat>(0.01f, 1.0f));
    sparks->SetAccelerationCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(g));
    sparks->SetColorCurve(std::make_shared<LerpColor>(Color(255, 229, 229), Color(255, 204, 51)));
    sparks->SetScaleCurve(std::make_shared<VelocityScale>(1.0f, 1.0f, 0.0f, 1.0f, 1.0f));
    sparks->SetDirectionCurve(std::make_shared<VelocityDirection>());
    sparks->raycastMask = static_cast<CollisionMask>(0x81805);
    sparks->OnRaycast().Add([this](int32_t i, std::vector<Physics::RaycastResult>& r) { Sparks_OnRaycast(i, r); });

    // The light handles are kept in lights, which the pilot colour curve receives further down.
    for (int32_t& light : lights) {
        ParticleLightSetup setup;
        setup.radius = 130.0f;
        setup.bleeding = 64.0f;
        setup.castsShadows = false;
        setup.intensity = 1.0f;
        setup.vertices = 6;
        light = game.CreateLight(setup);
    }

    flameSparks = MakePool(5000);
    flameSparks->SetLifeCurve(std::make_shared<RandomFloat>(0.2f, 0.4f));
    flameSparks->SetColorCurve(std::make_shared<LerpColor>(Color(255, 255, 51), Color::Red()));
    flameSparks->SetScaleCurve(std::make_shared<FlameScale>(2.3f, 1.0f));
    flameSparks->SetDirectionCurve(std::make_shared<VelocityDirection>());

    // flamesSmoke is indexed by slot in this pool, so it needs at least flameCount entries.
    flames = MakePool(flameCount);
    flames->SetLifeCurve(std::make_shared<RandomFloat>(0.5f, 0.7f));
    flames->SetColorCurve(std::make_shared<Particles::Curves::Constant<Color>>(Color::White()));
    flames->SetAnimationCurve(std::make_shared<RandomSpriteCollections>(std::vector<const Graphics::SpriteCollection*>{
        Collection("Particles/flame_burst_0"), Collection("Particles/flame_burst_1"),
        Collection("Particles/flame_burst_2")}));
    flames->SetDirectionCurve(std::make_shared<VelocityDirection>());
    flames->SetScaleCurve(std::make_shared<FlameScale>(-0.8f, 1.1f));
    flames->raycastMask = static_cast<CollisionMask>(0x81841);
    flames->raycastMode = startAndBox;
    flames->OnBirth().Add([this](int32_t i) { Flames_OnBirth(i); });
    flames->OnRaycast().Add([this](int32_t i, std::vector<Physics::RaycastResult>& r) { Flames_OnRaycast(i, r); });

    // Without a sound system, both sound descriptions keep the values they had.
    if (Engine::ISoundSystem* sounds = game.Sounds()) {
        flameBirthSound = sounds->FindSoundDescription("sounds/weapons/single_flame");
        boilingWater = sounds->FindSoundDescription("sounds/water/fire_water_contact");
    }

    pilotLight = std::make_shared<FlamePilotLight>(game, std::span<const int32_t>(lights));

    flamePilots = MakePool(flamePilotCount);
    const Graphics::SpriteCollection* pilot = Collection("Particles/flame_pilot");
    flamePilots->SetLifeCurve(std::make_shared<RandomFloat>(0.7f, 1.1f));
    flamePilots->SetColorCurve(pilotLight);
    flamePilots->SetAnimationCurve(std::make_shared<SpriteAnimation>(pilot, SpriteCurveMode::FORWARD));
    flamePilots->SetDirectionCurve(std::make_shared<VelocityDirection>());
    // The last frame sets the reference width; an empty collection falls back to 1 instead of
    // indexing with -1.
    const float pilotWidth =
        pilot->Count() > 0 ? pilot->GetUnchecked(static_cast<std::size_t>(pilot->Count() - 1)).Width() : 1.0f;
    flamePilots->SetScaleCurve(std::make_shared<VelocityScale>(pilotWidth, 16.0f, 32.0f, 0.3f, 1.5f));
    flamePilots->raycastMask = static_cast<CollisionMask>(0x18B847);
    flamePilots->raycastMode = startAndBox;
    flamePilots->OnRaycast().Add(
        [this](int32_t i, std::vector<Physics::RaycastResult>& r) { FlamePilots_OnRaycast(i, r); });

    smoke = MakePool(5000);
    smoke->SetLifeCurve(std::make_shared<RandomFloat>(3.0f, 8.0f));
    smoke->SetAccelerationCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(Vector2(0, 0)));
    smoke->SetColorCurve(std::make_shared<SmokeColor>(Color(Color::White(), 204), Color(Color::White(), 0)));
    smoke->SetScaleCurve(std::make_shared<LerpVector2>(Vector2(0.8f, 0.8f), Vector2(4, 4)));
    smoke->SetAnimationCurve(
        std::make_shared<SpriteAnimationScaled>(Collection("Particles/large_smoke"), SpriteCurveMode::FORWARD, 3.0f));
    // The two rotations have opposite signs, so puffs can turn either way.
    smoke->SetRotationCurve(
        std::make_shared<RandomIntCurves>(std::make_shared<Rotation>(-0.5f), std::make_shared<Rotation>(0.5f)));

    pressurizedSmoke = MakePool(1000);
    pressurizedSmoke->SetLifeCurve(std::make_shared<RandomFloat>(1.0f, 1.5f));
    pressurizedSmoke->SetAccelerationCurve(std::make_shared<AirResistance>(0.04f, Vector2(0, 0)));
    pressurizedSmoke->SetColorCurve(std::make_shared<SmokeColor>(Color(Color::White(), 204), Color(Color::White(), 0)));
    pressurizedSmoke->SetScaleCurve(std::make_shared<LerpVector2>(Vector2(1.0f, 0.05f), Vector2(0.3f, 16.0f)));
    pressurizedSmoke->SetAnimationCurve(std::make_shared<SpriteAnimationScaled>(
        Collection("Particles/pressurized_smoke"), SpriteCurveMode::FORWARD, 4.0f));

    nuclear = MakePool(500);
    nuclear->SetLifeCurve(std::make_shared<Particles::Curves::Constant<float>>(1.0f));
    nuclear->SetColorCurve(std::make_shared<LerpColor>(Color::White(), Color::Transparent()));
    nuclear->SetAccelerationCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(Vector2(0.0f, -0.005f)));
    nuclear->SetAnimationCurve(std::make_shared<RandomSprites>(Collection("Particles/nuclear_vapor")));
    nuclear->SetScaleCurve(nullptr);

    // A zero draw is replaced by 1, so flameSeed is nonzero once setup is done.
    flameSeed = static_cast<uint32_t>(random.Next());
    if (flameSeed == 0)
        flameSeed = 1;
}

// The order decides when children first move. Flame sparks and smoke born here are updated in the
// same frame, but flames shed by pilots wait for the next one, because flames has already been
// updated.
void ParticleSystemSet::UpdateFlameParticles()
{
    sparks->Update();
    flames->Update();
    ProcessFlameParticles(flames->UsedParticles());
    // Drops the body pointers gathered by the flame pass so that they do not linger until the next
    // frame.
    tmpBodies.clear();
    flameSparks->Update();
    ProcessConvection(*flameSparks, flameSparkVortexDirection, flameSparkAcceleration);
    flamePilots->Update();
    ProcessFlamePilotParticles(flamePilots->UsedParticles());
    smoke->Update();
    pressurizedSmoke->Update();
    ProcessConvection(*pressurizedSmoke, pressurizedSmokeVortexDirection, pressurizedSmokeAcceleration);
    nuclear->Update();
}

// Expects the count left after the pool's update. Contact with bodies runs on duty frames; the
// split between swirling and burning out runs on each frame.
void ParticleSystemSet::ProcessFlameParticles(int32_t count)
{
    Physics::PhysicsSystem* physics = game.Physics();
    Engine::DutyCounter& duty = game.Duties().flameDamageDetector;
    // When the last frame took too long, late flames shed no sparks, which eases the load just
    // when frames are slow.
    const bool sparksAllowed = game.LastFrameSeconds() < static_cast<double>(flameSparksFramerateThreshold);
    const std::span<const float> times = flames->NormalizedTimes();
    const std::span<Vector2> velocities = flames->Velocities();
    const std::span<const float> directionRandoms = flames->DirectionRandoms();

    for (int32_t i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const float t = times[k];
        const Vector2 p = flames->Positions()[k];
        Engine::GameObject* owner = flames->UserData()[k].Value();

        if (duty.IsOnDuty() && physics) {
            // A box of 4 by 4 units around the flame: at (10, 20) it spans 8 to 12 and 18 to 22.
            // It selects buckets, and the loop below makes no finer shape test of its own.
            const Engine::AABB box{p.X - 2.0f, p.Y - 2.0f, p.X + 2.0f, p.Y + 2.0f};
            physics->QueryBucketUnique(Sounds::AISoundSystem::BucketSpanOf(box, physics->ActiveLayer()), tmpBodies);
            // A flame whose owner is gone or was never set acts with affiliation 0.
            const uint32_t aggressor = owner ? owner->get_Affiliation() : 0;
            for (Physics::Body* body : tmpBodies) {
                if (IsWater(body)) {
                    ProcessWaterBoiling(*flames, *smoke, *bubbles, random, i, *body);
                    PlaySound(p, 1.0f, boilingWater);
                    // The flame has been put out, so the remaining bodies must not be hurt by it.
                    break;
                }
                Engine::GameObject* target = body->userData;
                // A target is hurt if the affiliations allow it, its body meets flameMask and it
                // is hurtable. The amount is small because it repeats on each duty frame of
                // contact, and the zero vector adds no push.
                if (target && game.CanInflictDamage(aggressor, target->get_Affiliation()) &&
                    Physics::Meets(body->collisionFlags, static_cast<CollisionMask>(flameMask)) &&
                    target->Is(Engine::Interface::HURTABLE))
                    target->_Hurtable_Hurt(Engine::HurtType::FLAME, owner, 0.02f, Vector2(0, 0),
                                           body->center->Position(), body);
            }
        }

        // The first 60 percent of a flame's life is swirling motion; after that it is no longer
        // steered and sheds sparks instead.
        if (t > 0.6f) {
            if (!flamesSmoke[k]) {
                // The flag is set before the roll, so a flame gets one chance of smoke whether or
                // not it succeeds. Without it, the dice would be rolled on each remaining frame.
                flamesSmoke[k] = true;
                if (RollSmokeDice() > 0.9f)
                    AddSmokePuff(p, 0.1f * velocities[k], owner);
            }
            if (sparksAllowed)
                SpawnChildParticles(*flames, i, childFlameSparkCounter, t, 1, 3, flameSparks.get(), {}, 1.5f);
        } else {
            // The swirl direction shifts from A towards B with age. At t = 0.3 it is 30 percent of
            // the way, and it never passes 60 percent, because older flames take the other branch.
            const Vector2 d = flameVortexDirectionA + (flameVortexDirectionB - flameVortexDirectionA) * t;
            // Drag is folded into the acceleration: 2 percent of the velocity is taken off it
            // before the convection step.
            const Vector2 a = flameAcceleration - 0.02f * velocities[k];
            ProcessSingleParticleConvection(d, a, times, velocities, directionRandoms, i);
        }
    }
}

void ParticleSystemSet::ProcessFlamePilotParticles(int32_t count)
{
    const std::span<const float> times = flamePilots->NormalizedTimes();
    const std::span<Vector2> velocities = flamePilots->Velocities();
    for (int32_t i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The dice are rolled just when a child was spawned, as && stops at a false result. Smoke
        // therefore follows the rate of flame births, not the frame rate.
        if (SpawnChildParticles(*flamePilots, i, childFlameCounter, times[k], 3, 7, flames.get(), flameBirthSound,
                                1.0f) &&
            RollSmokeDice() > 0.9f)
            AddSmokePuff(flamePilots->Positions()[k], 0.1f * velocities[k], flamePilots->UserData()[k].Value());
        // Each frame keeps 96 percent of the velocity and adds the acceleration, so speed settles
        // near 25 times flamePilotAcceleration.
        velocities[k] = velocities[k] + flamePilotAcceleration - 0.04f * velocities[k];
    }
}

// Turns one particle of the given pool into steam and bubbles; flames and pilots both use it. It
// returns false and changes nothing if the body is not water. After true, the index no longer
// stands for the same particle.
bool ParticleSystemSet::ProcessWaterBoiling(Pool& flames, Pool& smoke, Pool& bubbles, Engine::EngineRandom& random,
                                            int32_t index, Physics::Body& body)
{
    if (!IsWater(&body))
        return false;
    const auto k = static_cast<std::size_t>(index);
    // Position and velocity are copied before KillParticle, since the slot may hold another
    // particle afterwards.
    const Vector2 p = flames.Positions()[k];
    const Vector2 v = flames.Velocities()[k];
    // A body flagged as water but of another class gets no splash, yet the fire still goes out.
    // For samples from 0 to 1, the splash strength lies between -10 and 10.
    if (auto* water = dynamic_cast<Physics::Bodies::WaterBody*>(&body))
        water->Splash(p, static_cast<float>(random.Sample()) * 20.0f - 10.0f, 4.0f);
    flames.KillParticle(index);
    smoke.AddParticle(p, Vector2(0, -1), Vector2(1, 1), Color::White(),
                      static_cast<float>(random.Sample()) * Engine::EngineMath::fTAU, nullptr, 1.0f);
    const Vector2 along = DirectionOrZero(v);
    for (int n = 0; n < 5; ++n) {
        // Bubbles trail on along the old path. The distance factor runs from 1 to 48 and the
        // direction has length 2 at most, so a bubble starts within 96 units. A flame at rest has
        // no direction and scatters them around itself.
        const float s = 1.0f + 47.0f * static_cast<float>(random.Sample());
        const Vector2 at = p + (along + Engine::RandomExtensions::InsideUnitCircle(random)) * s;
        bubbles.AddParticle(at, Vector2(0, 0), Vector2(1, 1), Color::White(), 0.0f, nullptr, 1.0f);
    }
    return true;
}

// Slots are reused, so a new flame must not inherit the smoke flag of the one before it.
void ParticleSystemSet::Flames_OnBirth(int32_t index) { flamesSmoke[static_cast<std::size_t>(index)] = false; }

// Loses most of its speed at a wall. With a unit normal, a head-on speed of 10 turns into 3
// outwards and is then halved to 1.5; a speed of 10 along the wall becomes 5.
void ParticleSystemSet::Flames_OnRaycast(int32_t index, ResultList& results)
{
    const Physics::RaycastResult* hit = Closest(results);
    if (!hit)
        return;
    const auto k = static_cast<std::size_t>(index);
    flames->Positions()[k] = hit->point;
    // The start moves too, so distance from the start is counted from the bounce.
    flames->StartPositions()[k] = hit->point;
    Vector2 v = flames->Velocities()[k];
    v = v - 1.3f * Vector2::Dot(v, hit->normal) * hit->normal;
    flames->Velocities()[k] = 0.5f * v;
}

// Livelier than a flame's bounce: with a unit normal, a head-on speed of 10 comes back as 7, and
// speed along the wall is kept.
void ParticleSystemSet::Sparks_OnRaycast(int32_t index, ResultList& results)
{
    const Physics::RaycastResult* hit = Closest(results);
    if (!hit)
        return;
    const auto k = static_cast<std::size_t>(index);
    sparks->Positions()[k] = hit->point;
    sparks->StartPositions()[k] = hit->point;
    const Vector2 v = sparks->Velocities()[k];
    sparks->Velocities()[k] = v - 1.7f * Vector2::Dot(v, hit->normal) * hit->normal;
}

// Goes through the hits in list order, hurting targets on the way and remembering the nearest hit
// that blocks. Water ends the pilot at once, whatever its distance. Otherwise the pilot slides
// along the blocking surface, or flies on if nothing blocks it.
void ParticleSystemSet::FlamePilots_OnRaycast(int32_t index, ResultList& results)
{
    const auto k = static_cast<std::size_t>(index);
    Engine::GameObject* owner = flamePilots->UserData()[k].Value();
    const uint32_t aggressor = owner ? owner->get_Affiliation() : 0;
    const Physics::RaycastResult* closest = nullptr;
    // Starting at infinity lets the first finite distance win.
    float closestDistance = std::numeric_limits<float>::infinity();
    bool notBackground = false;

    for (const Physics::RaycastResult& r : results) {
        // Counted before the filters below, so a hit that is later passed over still marks the ray
        // as having met more than destructible background.
        if (!r.body || !Physics::Meets(r.body->collisionFlags, CollisionMask::DESTRUCTIBLE_BG))
            notBackground = true;
        if (IsWater(r.body)) {
            // Copied first because boiling kills the pilot, and the velocity is needed for the
            // flame that replaces it.
            const Vector2 p = flamePilots->Positions()[k];
            const Vector2 v = flamePilots->Velocities()[k];
            ProcessWaterBoiling(*flamePilots, *smoke, *bubbles, random, index, *r.body);
            PlaySound(p, 1.0f, boilingWater);
            // The new flame starts 4 units off the water surface and rises, keeping 30 percent of
            // the sideways speed.
            flames->AddParticle(r.point + 4.0f * r.normal, Vector2(0.3f * v.X, -0.5f), Vector2(1, 1), Color::White(),
                                0.0f, owner, 1.0f);
            return;
        }
        // A hit no nearer than the current blocker is skipped, so its target is not hurt. A NaN
        // distance also fails this test.
        if (!(r.sqrDistance < closestDistance))
            continue;
        Engine::GameObject* target = r.body ? r.body->userData : nullptr;
        if (target) {
            // Targets this affiliation may not damage do not block: the pilot passes through them.
            if (!game.CanInflictDamage(aggressor, target->get_Affiliation()))
                continue;
            if (target->Is(Engine::Interface::HURTABLE)) {
                target->_Hurtable_Hurt(Engine::HurtType::FLAME, owner, 0.1f, 0.001f * r.normal,
                                       r.body->center->Position(), r.body);
                // A target that does not absorb flame has been hurt but does not stop the pilot,
                // so one pilot can burn several in a row.
                if (!target->_Hurtable_AbsorbsDamage(Engine::HurtType::FLAME, r.body))
                    continue;
            }
        }
        closest = &r;
        closestDistance = r.sqrDistance;
    }

    // If all the hits are destructible background, the pilot keeps its course, although targets
    // among them have already been hurt.
    if (!closest || !notBackground)
        return;
    // One normal's length off the surface, so that the next ray does not begin on the wall.
    const Vector2 position = closest->point + closest->normal;
    Vector2 v = flamePilots->Velocities()[k];
    // Removes the whole part of the velocity along the normal: the pilot slides and does not
    // rebound. With a unit normal, (3, 4) against a floor becomes (3, 0).
    v = v - Vector2::Dot(v, closest->normal) * closest->normal;
    flamePilots->Positions()[k] = position;
    flamePilots->Velocities()[k] = v;
    // Head-on, no speed is left along the wall: SafeNormalize keeps the start position finite.
    flamePilots->StartPositions()[k] = position - 32.0f * Engine::VorluneVector2Extensions::SafeNormalize(v);
    // Records the age at which the pilot was turned; a later bounce overwrites it.
    flamePilots->BounceTimeOffsets()[k] = flamePilots->NormalizedTimes()[k];
}

void ParticleSystemSet::DrawFlameParticlesSmoke(IParticleSetBatches& batches)
{
    const Particles::ParticleBatches pools = batches.Pools();
    smoke->Draw(pools);
    pressurizedSmoke->Draw(pools);
    nuclear->Draw(pools);
}

// These pools have their own draw method, so the caller can give them other batches than the
// smoke.
void ParticleSystemSet::DrawFlameParticlesAdditive(IParticleSetBatches& batches)
{
    const Particles::ParticleBatches pools = batches.Pools();
    flameSparks->Draw(pools);
    sparks->Draw(pools);
    flames->Draw(pools);
    flamePilots->Draw(pools);
}

} // namespace Zividuz::Gameplay
