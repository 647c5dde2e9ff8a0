/*
 * Runs a water volume and the row of wave heights along its top. Splash changes the heights at
 * once or stores the splash: one made inside the collision pass waits for ApplyAfterPass, one held
 * back waits for ReplayHeldChange. Each path ends in ApplySplash, which finds the heights to
 * change from the box's left edge. UpdateWaves advances the surface by one step, with
 * waveVelocities carrying the motion from step to step.
 */
#include "physics/bodies/WaterBody.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "NumericCast.h"
#include "engine/math/EngineMath.h"
#include "physics/AABBUtils.h"
#include "physics/IPhysicsDebugDraw.h"
#include "physics/PhysicsError.h"
#include "physics/PhysicsSystem.h"

namespace Zividuz::Physics::Bodies {

namespace {
std::size_t SurfacePoints(float width)
{
    const float n = width * 0.25f;
    if (std::isnan(n) || n < 0.0f)
        return 0; // a water body without a width has no surface
    // A width of 2048 gives 512 points and is still accepted; a rounding that yields no value
    // counts as too many.
    const std::optional<std::int32_t> rounded = Framework::CheckedRoundHalfEven<std::int32_t>(n);
    if (!rounded || *rounded > WaterBody::maxPoints)
        throw PhysicsError("Water can't have more than " + std::to_string(WaterBody::maxPoints) +
                           " surface points - please resize it.");
    return static_cast<std::size_t>(*rounded);
}
} // namespace

WaterBody::WaterBody(PhysicsSystem* system, PhysicalPoint* point, float width, float height)
    : Body(system, point, BodyType::WATER_BODY_A), width(width), height(height)
{
    UpdateDimensions();
    const std::size_t n = SurfacePoints(width);
    oldWavePoints.assign(n, 0.0f);
    wavePoints.assign(n, 0.0f);
    waveVelocities.assign(n, 0.0f);
    pendingSplashes.reserve(16);
    heldSplashes.reserve(16);
}

WaterBody::~WaterBody() { LeaveWorld(); }

void WaterBody::SetWidth(float value)
{
    // The wave arrays keep the size they got in the constructor.
    width = value;
    UpdateDimensions();
}

void WaterBody::SetHeight(float value)
{
    height = value;
    UpdateDimensions();
}

void WaterBody::UpdateDimensions()
{
    halfWidth = width / 2.0f;
    halfHeight = height / 2.0f;
}

void WaterBody::AddForce(Vector2 f)
{
    Guard();
    center->AddForce(f);
}

void WaterBody::Reset()
{
    if (HeldBackEvenIfHandedOver(HeldChange::KindChange0))
        return;
    center->_force = Vector2();
    center->_velocity = Vector2();
}

void WaterBody::ReplayHeldChange(HeldChange change, Vector2 value, bool flag)
{
    if (change == HeldChange::KindChange0) {
        Reset();
    } else if (change == HeldChange::KindChange1) {
        // Held splashes replay one per held change, in the order they were made.
        if (heldSplashReplayed < heldSplashes.size()) {
            const PendingSplash& s = heldSplashes[heldSplashReplayed++];
            ApplySplash(s.position, s.splash, s.radius);
        }
        // The list is emptied only after its last entry, since the cursor counts from its start:
        // with two held splashes the first call leaves the cursor at 1 and the second clears both.
        if (heldSplashReplayed == heldSplashes.size()) {
            heldSplashes.clear();
            heldSplashReplayed = 0;
        }
    } else {
        Body::ReplayHeldChange(change, value, flag);
    }
}

void WaterBody::Prepare()
{
    _fluidSubmergence.Clear();
    center->Prepare();
}

void WaterBody::ComputeAABB() { AABBUtils::Update(aabb, *center, width, height); }

void WaterBody::ThreadUpdateAABB() { AABBUtils::ThreadUpdate(aabb, *center, width, height); }

bool WaterBody::ContainsPoint(Vector2 point)
{
    return point.X >= aabb.minX && point.X <= aabb.maxX && point.Y >= aabb.minY && point.Y <= aabb.maxY;
}

bool WaterBody::Raycast(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                        Vector2& normal)
{
    return DefaultRaycastBox(*center, halfWidth, halfHeight, ray, rayNormal, mode, point, normal);
}

bool WaterBody::RaycastBox(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                           Vector2& normal)
{
    return DefaultRaycastBox(*center, halfWidth, halfHeight, ray, rayNormal, mode, point, normal);
}

void WaterBody::DrawDebug(float updateLerp, IPhysicsDebugDraw& batch)
{
    const Vector2 c = center->Interpolate(updateLerp);
    batch.PutRect(c.X - halfWidth, c.Y - halfHeight, width, height, Framework::Color(0, 255, 255));
}

void WaterBody::ClearWaves()
{
    std::fill(oldWavePoints.begin(), oldWavePoints.end(), 0.0f);
    std::fill(wavePoints.begin(), wavePoints.end(), 0.0f);
    std::fill(waveVelocities.begin(), waveVelocities.end(), 0.0f);
}

void WaterBody::UpdateWaves()
{
    const std::size_t n = wavePoints.size();
    // The size is unsigned, so n - 1 would wrap round on an empty surface.
    if (n == 0)
        return;
    std::vector<float>& w = wavePoints;
    std::vector<float>& v = waveVelocities;
    std::vector<float>& o = oldWavePoints;
    // Both ends are pinned at zero; the loops below leave them out, so each inner point has two
    // neighbours.
    v[0] = 0.0f;
    v[n - 1] = 0.0f;
    w[0] = 0.0f;
    w[n - 1] = 0.0f;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // Heights stay unchanged in this loop, so each point sees its neighbours as they were
        // before the step; the left neighbour's velocity is already the new one.
        o[i] = w[i];
        const float slope = w[i + 1] - w[i - 1];
        // 1 on a flat surface, smaller where it is steep.
        const float f = 500.0f / (slope * slope + 500.0f);
        // The bend at the point drives it: heights 0, 4, 0 at speed 0.25 add -2 to the velocity.
        v[i] += f * waveSpeed * (w[i - 1] + w[i + 1] - 2.0f * w[i]);
        // A steep place is drawn towards its neighbours' mean velocity: a slope of 10 gives f =
        // 0.83, so it goes about 17 percent of the way.
        v[i] += ((v[i - 1] + v[i + 1]) / 2.0f - v[i]) * (1.0f - f);
        v[i] *= f * waveDissipation;
    }
    float sum = 0.0f;
    for (std::size_t i = 1; i + 1 < n; ++i)
        sum += w[i];
    // Divided by all points, inner and pinned alike.
    const float mean = sum / float(n);
    // Taking off the mean draws the level back towards zero: inner heights 1, 2, 3 with n = 5 have
    // mean 1.2, so with no velocity their sum falls from 6 to 2.4.
    for (std::size_t i = 1; i + 1 < n; ++i)
        w[i] += v[i] - mean;
}

void WaterBody::Splash(Vector2 position, float splash, float radius)
{
    if (PhysicsSystem::IsInsideCollisionPass() && parentSystem) {
        // One request covers the whole batch; ApplyAfterPass empties the list, so the next splash
        // after it asks again.
        if (pendingSplashes.empty())
            parentSystem->RequestAfterPass(*this);
        pendingSplashes.push_back({position, splash, radius});
        return;
    }
    // From the main thread while the pass may move this body's box: wait with the other changes.
    if (center->_isInThread && HeldBackEvenIfHandedOver(HeldChange::KindChange1)) {
        // One entry goes with each held change, as the replay takes one per call.
        heldSplashes.push_back({position, splash, radius});
        return;
    }
    ApplySplash(position, splash, radius);
}

void WaterBody::ApplyAfterPass()
{
    for (const PendingSplash& s : pendingSplashes)
        ApplySplash(s.position, s.splash, s.radius);
    pendingSplashes.clear();
}

void WaterBody::ApplySplash(Vector2 position, float splash, float radius)
{
    const auto c = Framework::CheckedRoundHalfEven<std::int32_t>((position.X - aabb.minX) * 0.25f);
    const auto e = Framework::CheckedRoundHalfEven<std::int32_t>(radius * 0.25f);
    if (!c || !e)
        return;
    // 64 bits keep 2 * inner and the differences below from overflowing.
    const std::int64_t n = static_cast<std::int64_t>(wavePoints.size());
    const std::int64_t centre = *c, inner = *e;
    // Only the indices that fall on the surface are visited.
    const std::int64_t from = std::max(-2 * inner, -centre);
    const std::int64_t to = std::min(2 * inner, n - 1 - centre);
    // With the box's left edge at 100, position.X 140 and radius 8, centre is 10 and inner 2:
    // heights 8 to 12 go down, while 6, 7, 13 and 14 go up. A splash too far outside gives an
    // empty range.
    for (std::int64_t i = from; i <= to; ++i) {
        float& h = wavePoints[static_cast<std::size_t>(centre + i)];
        h = std::clamp(h + (std::llabs(i) <= inner ? -splash : splash), -15.0f, 15.0f);
    }
}

Framework::Vector2 WaterBody::GetWave(Vector2 position) const
{
    // Without a system the time is 0 and the field stands still.
    const double t = parentSystem ? parentSystem->Time() : 0.0;
    const float x = Engine::EngineMath::QuickCos(double((position.X + position.Y) * 0.02f) + 2.0 * t) * 0.02f;
    const float y = Engine::EngineMath::QuickSin(double(position.X * 0.02f) + 2.0 * t) * 0.02f;
    return {x, y};
}

} // namespace Zividuz::Physics::Bodies
