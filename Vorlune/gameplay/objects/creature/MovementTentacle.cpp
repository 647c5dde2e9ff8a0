#include "gameplay/objects/creature/MovementTentacle.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/Segment.h"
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
bool Inside(const Engine::AABB& b, Framework::Vector2 p)
{
    return p.X >= b.minX && p.X <= b.maxX && p.Y >= b.minY && p.Y <= b.maxY;
}

float Sign(float v) { return static_cast<float>((v > 0) - (v < 0)); }

// The square roots of v[0] to v[n - 1], n a multiple of four: correctly rounded, as std::sqrt's.
void SquareRoots(float* v, int n)
{
#if defined(__SSE__)
    for (int k = 0; k < n; k += 4)
        _mm_store_ps(v + k, _mm_sqrt_ps(_mm_load_ps(v + k)));
#else
    for (int k = 0; k < n; ++k)
        v[k] = std::sqrt(v[k]);
#endif
}

// Each link's direction: its offset over its length (correctly rounded, as the scalar division),
// (1, 0) for a link too short to have one. n a multiple of four, the arrays 16-byte aligned.
void UnitLinks(float* x, float* y, const float* lengths, int n)
{
#if defined(__SSE__)
    const __m128 tiny = _mm_set1_ps(1e-20f), one = _mm_set1_ps(1.0f);
    for (int k = 0; k < n; k += 4) {
        const __m128 L = _mm_load_ps(lengths + k);
        const __m128 along = _mm_cmpgt_ps(L, tiny);
        const __m128 X = _mm_div_ps(_mm_load_ps(x + k), L), Y = _mm_div_ps(_mm_load_ps(y + k), L);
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

MovementTentacle::MovementTentacle(IMonsterWorld& world, Physics::PhysicalPoint& point, Physics::CollisionMask mask)
    : point(&point), mask(mask), world(&world)
{
    UpdateClassAppearance(MonsterClass::INFILTRATOR);
}

void MovementTentacle::SetParent(MonsterNode& node) { parent = Engine::Handle<>(&node); }

MonsterNode* MovementTentacle::Parent() const { return static_cast<MonsterNode*>(parent.Value()); }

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

void MovementTentacle::Reset()
{
    isActive = isPullingBack = isChamberGrab = mustPullBackOnContact = isGrabbed = false;
    shootTime = shootEndTime = never;
}

const std::array<Framework::Vector2, MovementTentacle::maxPointIndex + 1> MovementTentacle::angles = [] {
    std::array<Vector2, maxPointIndex + 1> a{};
    for (int i = 0; i <= maxPointIndex; ++i) {
        const double angle = i * std::numbers::pi / 8;
        a[static_cast<size_t>(i)] = Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    }
    return a;
}();

void MovementTentacle::ResetTime(double k)
{
    shootTime = world->Clock().Time();
    shootEndTime = shootTime + k * 0.25;
}

void MovementTentacle::SetTimeToPullBack()
{
    shootEndTime = std::min(shootEndTime, world->Clock().Time() + 0.3 + world->Random().Sample() * 0.03);
}

void MovementTentacle::PullBack(bool fast)
{
    slowHide = !fast;
    mustShootOnPullBack = mustPullBackOnContact = isChamberGrab = isGrabbed = false;
    if (isPullingBack) {
        if (fast)
            SetTimeToPullBack();
        return;
    }
    if (isActive && shootEndTime > world->Clock().Time()) {
        mustPullBackOnContact = true;
        return;
    }
    isPullingBack = true;
    isActive = true;
    InitPullBackPoints();
    ResetTime(slowHide ? 2.0 : 1.2);
}

void MovementTentacle::InitPullBackPoints()
{
    // The rope starts on the shape the tentacle was last drawn in.
    const MonsterNode* owner = Parent();
    const Vector2 ownerPosition = owner ? owner->Position() : point->Position();
    const Vector2 ownerVelocity = point->Velocity();
    const Vector2 b = GetTarget(0) - normal * 4.0f;
    const float spread = 0.7f - 0.3f * static_cast<float>((owner ? owner->animationOffset : 0.0) * 0.001);
    for (int i = 0; i <= maxPointIndex; ++i) {
        const auto at = static_cast<size_t>(i);
        ropeWave[at] = Engine::EngineMath::QuickCos(static_cast<double>(spread * static_cast<float>(i)));
        const float g = static_cast<float>(i) / maxPointIndex;
        const Vector2 o = angles[at] * (g * random * 16.0f);
        const Vector2 o2 = o - normal * (Vector2::Dot(normal, o) * 0.7f);
        positions[at] = oldPositions[at] = ownerPosition * (1 - g) + (o2 + b) * g;
        velocities[at] = ownerVelocity * (1 - 0.8f * g);
    }
}

float MovementTentacle::GetPullbackLerp(double time) const
{
    return static_cast<float>(std::clamp((time - shootEndTime + pullBackInterpolationTime) / pullBackInterpolationTime, 0.0, 1.0));
}

bool MovementTentacle::Shoot(Vector2 dir, float lengthMultiplier, float forceMult, bool quiet)
{
    MonsterNode* owner = Parent();
    if (!owner || owner->IsMorphingInWater())
        return false;
    if (isActive && !isPullingBack)
        return false;
    maxLengthMultiplier = lengthMultiplier;
    forceMultiplier = forceMult;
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
    target = origin + direction * (std::min(1.0f, len * 4.0f) * length * lengthMultiplier);
    if (target == origin || std::isnan(target.X) || std::isnan(target.Y))
        return false;

    Engine::EngineRandom& rng = world->Random();
    const double angle = rng.Sample() * 0.25 - 0.125;
    const auto c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    const Vector2 r(direction.X * c - direction.Y * s, direction.X * s + direction.Y * c);
    randomColor = static_cast<float>(rng.Sample() * 0.3 + 0.7);

    Zividuz* creature = owner->parent;
    Physics::RaycastResult hit;
    bool hasHit = false;
    if (creature && creature->squeezing->current == 0) {
        Physics::PhysicsSystem& physics = world->PhysicsWorld();
        const Engine::Segment ray(origin, target);
        if (quiet) {
            hasHit = physics.Raycast(ray, MonsterNode::movementTentaclesSolidCollisionMask, hit);
        } else {
            std::vector<Physics::RaycastResult>& hits = world->RaycastResults();
            physics.Raycast(ray, MonsterNode::movementTentaclesCollisionMask, hits, true);
            // A listener may make its own queries, so the list is read by index.
            for (size_t i = 0; i < hits.size(); ++i) {
                const Physics::RaycastResult h = hits[i];
                Engine::GameObject* user = h.body ? h.body->userData : nullptr;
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
    if (hasHit && hit.body && creature && creature->IsBodyManipulatedBySkill(*hit.body))
        hasHit = false;
    const Engine::AABB bounds = world->ChamberBounds();
    if (hasHit && Inside(bounds, hit.point)) {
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
        isChamberGrab = true;
    } else {
        normal = -VorluneVector2Extensions::SafeNormalize(target - origin);
        mustPullBackOnContact = true;
        playSoundOnContact = false;
    }
    world->PlayOneShot(GetTarget(), quiet ? 0.2f : std::min(1.0f, len * 2.0f), tendrilThrowSound);
    random = static_cast<float>(rng.Sample() + 0.5);
    if (rng.Sample() > 0.5)
        random = -random;
    isActive = true;
    ResetTime(std::clamp((quiet ? 4.0 : 1.0) * 2.5 / (static_cast<double>(len) * 8.0), 0.0, 1.0));
    return true;
}

void MovementTentacle::Catch(Vector2 at, Vector2 surfaceNormal, Physics::Body* body)
{
    target = at + surfaceNormal * 4.0f;
    normal = surfaceNormal;
    bodyTarget = body;
    if (body)
        target -= body->center->Position();
    mustPullBackOnContact = false;
    playSoundOnContact = true;
}

void MovementTentacle::AddForce(Vector2 f, bool quiet)
{
    if (quiet)
        f *= std::max(0.0f, 3.0f - point->Velocity().Length());
    point->SetForce(point->Force() + f);
}

float MovementTentacle::GetGrabFactor(Vector2 dir) const
{
    if (!isActive)
        return -std::numeric_limits<float>::infinity();
    if (isPullingBack)
        return 0;
    const MonsterNode* owner = Parent();
    return Vector2::Dot(dir, GetTarget() - (owner ? owner->Position() : point->Position()));
}

void MovementTentacle::UngrabWithUserData(const Engine::GameObject* o)
{
    if (bodyTarget && bodyTarget->userData == o)
        PullBack(false);
}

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
    const float maxLen = (along < 0 ? rearMaxLength : maxLength) * maxLengthMultiplier;
    const MonsterClassSkills::SkillProfile* profile = creature ? creature->ClassSkills().CurrentSkillProfile() : nullptr;
    const bool free = !profile || !bodyTarget || !profile->IsBodyManipulatedBySkill(*bodyTarget);

    bool release = false;
    if (isChamberGrab) {
        release = Inside(world->ChamberBounds(), tip);
    } else if (dist > 0 && !isPullingBack) {
        const CollisionMask sight = owner->invSubmergedMask & CollisionMask::LEVEL_SOLID;
        if (world->PhysicsWorld().RaycastHits(Engine::Segment(ownerPosition, tip), sight) || !free)
            release = true;
        else if (bodyTarget && (!bodyTarget->IsActive() || (creature && creature->IsHeld(bodyTarget->userData))))
            release = true;
    }
    const float speed = owner->center->Velocity().Length();
    if (dist > maxLen || owner->IsMorphingInWater() ||
        (speed > 2 && Vector2::Dot(owner->wannaGoForce, wannaGo) < -0.5f * speed))
        release = true;
    if (release)
        PullBack(false);

    isFat = false;
    if (isPullingBack)
        UpdateRope(*owner, dist, d);

    const double now = world->Clock().Time();
    if (now >= shootEndTime) {
        if (isPullingBack) {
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

    if (isGrabbed && canMove && dist > 0 && forceMultiplier > 0 && !isPullingBack && !mustPullBackOnContact &&
        (!owner->isPropelled || along > 0)) {
        Vector2 f = d * 0.1f;
        if (f.Length() > 1)
            f = VorluneVector2Extensions::SafeNormalize(f);
        if (!bodyTarget || !bodyTarget->IsDynamic()) {
            AddForce(f * forceMultiplier * 0.07f, quiet);
        } else if (free) {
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
    if (!world->IsInsideForegroundCollision(ownerPosition) && !(creature && creature->invisibility->current > 0.7f))
        world->BurstBlood(ownerPosition, 2, 1.2f, Framework::Color(255, 255, 255, 255));
    const Vector2 at = tip - d * 0.1f;
    Sounds::IAISoundPropagation* ai = world->AISound();
    if (quiet || !ai) {
        world->PlayOneShot(at, quiet ? 0.2f : std::max(0.2f, std::min(1.0f, 2.0f * dist / maxLength)), tendrilGrabSound);
        return;
    }
    ai->PlayOneShot(at, {}, std::max(0.2f, std::min(1.0f, 2.0f * dist / maxLength)), 0.07f, tendrilGrabSound,
                    Sounds::AISoundType::ENVIRONMENT, false, nullptr);
}

void MovementTentacle::UpdateRope(MonsterNode& owner, float dist, Vector2 d)
{
    const double now = world->Clock().Time();
    const Vector2 ownerPosition = owner.Position();
    const Vector2 ownerVelocity = owner.center->Velocity();
    const float k = 1.0f - GetPullbackLerp(now);
    const float h = k * dist / 25.0f;
    const auto t0 = static_cast<float>(owner.animationOffset * 0.001);
    const int count = std::clamp(Framework::CheckedRoundHalfEven<int>(k * 24.0).value_or(0), 0, maxPointIndex);
    const float l = static_cast<float>(count) / 25.0f;
    const Vector2 n = VorluneVector2Extensions::SafeNormalize(d);
    const double phase = t0 + now * (10.4 - 3.1 * t0 + (1.0 - l) * 10.0);
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    // Each link, from the point before as it was at the start of the step, is worked out for
    // all points first: the square roots and divisions overlap instead of waiting between casts.
    constexpr int padded = (maxPointIndex + 1 + 3) / 4 * 4;
    alignas(16) std::array<float, padded> sx, sy, lengths;
    std::array<float, maxPointIndex + 1> waves;
    // Only the points in use, rounded up to whole vectors; the few past the last are zero.
    const int used = (count + 1 + 3) / 4 * 4;
    for (int i = 0; i <= count; ++i) {
        const auto at = static_cast<size_t>(i);
        const Vector2 s = positions[at] - (i == 0 ? ownerPosition : positions[at - 1]);
        sx[at] = s.X;
        sy[at] = s.Y;
        lengths[at] = s.X * s.X + s.Y * s.Y;
    }
    for (auto at = static_cast<size_t>(count + 1); at < static_cast<size_t>(used); ++at)
        sx[at] = sy[at] = lengths[at] = 0.0f;
    SquareRoots(lengths.data(), used);
    UnitLinks(sx.data(), sy.data(), lengths.data(), used);
    for (int i = 0; i <= count; ++i)
        waves[static_cast<size_t>(i)] = Engine::EngineMath::QuickSin(ropeWave[static_cast<size_t>(i)] + phase);
    // Each point moves on its own (its link was worked out above), so all of them move first and
    // the casts of the even ones follow in the same order.
    const auto move = [&](size_t at) {
        oldPositions[at] = positions[at];
        const float L = lengths[at];
        const Vector2 u(sx[at], sy[at]);
        if (L > h) {
            const Vector2 c = u * (L - h);
            velocities[at] -= c * 0.1f;
            positions[at] -= c;
        }
        const float wave = waves[at];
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
        const __m128 negateX = _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f);
        const auto pairOf = [](const float* v) {
            const __m128 two = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(v));
            return _mm_unpacklo_ps(two, two);
        };
        for (; at + 1 <= static_cast<size_t>(count); at += 2) {
            float* p = &positions[at].X;
            float* v = &velocities[at].X;
            __m128 P = _mm_loadu_ps(p), V = _mm_loadu_ps(v);
            _mm_storeu_ps(&oldPositions[at].X, P);
            const __m128 L = pairOf(&lengths[at]);
            const __m128 U = _mm_unpacklo_ps(_mm_loadl_pi(zero, reinterpret_cast<const __m64*>(&sx[at])),
                                             _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(&sy[at])));
            const __m128 C = _mm_and_ps(_mm_cmpgt_ps(L, vh), _mm_mul_ps(U, _mm_sub_ps(L, vh)));
            V = _mm_sub_ps(V, _mm_mul_ps(C, tenth));
            P = _mm_sub_ps(P, C);
            const __m128 M = _mm_mul_ps(U, vn);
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
    for (; at <= static_cast<size_t>(count); ++at)
        move(at);
    for (size_t i = 0; i <= static_cast<size_t>(count); i += 2) {
        const float L = lengths[i];
        if (L > 0 && L < 6 * h) {
            Physics::RaycastResult hit;
            if (physics.Raycast(Engine::Segment(oldPositions[i], positions[i]), MonsterNode::collisionMask, hit)) {
                positions[i] = hit.point + hit.normal;
                velocities[i] -= hit.normal * Vector2::Dot(velocities[i], hit.normal);
            }
        }
    }
    // The rope came home early.
    if ((ownerPosition - positions[maxPointIndex]).Length() * 1.2f < dist)
        SetTimeToPullBack();
}

void MovementTentacle::UpdateWorm(Vector2 position)
{
    const double t = world->Clock().Time();
    constexpr double twoPi = 2.0 * std::numbers::pi;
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

namespace {

// Point i's place along the rope, i / 24, and how far toward the anchor it flies, 0.99 of that
// plus 0.01: worked out once.
constexpr std::array<float, MovementTentacle::maxPointIndex + 1> alongRope = [] {
    std::array<float, MovementTentacle::maxPointIndex + 1> g{};
    for (int i = 0; i <= MovementTentacle::maxPointIndex; ++i)
        g[static_cast<size_t>(i)] = static_cast<float>(i) / MovementTentacle::maxPointIndex;
    return g;
}();
constexpr std::array<float, MovementTentacle::maxPointIndex + 1> reach = [] {
    std::array<float, MovementTentacle::maxPointIndex + 1> r{};
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = 0.99f * alongRope[i] + 0.01f;
    return r;
}();

// How much thinner segment i is than the first: (i / 24) x 0.5, for every slot of the frames.
constexpr std::array<float, TentacleFrames::slots> taper = [] {
    std::array<float, TentacleFrames::slots> t{};
    for (int i = 0; i < TentacleFrames::slots; ++i)
        t[static_cast<size_t>(i)] = static_cast<float>(i) / MovementTentacle::maxPointIndex * 0.5f;
    return t;
}();

float Taper(int index)
{
    if (index >= 0 && index < TentacleFrames::slots)
        return taper[static_cast<size_t>(index)];
    return static_cast<float>(index) / MovementTentacle::maxPointIndex * 0.5f;
}

// The rope's points as four-wide columns: the turns, the places along it and the reaches, with
// the padding past point 24 repeating nothing that is drawn.
constexpr int ropeColumns = (MovementTentacle::maxPointIndex + 1 + 3) / 4 * 4;
template <typename F>
constexpr std::array<float, ropeColumns> RopeColumn(F f)
{
    std::array<float, ropeColumns> c{};
    for (int i = 0; i <= MovementTentacle::maxPointIndex; ++i)
        c[static_cast<size_t>(i)] = f(static_cast<size_t>(i));
    return c;
}
alignas(16) const std::array<float, ropeColumns> angleX = RopeColumn([](size_t i) { return MovementTentacle::angles[i].X; });
alignas(16) const std::array<float, ropeColumns> angleY = RopeColumn([](size_t i) { return MovementTentacle::angles[i].Y; });
alignas(16) constexpr std::array<float, ropeColumns> alongColumn = RopeColumn([](size_t i) { return alongRope[i]; });
alignas(16) constexpr std::array<float, ropeColumns> reachColumn = RopeColumn([](size_t i) { return reach[i]; });

// Queues the segments of one drawn tentacle straight into their frames' sheets: each is the
// frame turned along the segment, its pivot at the start, as long as the segment and as thick
// as the frame times the taper. The points are gathered first and the segments worked out in
// passes of four without calls between them; the corners are computed operation for operation
// as the sprite batch turns a quad about its pivot, only four segments at a time.
class TentacleStrip {
public:
    static constexpr int maxPoints = MovementTentacle::maxPointIndex + 2;
    // Whole groups of four segments, so the passes run over full vectors.
    static constexpr int paddedSegments = (maxPoints - 1 + 3) / 4 * 4;

    TentacleStrip(const TentacleFrames& look, bool isFat, Framework::Color colour)
        : look(look), fat(isFat ? 1.2f : 1.0f), colour(colour)
    {
    }

    void Add(Framework::Vector2 p)
    {
        Set(count, p);
        ++count;
    }
    // Point i, for loops that fill the points and then give their count.
    void Set(int i, Framework::Vector2 p)
    {
        xs[static_cast<size_t>(i)] = p.X;
        ys[static_cast<size_t>(i)] = p.Y;
    }
    void SetCount(int points) { count = points; }
    float* Xs() { return xs.data(); }
    float* Ys() { return ys.data(); }

    // Segment k runs from point k to point k + 1 and is drawn as segment firstIndex + k.
    void Draw(int firstIndex)
    {
        const int segments = count - 1;
        if (segments <= 0)
            return;
        // Past the last point the padding repeats it: zero-length segments, never drawn.
        for (int k = count; k < paddedSegments + 1; ++k) {
            xs[static_cast<size_t>(k)] = xs[static_cast<size_t>(count - 1)];
            ys[static_cast<size_t>(k)] = ys[static_cast<size_t>(count - 1)];
        }
#if defined(__SSE2__)
        if (look.sheet != nullptr && firstIndex >= 0 && firstIndex + paddedSegments <= TentacleFrames::slots) {
            DrawOnOneSheet(firstIndex, segments);
            return;
        }
#endif
        DrawEach(firstIndex, segments);
    }

private:
#if defined(__SSE2__)
    static_assert(sizeof(Graphics::FastSpriteBatch::Vertex) == 24 &&
                      offsetof(Graphics::FastSpriteBatch::Vertex, Color) == 12 &&
                      offsetof(Graphics::FastSpriteBatch::Vertex, TextureCoordinate) == 16,
                  "the quads are written as x, y, z, colour, u, v");
    void DrawOnOneSheet(int firstIndex, int segments)
    {
        const int n = (segments + 3) / 4 * 4;
        // Corner j of segment k as the pair (x, y) at corners[j][2k].
        alignas(16) float corners[4][2 * paddedSegments];
        unsigned drawn = 0;
        const __m128 zero = _mm_setzero_ps(), fatter = _mm_set1_ps(fat);
        for (int k = 0; k < n; k += 4) {
            const auto at = static_cast<size_t>(k), i = static_cast<size_t>(firstIndex + k);
            const __m128 fx = _mm_loadu_ps(&xs[at]), fy = _mm_loadu_ps(&ys[at]);
            const __m128 dx = _mm_sub_ps(_mm_loadu_ps(&xs[at + 1]), fx), dy = _mm_sub_ps(_mm_loadu_ps(&ys[at + 1]), fy);
            const __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
            drawn |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpneq_ps(len, zero))) << k;
            // The directions of zero-length segments come out as not-a-number and are not used.
            const __m128 c = _mm_div_ps(dx, len), sn = _mm_div_ps(dy, len);
            const __m128 thickness = _mm_mul_ps(_mm_loadu_ps(&look.height[i]), _mm_sub_ps(fatter, _mm_loadu_ps(&taper[i])));
            const __m128 left = _mm_mul_ps(_mm_loadu_ps(&look.left[i]), len);
            const __m128 right = _mm_mul_ps(_mm_loadu_ps(&look.right[i]), len);
            const __m128 top = _mm_mul_ps(_mm_loadu_ps(&look.top[i]), thickness);
            const __m128 bottom = _mm_mul_ps(_mm_loadu_ps(&look.bottom[i]), thickness);
            const auto turn = [&](__m128 lx, __m128 ly, float* xy) {
                const __m128 x = _mm_add_ps(fx, _mm_sub_ps(_mm_mul_ps(lx, c), _mm_mul_ps(ly, sn)));
                const __m128 y = _mm_add_ps(fy, _mm_add_ps(_mm_mul_ps(lx, sn), _mm_mul_ps(ly, c)));
                _mm_store_ps(xy, _mm_unpacklo_ps(x, y));
                _mm_store_ps(xy + 4, _mm_unpackhi_ps(x, y));
            };
            turn(left, top, &corners[0][2 * at]);
            turn(right, top, &corners[1][2 * at]);
            turn(right, bottom, &corners[2][2 * at]);
            turn(left, bottom, &corners[3][2 * at]);
        }
        drawn &= (1u << segments) - 1;
        int left = std::popcount(drawn);
        Graphics::FastSpriteBatch::SpriteSheet& sheet = *look.sheet;
        int k = 0;
        while (left > 0) {
            int granted;
            float z;
            Graphics::FastSpriteBatch::Vertex* q = sheet.ReserveQuads(left, granted, z);
            left -= granted;
            // Each vertex is x, y, z, colour, u, v: two of them make three vectors.
            const __m128 zc = _mm_castsi128_ps(_mm_set_epi32(static_cast<int>(std::bit_cast<uint32_t>(colour)),
                                                             static_cast<int>(std::bit_cast<uint32_t>(z)),
                                                             static_cast<int>(std::bit_cast<uint32_t>(colour)),
                                                             static_cast<int>(std::bit_cast<uint32_t>(z))));
            for (; granted > 0; ++k) {
                if ((drawn >> k & 1u) == 0)
                    continue;
                const auto at = static_cast<size_t>(2 * k);
                const __m128 uv = _mm_load_ps(look.uv[static_cast<size_t>(firstIndex + k)].data()); // uL, vT, uR, vB
                const auto pair = [&](int corner) { return reinterpret_cast<const __m64*>(&corners[corner][at]); };
                auto* out = reinterpret_cast<float*>(q);
                _mm_storeu_ps(out, _mm_loadl_pi(zc, pair(0)));                          // x0 y0 z c
                _mm_storeu_ps(out + 4, _mm_loadh_pi(uv, pair(1)));                      // uL vT x1 y1
                _mm_storeu_ps(out + 8, _mm_shuffle_ps(zc, uv, _MM_SHUFFLE(1, 2, 1, 0))); // z c uR vT
                _mm_storeu_ps(out + 12, _mm_loadl_pi(zc, pair(2)));                     // x2 y2 z c
                _mm_storeu_ps(out + 16, _mm_loadh_pi(_mm_movehl_ps(uv, uv), pair(3)));   // uR vB x3 y3
                _mm_storeu_ps(out + 20, _mm_shuffle_ps(zc, uv, _MM_SHUFFLE(3, 0, 1, 0))); // z c uL vB
                q += 4;
                --granted;
            }
        }
    }
#endif

    // Frame by frame, for frames that are missing, empty or spread over several sheets.
    void DrawEach(int firstIndex, int segments)
    {
        const int n = (segments + 3) / 4 * 4;
        alignas(16) std::array<float, paddedSegments> dx, dy, len{}; // zeroed: the optimiser cannot tell n > 0
        for (int k = 0; k < n; ++k) {
            const auto at = static_cast<size_t>(k);
            dx[at] = xs[at + 1] - xs[at];
            dy[at] = ys[at + 1] - ys[at];
            len[at] = dx[at] * dx[at] + dy[at] * dy[at];
        }
        SquareRoots(len.data(), n);
        for (int k = 0; k < n; ++k) {
            const auto at = static_cast<size_t>(k);
            dx[at] /= len[at];
            dy[at] /= len[at];
        }
        for (int k = 0; k < segments; ++k) {
            const auto at = static_cast<size_t>(k);
            const int index = firstIndex + k;
            if (len[at] != 0)
                Put(Frame(index), Framework::Vector2(xs[at], ys[at]), Framework::Vector2(dx[at], dy[at]), len[at], index);
        }
    }

    void Put(const Graphics::Sprite& frame, Framework::Vector2 from, Framework::Vector2 dir, float len, int index)
    {
        using Framework::Vector2;
        const float thickness = frame.Height() * (fat - Taper(index));
        Graphics::FastSpriteBatch::SpriteSheet* sheet = frame.spriteSheet;
        if (sheet == nullptr) {
            frame.DrawRotated(from, dir, colour, Vector2(len, thickness)); // raises the missing sheet
            return;
        }
        const Vector2 pivot = frame.pivot;
        const float left = -pivot.X * len, right = (1.0f - pivot.X) * len;
        const float top = -pivot.Y * thickness, bottom = (1.0f - pivot.Y) * thickness;
        const float c = dir.X, n = dir.Y;
        const auto turn = [&](float lx, float ly) { return Vector2(from.X + (lx * c - ly * n), from.Y + (lx * n + ly * c)); };
        const Engine::FloatRect& r = frame.floatRect;
        const float uL = r.position.X * sheet->TexelWidth(), vT = r.position.Y * sheet->TexelHeight();
        sheet->DrawQuad(turn(left, top), turn(right, top), turn(right, bottom), turn(left, bottom), uL, vT,
                        r.size.X * sheet->TexelWidth() + uL, r.size.Y * sheet->TexelHeight() + vT, colour);
    }

    // The last large frame for the first three segments, then the ordinary frames in turn.
    const Graphics::Sprite& Frame(int index) const
    {
        if (index < 3)
            return (*look.large)[look.large->Count() - 1]; // an empty collection raises
        return (*look.small)[index];
    }

    const TentacleFrames& look;
    float fat;
    Framework::Color colour;
    std::array<float, paddedSegments + 1> xs, ys;
    int count = 0;
};

} // namespace

void TentacleFrames::Use(const Graphics::SpriteCollection& largeFrames, const Graphics::SpriteCollection& smallFrames)
{
    if (large == &largeFrames && small == &smallFrames)
        return;
    large = &largeFrames;
    small = &smallFrames;
    sheet = nullptr;
    if (largeFrames.Count() == 0 || smallFrames.Count() == 0)
        return;
    Graphics::FastSpriteBatch::SpriteSheet* common = largeFrames[largeFrames.Count() - 1].spriteSheet;
    for (int i = 0; i < slots; ++i) {
        const Graphics::Sprite& frame = i < 3 ? largeFrames[largeFrames.Count() - 1] : smallFrames[i];
        if (frame.spriteSheet == nullptr || frame.spriteSheet != common)
            return;
        const auto at = static_cast<size_t>(i);
        height[at] = frame.Height();
        left[at] = -frame.pivot.X;
        right[at] = 1.0f - frame.pivot.X;
        top[at] = -frame.pivot.Y;
        bottom[at] = 1.0f - frame.pivot.Y;
        const Engine::FloatRect& r = frame.floatRect;
        const float uL = r.position.X * common->TexelWidth(), vT = r.position.Y * common->TexelHeight();
        uv[at] = {uL, vT, r.size.X * common->TexelWidth() + uL, r.size.Y * common->TexelHeight() + vT};
    }
    sheet = common;
}

void MovementTentacle::DrawTentaclePart(const CreatureBatches&, Vector2 from, Vector2 to, int index, Framework::Color colour)
{
    TentacleFrames frames;
    frames.Use(*tentacleLargeSprite, *tentacleSprites);
    TentacleStrip strip(frames, isFat, colour);
    strip.Add(from);
    strip.Add(to);
    strip.Draw(index);
}

void MovementTentacle::Draw(const CreatureBatches& batches, Framework::Color colour)
{
    if (!isActive)
        return;
    TentacleFrames frames;
    Draw(batches, colour, frames);
}

void MovementTentacle::Draw(const CreatureBatches& batches, Framework::Color colour, TentacleFrames& frames)
{
    if (!isActive)
        return;
    frames.Use(*tentacleLargeSprite, *tentacleSprites);
    const float lerp = batches.lerp;
    const double time = batches.time;
    const Vector2 start = point->Interpolate(lerp);
    auto d = static_cast<float>((time - shootTime) / (shootEndTime - shootTime));
    if (isPullingBack)
        d = 1 - d;
    const float dc = std::clamp(d, 0.0f, 1.0f);
    const Framework::Color tint(static_cast<int>(static_cast<float>(colour.R) * randomColor),
                                static_cast<int>(static_cast<float>(colour.G) * randomColor),
                                static_cast<int>(static_cast<float>(colour.B) * randomColor), static_cast<int>(colour.A));
    TentacleStrip strip(frames, isFat, tint);
    strip.Add(start);
    if (isPullingBack) {
        const int g = std::clamp(Framework::CheckedRoundHalfEven<int>((1.0f - GetPullbackLerp(time)) * 24.0).value_or(0), 0,
                                 maxPointIndex);
        for (int i = 0; i <= g; ++i) {
            const auto at = static_cast<size_t>(i);
            strip.Add(oldPositions[at] + (positions[at] - oldPositions[at]) * lerp);
        }
        strip.Draw(0);
        return;
    }
    const Vector2 anchor = GetTarget(lerp) - normal * 4.0f;
    if (mustPullBackOnContact)
        d = std::min(d, 1.0f);
#if defined(__SSE__)
    // Four points at a time, each operation as the scalar form below does it.
    {
        float* xs = strip.Xs() + 1;
        float* ys = strip.Ys() + 1;
        const __m128 vdc = _mm_set1_ps(dc), vrandom = _mm_set1_ps(random), sixteen = _mm_set1_ps(16.0f);
        const __m128 nx = _mm_set1_ps(normal.X), ny = _mm_set1_ps(normal.Y), flatten = _mm_set1_ps(0.7f);
        const __m128 vd = _mm_set1_ps(d), one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
        const __m128 sx = _mm_set1_ps(start.X), sy = _mm_set1_ps(start.Y);
        const __m128 ax = _mm_set1_ps(anchor.X), ay = _mm_set1_ps(anchor.Y);
        for (size_t i = 0; i < static_cast<size_t>(ropeColumns); i += 4) {
            const __m128 spread = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_load_ps(&alongColumn[i]), vdc), vrandom), sixteen);
            const __m128 ox = _mm_mul_ps(_mm_load_ps(&angleX[i]), spread), oy = _mm_mul_ps(_mm_load_ps(&angleY[i]), spread);
            const __m128 k = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(nx, ox), _mm_mul_ps(ny, oy)), flatten);
            const __m128 o2x = _mm_sub_ps(ox, _mm_mul_ps(nx, k)), o2y = _mm_sub_ps(oy, _mm_mul_ps(ny, k));
            // std::clamp(v, 0, 1), not-a-number and negative zero included.
            const __m128 t = _mm_max_ps(zero, _mm_min_ps(one, _mm_mul_ps(_mm_load_ps(&reachColumn[i]), vd)));
            const __m128 rest = _mm_sub_ps(one, t);
            _mm_storeu_ps(xs + i, _mm_add_ps(_mm_mul_ps(sx, rest), _mm_mul_ps(_mm_add_ps(ax, o2x), t)));
            _mm_storeu_ps(ys + i, _mm_add_ps(_mm_mul_ps(sy, rest), _mm_mul_ps(_mm_add_ps(ay, o2y), t)));
        }
    }
#else
    for (int i = 0; i <= maxPointIndex; ++i) {
        const float g = alongRope[static_cast<size_t>(i)];
        const Vector2 o = angles[static_cast<size_t>(i)] * (g * dc * random * 16.0f);
        const Vector2 o2 = o - normal * (Vector2::Dot(normal, o) * 0.7f);
        const float t = std::clamp(reach[static_cast<size_t>(i)] * d, 0.0f, 1.0f);
        strip.Set(i + 1, start * (1 - t) + (anchor + o2) * t);
    }
#endif
    strip.SetCount(maxPointIndex + 2);
    strip.Draw(0);
}

void MovementTentacle::DrawWorm(const CreatureBatches& batches, Framework::Color colour, float amount)
{
    const float lerp = batches.lerp;
    const int v = std::clamp(Framework::CheckedRoundHalfEven<int>(std::min(1.0f, amount) * maxWormPointIndex).value_or(0), 0,
                             maxWormPointIndex);
    if (v < 1)
        return;
    TentacleFrames frames;
    frames.Use(*tentacleLargeSprite, *tentacleSprites);
    TentacleStrip strip(frames, isFat, colour);
    for (int i = 0; i <= v; ++i) {
        const auto at = static_cast<size_t>(i);
        strip.Add(oldPositions[at] + (positions[at] - oldPositions[at]) * lerp);
    }
    strip.Draw(1);
}

void MovementTentacle::OnChamberActivate()
{
    const Engine::AABB bounds = world->ChamberBounds();
    const Vector2 tip = GetTarget();
    const bool inside = tip.X >= bounds.minX && tip.X <= bounds.maxX && tip.Y >= bounds.minY && tip.Y <= bounds.maxY;
    if (isChamberGrab || isPullingBack || !inside)
        Reset();
}

Framework::Vector2 MovementTentacle::GetTarget() const
{
    return bodyTarget ? bodyTarget->center->Position() + target : target;
}

Framework::Vector2 MovementTentacle::GetTarget(float lerp) const
{
    return bodyTarget ? bodyTarget->center->Interpolate(lerp) + target : target;
}

} // namespace Zividuz::Gameplay::Objects
