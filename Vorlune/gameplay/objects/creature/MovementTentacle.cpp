/*
 * Carries one tentacle through its cycle: Shoot picks a target point and starts a timer, Update
 * runs it each step, and when the timer ends the tentacle either grips or is drawn back. While
 * gripping, Update pulls the owner towards the tip and lets go when reach, sight or the held body
 * is lost. PullBack lays a chain of points between owner and tip, UpdateRope then moves them until
 * the second timer ends and the tentacle is idle again. The state flags and shootEndTime are
 * shared by these methods, and the same timer serves both flight and retraction. UpdateWorm
 * borrows the same point arrays for a short dangling chain, so the two uses cannot overlap.
 */
#include "gameplay/objects/creature/MovementTentacle.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/Segment.h"
#include "engine/math/SquareRoots.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/Interface.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "sound/AISoundPropagation.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"

#include "NumericCast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <bit>
#include <cstddef>
#include <limits>
#include <numbers>
#include <span>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zividuz::Gameplay::Objects {

using Engine::VorluneVector2Extensions;
using Physics::CollisionMask;

namespace {
// The edges belong to the box, and a NaN coordinate fails the comparisons, so it counts as
// outside.
bool Inside(const Engine::AABB& b, Framework::Vector2 p)
{
    return p.X >= b.minX && p.X <= b.maxX && p.Y >= b.minY && p.Y <= b.maxY;
}

// Gives 0 for zero as well as 1 and -1, so a link square to the rope's direction gets no wave push
// in UpdateRope.
float Sign(float v) { return static_cast<float>((v > 0) - (v < 0)); }

// Each link's direction: its offset over its length (correctly rounded, as the scalar division),
// (1, 0) for a link too short to have one. n a multiple of four, the arrays 16-byte aligned.
void UnitLinks(float* x, float* y, const float* lengths, int n)
{
#if defined(__SSE__)
    // x and y are overwritten in place. The division runs in all four lanes, also where the length
    // is zero, and the mask afterwards throws away what it gave there.
    const __m128 tiny = _mm_set1_ps(1e-20f), one = _mm_set1_ps(1.0f);
    for (int k = 0; k < n; k += 4) {
        const __m128 L = _mm_load_ps(lengths + k);
        const __m128 along = _mm_cmpgt_ps(L, tiny);
        const __m128 X = _mm_div_ps(_mm_load_ps(x + k), L), Y = _mm_div_ps(_mm_load_ps(y + k), L);
        // A lane takes X where the link is long enough and 1 where it is not. For y the mask alone
        // is enough, since a cleared lane already reads as 0.
        _mm_store_ps(x + k, _mm_or_ps(_mm_and_ps(along, X), _mm_andnot_ps(along, one)));
        _mm_store_ps(y + k, _mm_and_ps(along, Y));
    }
#else
    for (int k = 0; k < n; ++k) {
        const bool along = lengths[k] > 1e-20f;
        x[k] = along ? x[k] / lengths[k] : 1.0f;
        y[k] = along ? y[k] / lengths[k] : 0.0f;
    }
#endif
}

} // namespace

// The infiltrator look is a starting value, so that sprites and sounds are set before the first
// real class arrives. world has to be set by then, because UpdateClassAppearance loads through it.
MovementTentacle::MovementTentacle(IMonsterWorld& world, Physics::PhysicalPoint& point, Physics::CollisionMask mask)
    : point(&point), mask(mask), world(&world)
{
    UpdateClassAppearance(MonsterClass::INFILTRATOR);
}

void MovementTentacle::SetParent(MonsterNode& node) { parent = Engine::Handle<>(&node); }

// Can be null when the handle no longer resolves, which is why callers here test the result or
// fall back to the point. The cast relies on SetParent having stored a MonsterNode.
MonsterNode* MovementTentacle::Parent() const { return static_cast<MonsterNode*>(parent.Value()); }

// Darkness is tested before the class bits, so a dark infiltrator gets the dark sprites and the
// ordinary throw sound, not the small one. The grab sound is the same for every class.
void MovementTentacle::UpdateClassAppearance(MonsterClass c)
{
    tendrilGrabSound = world->FindSoundDescription("sounds/monster/tendril_grab");
    const char* sprites;
    const char* large;
    const char* sound;
    if (IsDark(c)) {
        sprites = "Monsters/monster_tendril_dark";
        large = "Monsters/monster_tendril_large_dark";
        sound = "sounds/monster/tendril_throw";
    } else if (ClassBits(c) == MonsterClass::INFILTRATOR) {
        sprites = "Monsters/monster_tendril_infiltrator";
        large = "Monsters/monster_tendril_large_infiltrator";
        sound = "sounds/monster/tendril_throw_small";
    } else if (ClassBits(c) == MonsterClass::EXTERMINATOR) {
        sprites = "Monsters/monster_tendril_exterminator";
        large = "Monsters/monster_tendril_large_exterminator";
        sound = "sounds/monster/tendril_throw_big";
    } else {
        sprites = "Monsters/monster_tendril";
        large = "Monsters/monster_tendril_large";
        sound = "sounds/monster/tendril_throw";
    }
    tentacleSprites = &world->Sprites(sprites);
    tentacleLargeSprite = &world->Sprites(large);
    tendrilThrowSound = world->FindSoundDescription(sound);
}

// Drops the tentacle at once, without a retraction. Use PullBack where the rope should be seen
// coming home.
void MovementTentacle::Reset()
{
    isActive = isPullingBack = isChamberGrab = mustPullBackOnContact = isGrabbed = false;
    shootTime = shootEndTime = never;
}

// Unit vectors in steps of 22.5 degrees, a full turn every 16 entries: index 4 points along +Y,
// index 8 along -X. InitPullBackPoints scales them to coil the rope.
const std::array<Framework::Vector2, MovementTentacle::maxPointIndex + 1> MovementTentacle::angles = [] {
    std::array<Vector2, maxPointIndex + 1> a{};
    for (int i = 0; i <= maxPointIndex; ++i) {
        const double angle = i * std::numbers::pi / 8;
        a[static_cast<size_t>(i)] = Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    }
    return a;
}();

// k counts quarters of a clock unit: 2.0 ends the phase 0.5 after now, 1.2 ends it 0.3 after now.
void MovementTentacle::ResetTime(double k)
{
    shootTime = world->Clock().Time();
    shootEndTime = shootTime + k * 0.25;
}

// Taking the minimum means this can bring the end nearer but not push it back, so repeated calls
// do not keep a rope alive.
void MovementTentacle::SetTimeToPullBack()
{
    shootEndTime = std::min(shootEndTime, world->Clock().Time() + 0.3 + world->Random().Sample() * 0.03);
}

// Has three outcomes. A tentacle already retracting is at most hurried, one still in flight is
// marked to retract when its timer ends, and otherwise the retraction starts now. The flags are
// cleared before these cases, so a call during a retraction also cancels a shot that Shoot had
// queued.
void MovementTentacle::PullBack(bool fast)
{
    slowHide = !fast;
    mustShootOnPullBack = mustPullBackOnContact = isChamberGrab = isGrabbed = false;
    if (isPullingBack) {
        if (fast)
            SetTimeToPullBack();
        return;
    }
    // Still flying: Update sees the mark once shootEndTime is reached and calls PullBack(false),
    // which then gets past this test.
    if (isActive && shootEndTime > world->Clock().Time()) {
        mustPullBackOnContact = true;
        return;
    }
    isPullingBack = true;
    isActive = true;
    InitPullBackPoints();
    ResetTime(slowHide ? 2.0 : 1.2);
}

// Places the points from the owner (g = 0) to the tip (g = 1), coiling more widely towards the
// tip. normal, random and the target must still be those of the last shot.
void MovementTentacle::InitPullBackPoints()
{
    // The rope starts on the shape the tentacle was last drawn in.
    const MonsterNode* owner = Parent();
    const Vector2 ownerPosition = owner ? owner->Position() : point->Position();
    const Vector2 ownerVelocity = point->Velocity();
    // Takes back the 4 units that Catch put between the tip and the surface, so the rope starts
    // from the surface itself.
    const Vector2 b = GetTarget(0) - normal * 4.0f;
    const float spread = 0.7f - 0.3f * static_cast<float>((owner ? owner->animationOffset : 0.0) * 0.001);
    for (int i = 0; i <= maxPointIndex; ++i) {
        const auto at = static_cast<size_t>(i);
        // A fixed phase offset for each point, which UpdateRope adds to the running phase so that
        // the points do not swing in step.
        ropeWave[at] = Engine::EngineMath::QuickCos(static_cast<double>(spread * static_cast<float>(i)));
        const float g = static_cast<float>(i) / maxPointIndex;
        const Vector2 o = angles[at] * (g * random * 16.0f);
        // Removes 70 percent of the offset along the normal, flattening the coil against the
        // surface: with normal (0, 1), an offset of (3, 10) becomes (3, 3).
        const Vector2 o2 = o - normal * (Vector2::Dot(normal, o) * 0.7f);
        positions[at] = oldPositions[at] = ownerPosition * (1 - g) + (o2 + b) * g;
        // The root keeps the owner's full velocity and the last point a fifth of it.
        velocities[at] = ownerVelocity * (1 - 0.8f * g);
    }
}

// Stays 0 until pullBackInterpolationTime before shootEndTime, then climbs to 1 at the end. With a
// quarter of that interval left it gives 0.75.
float MovementTentacle::GetPullbackLerp(double time) const
{
    return static_cast<float>(std::clamp((time - shootEndTime + pullBackInterpolationTime) / pullBackInterpolationTime, 0.0, 1.0));
}

// True means the tentacle was launched. A false return may still have stored direction and the
// multipliers. During a retraction this is intended: the direction is kept and Update shoots again
// when the rope is home.
bool MovementTentacle::Shoot(Vector2 dir, float lengthMultiplier, float forceMult, bool quiet)
{
    MonsterNode* owner = Parent();
    if (!owner || owner->IsMorphingInWater())
        return false;
    if (isActive && !isPullingBack)
        return false;
    maxLengthMultiplier = lengthMultiplier;
    forceMultiplier = forceMult;
    // The length of dir is the strength of the shot: it sets reach, loudness and flight time,
    // while direction keeps the unit vector.
    const float len = dir.Length();
    if (len == 0)
        return false;
    direction = dir / len;
    if (isPullingBack) {
        mustShootOnPullBack = true;
        return false;
    }
    wormMode = false;
    slowHide = true;
    bodyTarget = nullptr;
    const Vector2 origin = owner->Position();
    // Full reach from a strength of 0.25 upwards; a strength of 0.1 reaches 40 percent of it.
    target = origin + direction * (std::min(1.0f, len * 4.0f) * length * lengthMultiplier);
    // A target equal to the origin has no direction for the ray or the normal, and a NaN would
    // spread into every later position.
    if (target == origin || std::isnan(target.X) || std::isnan(target.Y))
        return false;

    Engine::EngineRandom& rng = world->Random();
    const double angle = rng.Sample() * 0.25 - 0.125;
    const auto c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    // direction turned by a small random angle. It places the sound for listeners and serves as
    // the normal when holding on thin air.
    const Vector2 r(direction.X * c - direction.Y * s, direction.X * s + direction.Y * c);
    randomColor = static_cast<float>(rng.Sample() * 0.3 + 0.7);

    Zividuz* creature = owner->parent;
    Physics::RaycastResult hit;
    bool hasHit = false;
    // While the creature is squeezing at all, no ray is cast, so the shot can end only as a miss
    // or as a hold outside the chamber.
    if (creature && creature->squeezing->current == 0) {
        Physics::PhysicsSystem& physics = world->PhysicsWorld();
        const Engine::Segment ray(origin, target);
        // A quiet shot asks only for a solid hit, so nobody along the path is told of it.
        if (quiet) {
            hasHit = physics.Raycast(ray, MonsterNode::movementTentaclesSolidCollisionMask, hit);
        } else {
            std::vector<Physics::RaycastResult>& hits = world->RaycastResults();
            physics.Raycast(ray, MonsterNode::movementTentaclesCollisionMask, hits, true);
            // A listener may make its own queries, so the list is read by index.
            for (size_t i = 0; i < hits.size(); ++i) {
                // Copied, because a query made by the listener may refill the list while this
                // entry is still in use.
                const Physics::RaycastResult h = hits[i];
                Engine::GameObject* user = h.body ? h.body->userData : nullptr;
                // Something that can hear is told of the tentacle and then passed through; it is
                // not gripped. The search goes on to the first other hit that is solid or has no
                // body.
                if (user && user->Is(Engine::Interface::CAN_HEAR_SOUNDS)) {
                    user->_Hearing_HearSound(h.point - r * 20.0f, 1.0f, Sounds::AISoundType::TERRIFYING_TENTACLE);
                    continue;
                }
                if (!h.body || Physics::Meets(h.body->collisionFlags, MonsterNode::movementTentaclesSolidCollisionMask)) {
                    hit = h;
                    hasHit = true;
                    break;
                }
            }
        }
    }
    // Never onto biomass of its own kind.
    if (hasHit && hit.body && Physics::Meets(hit.body->collisionFlags, owner->biomassMask))
        return false;
    // A body held by the creature's own skill is ignored, and the shot continues as if nothing had
    // been struck, with the target still at full reach.
    if (hasHit && hit.body && creature && creature->IsBodyManipulatedBySkill(*hit.body))
        hasHit = false;
    const Engine::AABB bounds = world->ChamberBounds();
    // A hit outside the chamber bounds is not gripped and falls through to the cases below.
    if (hasHit && Inside(bounds, hit.point)) {
        // A blade is touched but not held: the tip stops at it and the retraction starts on
        // contact.
        if (hit.body && Physics::Meets(hit.body->collisionFlags, CollisionMask::DAMAGING_BLADE)) {
            normal = -VorluneVector2Extensions::SafeNormalize(target - origin);
            target = hit.point;
            mustPullBackOnContact = true;
        } else {
            Catch(hit.point, hit.normal, hit.body);
        }
        isChamberGrab = false;
    } else if (target.X < bounds.minX - 240 || target.X > bounds.maxX + 240 || target.Y < bounds.minY - 240 ||
               target.Y > bounds.maxY + 240) {
        // Far outside the chamber: hold on thin air, so the creature can pull itself out.
        Catch(target, r, nullptr);
        // For such a hold Update skips the sight test and lets go once the tip lies inside the
        // chamber bounds.
        isChamberGrab = true;
    } else {
        // A plain miss: the tentacle flies to full reach and comes back without a grip or a grab
        // sound.
        normal = -VorluneVector2Extensions::SafeNormalize(target - origin);
        mustPullBackOnContact = true;
        playSoundOnContact = false;
    }
    world->PlayOneShot(GetTarget(), quiet ? 0.2f : std::min(1.0f, len * 2.0f), tendrilThrowSound);
    // Its size and sign set the width and the turning sense of the coil, and it shifts the phase
    // in UpdateWorm.
    random = static_cast<float>(rng.Sample() + 0.5);
    if (rng.Sample() > 0.5)
        random = -random;
    isActive = true;
    // Stronger shots fly faster. A strength of 0.5 gives 0.625, so 0.15625 of clock time; a quiet
    // one of the same strength gives 2.5, is clamped to 1 and takes 0.25.
    ResetTime(std::clamp((quiet ? 4.0 : 1.0) * 2.5 / (static_cast<double>(len) * 8.0), 0.0, 1.0));
    return true;
}

// With a body, target is stored relative to the body's centre, so the grip travels with it. For a
// hit at (100, 50) with normal (0, -1) on a body centred at (90, 40), target becomes (10, 6) and
// GetTarget gives (100, 46). target and bodyTarget must therefore change together.
void MovementTentacle::Catch(Vector2 at, Vector2 surfaceNormal, Physics::Body* body)
{
    // Holding the tip 4 units off the surface makes the sight ray in Update end short of the
    // surface being gripped.
    target = at + surfaceNormal * 4.0f;
    normal = surfaceNormal;
    bodyTarget = body;
    if (body)
        target -= body->center->Position();
    mustPullBackOnContact = false;
    playSoundOnContact = true;
}

// Quiet movement scales the force by 3 minus the speed: doubled at speed 1, unchanged at 2,
// nothing from 3 on, which keeps a quiet creature slow. The force adds to what the point already
// has.
void MovementTentacle::AddForce(Vector2 f, bool quiet)
{
    if (quiet)
        f *= std::max(0.0f, 3.0f - point->Velocity().Length());
    point->SetForce(point->Force() + f);
}

// Ranks tentacles by how far the tip lies ahead along dir. An idle one sorts below all others, a
// retracting one is neutral at 0, and a tip behind the owner gives a negative value.
float MovementTentacle::GetGrabFactor(Vector2 dir) const
{
    if (!isActive)
        return -std::numeric_limits<float>::infinity();
    if (isPullingBack)
        return 0;
    const MonsterNode* owner = Parent();
    return Vector2::Dot(dir, GetTarget() - (owner ? owner->Position() : point->Position()));
}

// The release goes through PullBack, so bodyTarget stays set, and GetTarget keeps following the
// body, until Update ends the retraction.
void MovementTentacle::UngrabWithUserData(const Engine::GameObject* o)
{
    if (bodyTarget && bodyTarget->userData == o)
        PullBack(false);
}

// The order matters: first the reasons to let go, then the rope, then the timer, and last the
// pulling force, which depends on the flags the earlier steps have settled.
void MovementTentacle::Update(Vector2 wannaGo, bool canMove, Vector2, bool quiet)
{
    // Most tentacles are idle: no owner to resolve for them.
    if (!isActive)
        return;
    MonsterNode* owner = Parent();
    if (!owner)
        return;
    Zividuz* creature = owner->parent;
    const Vector2 ownerPosition = owner->Position();
    const Vector2 tip = GetTarget();
    const Vector2 d = tip - ownerPosition;
    const float along = Vector2::Dot(wannaGo, d);
    const float dist = d.Length();
    // A tip behind the wanted direction has its own limit, rearMaxLength, so trailing tentacles
    // are judged apart from leading ones.
    const float maxLen = (along < 0 ? rearMaxLength : maxLength) * maxLengthMultiplier;
    const MonsterClassSkills::SkillProfile* profile = creature ? creature->ClassSkills().CurrentSkillProfile() : nullptr;
    const bool free = !profile || !bodyTarget || !profile->IsBodyManipulatedBySkill(*bodyTarget);

    bool release = false;
    if (isChamberGrab) {
        release = Inside(world->ChamberBounds(), tip);
    } else if (dist > 0 && !isPullingBack) {
        // Sight is blocked only by level solids that the owner's own mask also contains. The dist
        // > 0 test above keeps a ray of no length from being cast.
        const CollisionMask sight = owner->invSubmergedMask & CollisionMask::LEVEL_SOLID;
        if (world->PhysicsWorld().RaycastHits(Engine::Segment(ownerPosition, tip), sight) || !free)
            release = true;
        else if (bodyTarget && (!bodyTarget->IsActive() || (creature && creature->IsHeld(bodyTarget->userData))))
            release = true;
    }
    const float speed = owner->center->Velocity().Length();
    // The last condition drops the grip when the owner moves at more than 2 and its stored wanted
    // force opposes the new direction: at speed 4 the dot product has to be below -2.
    if (dist > maxLen || owner->IsMorphingInWater() ||
        (speed > 2 && Vector2::Dot(owner->wannaGoForce, wannaGo) < -0.5f * speed))
        release = true;
    if (release)
        PullBack(false);

    isFat = false;
    // If the release above has just started a retraction, the rope takes its first step in this
    // same call.
    if (isPullingBack)
        UpdateRope(*owner, dist, d);

    const double now = world->Clock().Time();
    // The end of the timer means home for a retracting tentacle, contact without a grip for a
    // marked one, and a grip for the others. A gripping tentacle comes here on each later call
    // too, so playSoundOnContact limits OnGrip to once per catch.
    if (now >= shootEndTime) {
        if (isPullingBack) {
            // Cleared before the queued shot, because Shoot refuses to launch while the tentacle
            // is active. That shot uses the stored direction with both multipliers at 1.
            isActive = isPullingBack = mustPullBackOnContact = false;
            bodyTarget = nullptr;
            if (mustShootOnPullBack) {
                mustShootOnPullBack = false;
                Shoot(direction, 1, 1, quiet);
            }
        } else if (mustPullBackOnContact) {
            PullBack(false);
        } else {
            isGrabbed = true;
            if (playSoundOnContact) {
                playSoundOnContact = false;
                OnGrip(*owner, tip, d, dist, quiet);
            }
        }
    }

    // A propelled owner is pulled only by tentacles whose tip lies ahead, so those behind do not
    // brake it.
    if (isGrabbed && canMove && dist > 0 && forceMultiplier > 0 && !isPullingBack && !mustPullBackOnContact &&
        (!owner->isPropelled || along > 0)) {
        // The pull grows with distance and is capped at 1: a tip 5 units away gives 0.5, anything
        // beyond 10 gives 1.
        Vector2 f = d * 0.1f;
        if (f.Length() > 1)
            f = VorluneVector2Extensions::SafeNormalize(f);
        if (!bodyTarget || !bodyTarget->IsDynamic()) {
            AddForce(f * forceMultiplier * 0.07f, quiet);
        } else if (free) {
            // A dynamic body gets the opposite force, so owner and body are drawn together. The
            // quiet scaling is done here on p and not through AddForce, so that both sides receive
            // the same amount.
            Vector2 p = f * forceMultiplier * 0.05f;
            if (quiet)
                p *= std::max(0.0f, 3.0f - speed);
            point->SetForce(point->Force() + p);
            bodyTarget->AddForce(-p);
        }
    }
}

void MovementTentacle::OnGrip(MonsterNode& owner, Vector2 tip, Vector2 d, float dist, bool quiet)
{
    const Vector2 ownerPosition = owner.Position();
    const Zividuz* creature = owner.parent;
    // No burst when the owner is inside foreground collision or the creature is more than 0.7
    // invisible.
    if (!world->IsInsideForegroundCollision(ownerPosition) && !(creature && creature->invisibility->current > 0.7f))
        world->BurstBlood(ownerPosition, 2, 1.2f, Framework::Color(255, 255, 255, 255));
    const Vector2 at = tip - d * 0.1f;
    Sounds::IAISoundPropagation* ai = world->AISound();
    // A quiet grip bypasses the AI propagation and is played faintly through the world alone.
    // Otherwise loudness rises with distance, from a floor of 0.2 to full at half of maxLength.
    if (quiet || !ai) {
        world->PlayOneShot(at, quiet ? 0.2f : std::max(0.2f, std::min(1.0f, 2.0f * dist / maxLength)), tendrilGrabSound);
        return;
    }
    ai->PlayOneShot(at, {}, std::max(0.2f, std::min(1.0f, 2.0f * dist / maxLength)), 0.07f, tendrilGrabSound,
                    Sounds::AISoundType::ENVIRONMENT, false, nullptr);
}

// Moves the rope one step: measure all links, move all points, then test the even points against
// the world. k falls from 1 to 0 as the retraction ends, shortening the links and taking points
// out of use from the tip end. If the last point is already nearer the owner than dist / 1.2, the
// timer is cut short; for a dist of 120 that is nearer than 100.
void MovementTentacle::UpdateRope(MonsterNode& owner, float dist, Vector2 d)
{
    const double now = world->Clock().Time();
    const Vector2 ownerPosition = owner.Position();
    const Vector2 ownerVelocity = owner.center->Velocity();
    const float k = 1.0f - GetPullbackLerp(now);
    // The length a link may have before it is drawn in: with k = 0.5 and dist = 200 it is 4.
    const float h = k * dist / 25.0f;
    const auto t0 = static_cast<float>(owner.animationOffset * 0.001);
    // At k = 0.5 this is 12 before the clamp. A value that cannot be rounded gives 0, which leaves
    // just the first point moving.
    const int count = std::clamp(Framework::CheckedRoundHalfEven<int>(k * 24.0).value_or(0), 0, maxPointIndex);
    const float l = static_cast<float>(count) / 25.0f;
    const Vector2 n = VorluneVector2Extensions::SafeNormalize(d);
    // The swing quickens as the rope shortens: with t0 = 0 the factor on now is 10.8 at l = 0.96
    // and 20.4 at l = 0.
    const double phase = t0 + now * (10.4 - 3.1 * t0 + (1.0 - l) * 10.0);
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    // Each link, from the point before as it was at the start of the step, is worked out for
    // all points first: the square roots and divisions overlap instead of waiting between casts.
    constexpr int padded = (maxPointIndex + 1 + 3) / 4 * 4;
    // UnitLinks loads with aligned instructions, so the 16-byte alignment is required. The arrays
    // start uninitialised, and just the first `used` entries are filled: a count of 12 means 13
    // points and 16 entries.
    alignas(16) std::array<float, padded> sx, sy, lengths;
    std::array<float, maxPointIndex + 1> waves;
    // Only the points in use, rounded up to whole vectors; the few past the last are zero.
    const int used = (count + 1 + 3) / 4 * 4;
    for (int i = 0; i <= count; ++i) {
        const auto at = static_cast<size_t>(i);
        const Vector2 s = positions[at] - (i == 0 ? ownerPosition : positions[at - 1]);
        sx[at] = s.X;
        sy[at] = s.Y;
        // Squared lengths for now; SquareRoots turns them into lengths, which UnitLinks needs.
        // After UnitLinks, sx and sy hold unit directions instead of offsets.
        lengths[at] = s.X * s.X + s.Y * s.Y;
    }
    for (auto at = static_cast<size_t>(count + 1); at < static_cast<size_t>(used); ++at)
        sx[at] = sy[at] = lengths[at] = 0.0f;
    Engine::SquareRoots(lengths.data(), used);
    UnitLinks(sx.data(), sy.data(), lengths.data(), used);
    for (int i = 0; i <= count; ++i)
        waves[static_cast<size_t>(i)] = Engine::EngineMath::QuickSin(ropeWave[static_cast<size_t>(i)] + phase);
    // Each point moves on its own (its link was worked out above), so all of them move first and
    // the casts of the even ones follow in the same order.
    const auto move = [&](size_t at) {
        oldPositions[at] = positions[at];
        const float L = lengths[at];
        const Vector2 u(sx[at], sy[at]);
        // A stretched link is pulled back to length h, and a tenth of the correction goes into the
        // velocity: with L = 10 and h = 4 the point moves 6 and its velocity changes by 0.6.
        // Shorter links are left slack.
        if (L > h) {
            const Vector2 c = u * (L - h);
            velocities[at] -= c * 0.1f;
            positions[at] -= c;
        }
        const float wave = waves[at];
        // The wave pushes square to the link. If a link folds back, u and the sign both flip, so
        // the push stays on the same side. Gravity and wave fade with l as the rope shortens.
        velocities[at] += (Physics::PhysicsSystem::gravity + Vector2(-u.Y, u.X) * (wave * 0.5f * Sign(Vector2::Dot(u, n)))) * l;
        velocities[at] *= 0.99f;
        velocities[at] += (ownerVelocity - velocities[at]) * 0.01f;
        positions[at] += velocities[at];
    };
    size_t at = 0;
#if defined(__SSE__)
    static_assert(sizeof(Vector2) == 2 * sizeof(float), "points are read two at a time as x, y, x, y");
    {
        // Two points a vector, x, y, x, y; each operation as move does it.
        const __m128 vh = _mm_set1_ps(h), vl = _mm_set1_ps(l), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
        const __m128 tenth = _mm_set1_ps(0.1f), half = _mm_set1_ps(0.5f), damping = _mm_set1_ps(0.99f),
                     follow = _mm_set1_ps(0.01f);
        const __m128 vn = _mm_setr_ps(n.X, n.Y, n.X, n.Y);
        const __m128 gravity = _mm_setr_ps(Physics::PhysicsSystem::gravity.X, Physics::PhysicsSystem::gravity.Y,
                                           Physics::PhysicsSystem::gravity.X, Physics::PhysicsSystem::gravity.Y);
        const __m128 ov = _mm_setr_ps(ownerVelocity.X, ownerVelocity.Y, ownerVelocity.X, ownerVelocity.Y);
        // XOR with -0.0 flips only the sign bit, turning the swapped (y, x) of each point into
        // (-y, x).
        const __m128 negateX = _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f);
        // Spreads two per-point values over the lanes of their points: a, b becomes a, a, b, b.
        const auto pairOf = [](const float* v) {
            const __m128 two = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(v));
            return _mm_unpacklo_ps(two, two);
        };
        // Runs only while both points of the pair are in use, so the points past count stay
        // untouched.
        for (; at + 1 <= static_cast<size_t>(count); at += 2) {
            float* p = &positions[at].X;
            float* v = &velocities[at].X;
            __m128 P = _mm_loadu_ps(p), V = _mm_loadu_ps(v);
            _mm_storeu_ps(&oldPositions[at].X, P);
            const __m128 L = pairOf(&lengths[at]);
            const __m128 U = _mm_unpacklo_ps(_mm_loadl_pi(zero, reinterpret_cast<const __m64*>(&sx[at])),
                                             _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(&sy[at])));
            // The mask stands in for the branch in move: where the link is not too long C is zero,
            // and subtracting it changes nothing.
            const __m128 C = _mm_and_ps(_mm_cmpgt_ps(L, vh), _mm_mul_ps(U, _mm_sub_ps(L, vh)));
            V = _mm_sub_ps(V, _mm_mul_ps(C, tenth));
            P = _mm_sub_ps(P, C);
            const __m128 M = _mm_mul_ps(U, vn);
            // Adding the products to their swapped copy puts each point's dot product with n in
            // both of its lanes.
            const __m128 D = _mm_add_ps(M, _mm_shuffle_ps(M, M, _MM_SHUFFLE(2, 3, 0, 1)));
            const __m128 sign = _mm_sub_ps(_mm_and_ps(_mm_cmpgt_ps(D, zero), one), _mm_and_ps(_mm_cmplt_ps(D, zero), one));
            const __m128 S = _mm_mul_ps(_mm_mul_ps(pairOf(&waves[at]), half), sign);
            const __m128 perp = _mm_xor_ps(_mm_shuffle_ps(U, U, _MM_SHUFFLE(2, 3, 0, 1)), negateX);
            V = _mm_add_ps(V, _mm_mul_ps(_mm_add_ps(gravity, _mm_mul_ps(perp, S)), vl));
            V = _mm_mul_ps(V, damping);
            V = _mm_add_ps(V, _mm_mul_ps(_mm_sub_ps(ov, V), follow));
            P = _mm_add_ps(P, V);
            _mm_storeu_ps(p, P);
            _mm_storeu_ps(v, V);
        }
    }
#endif
    // Takes the point left over when the number of points is odd, such as index 12 for a count of
    // 12, or all of them without SSE.
    for (; at <= static_cast<size_t>(count); ++at)
        move(at);
    for (size_t i = 0; i <= static_cast<size_t>(count); i += 2) {
        const float L = lengths[i];
        // Links of no length, or six times h and longer, skip the cast, so a far overstretched
        // part of the rope is not held up by walls.
        if (L > 0 && L < 6 * h) {
            Physics::RaycastResult hit;
            if (physics.Raycast(Engine::Segment(oldPositions[i], positions[i]), MonsterNode::collisionMask, hit)) {
                // Sets the point just off the surface and removes the velocity along the normal,
                // so it slides: (3, -2) on a surface with normal (0, 1) becomes (3, 0).
                positions[i] = hit.point + hit.normal;
                velocities[i] -= hit.normal * Vector2::Dot(velocities[i], hit.normal);
            }
        }
    }
    // The rope came home early.
    if ((ownerPosition - positions[maxPointIndex]).Length() * 1.2f < dist)
        SetTimeToPullBack();
}

// Keeps a short chain hanging from position and swaying slightly. The first call after a shot
// finds wormMode cleared, picks a new random offset and gathers all points at position, so nothing
// of the old rope shape remains.
void MovementTentacle::UpdateWorm(Vector2 position)
{
    const double t = world->Clock().Time();
    constexpr double twoPi = 2.0 * std::numbers::pi;
    // fmod keeps the time part of the angle within one turn. random and the position shift the
    // phase, so neighbouring chains do not sway alike.
    const Vector2 w(Engine::EngineMath::QuickCos(std::fmod(2.0 * t, twoPi) + twoPi * random + position.X) * 0.1f,
                    Engine::EngineMath::QuickSin(std::fmod(1.17 * t, twoPi) + twoPi * random + position.Y) * 0.1f);
    if (!wormMode) {
        wormOffset = Engine::RandomExtensions::InsideUnitCircle(world->Random()) * 12.0f;
        for (int j = 0; j <= maxWormPointIndex; ++j) {
            positions[static_cast<size_t>(j)] = position;
            velocities[static_cast<size_t>(j)] = {};
        }
        wormMode = true;
    }
    velocities[0] = {};
    oldPositions[0] = positions[0];
    positions[0] = position;
    Vector2 off = wormOffset;
    // Each point aims for the one before it plus an offset that halves per link: 12, 6, 3. Within
    // 4 units there is no pull; beyond that a twentieth of the excess is added, so 24 units away
    // adds 1. Points are moved in a second loop, so these pulls do not depend on neighbours
    // already moved.
    for (size_t j = 1; j <= maxWormPointIndex; ++j) {
        const Vector2 diff = positions[j - 1] + off - positions[j];
        const float L = diff.Length();
        off *= 0.5f;
        if (L > 4)
            velocities[j] += VorluneVector2Extensions::SafeNormalize(diff) * (L - 4) * 0.05f;
        velocities[j] += w;
    }
    for (size_t j = 1; j <= maxWormPointIndex; ++j) {
        velocities[j] *= 0.8f;
        oldPositions[j] = positions[j];
        positions[j] += velocities[j];
    }
}

// Keeps a grip or a flight whose tip lies within the current chamber and drops the rest at once,
// including holds on thin air and running retractions.
void MovementTentacle::OnChamberActivate()
{
    const Engine::AABB bounds = world->ChamberBounds();
    const Vector2 tip = GetTarget();
    const bool inside = tip.X >= bounds.minX && tip.X <= bounds.maxX && tip.Y >= bounds.minY && tip.Y <= bounds.maxY;
    if (isChamberGrab || isPullingBack || !inside)
        Reset();
}

// The tip in world coordinates. Read it through here and not from target, which is only an offset
// while a body is held.
Framework::Vector2 MovementTentacle::GetTarget() const
{
    return bodyTarget ? bodyTarget->center->Position() + target : target;
}

// As above, but follows the body's interpolated centre, so the tip matches a body shown between
// two steps.
Framework::Vector2 MovementTentacle::GetTarget(float lerp) const
{
    return bodyTarget ? bodyTarget->center->Interpolate(lerp) + target : target;
}

} // namespace Zividuz::Gameplay::Objects
