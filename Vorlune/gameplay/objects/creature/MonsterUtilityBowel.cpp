/*
 * Lays, shortens and measures the rope's polyline, and starts the animations that drawing then
 * advances. Update takes points off the end where the target has turned back, lays new ones
 * towards it, cuts out a loop if asked, and last has UpdateLength sum the result into totalLength.
 * The open stretch from the last point to the target is not stored as a point, so its length is
 * added separately. Retract, TransformIntoVictim and ClearPoints share one sweep, retraction, and
 * set it back to 1.
 */
#include "gameplay/objects/creature/MonsterUtilityBowel.h"

#include "engine/math/EngineMath.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterUtilityBowelLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include <immintrin.h>

namespace Zividuz::Gameplay::Objects {

using namespace BowelLanes;

MonsterUtilityBowel::MonsterUtilityBowel(IMonsterWorld& game, Graphics::SpriteCollection& sprites)
    : bowelTexture(&sprites), game(&game)
{
    points.reserve(pointCapacity);
    // A rope of n points has n + 1 segments, counting those from the anchor and to the tip. The
    // capacity is no limit: points may outgrow it, and the further segments are then drawn without
    // a kept curve.
    curves.resize(pointCapacity + 1);
    hiddenWalk.lengths.resize(pointCapacity);
    hiddenWalk.points.resize(pointCapacity);
    retraction.emplace(game.Clock(), 1.0f, 1.0f);
    // The sweep falls from 1 to 0, so AnimationProgress rises from 0 to 1.
    retraction->target = 0.0f;
}

Framework::Vector2 MonsterUtilityBowel::FollowPoint() const
{
    if (animation != Animation::RETRACTING || points.empty())
        return CurrentPoint();
    const int32_t count = static_cast<int32_t>(points.size());
    // Truncation picks the point: with 10 points, 0.55 gives index 5. A full sweep of 1 gives 10,
    // one past the end, hence the cap below.
    const int32_t index = static_cast<int32_t>(static_cast<float>(count) * retraction->current);
    return points[static_cast<size_t>(std::min(count - 1, index))];
}

namespace {

// FirstCrossing's test eight segments at a time, from segment i while segment i + 7 is at most
// `last`: returns the first segment of the first eight that may hold a crossing, or of the fewer
// than eight left. The lanes take x and y in the order 0, 1, 4, 5, 2, 3, 6, 7, the same for all.
[[gnu::target("avx2")]] int32_t SkipMissedSegmentsAvx2(const float* xy, int32_t i, int32_t last, Framework::Vector2 u,
                                                      Framework::Vector2 openStart, Framework::Vector2 d2)
{
    const __m256 uX = _mm256_set1_ps(u.X), uY = _mm256_set1_ps(u.Y);
    const __m256 oX = _mm256_set1_ps(openStart.X), oY = _mm256_set1_ps(openStart.Y);
    const __m256 d2X = _mm256_set1_ps(d2.X), d2Y = _mm256_set1_ps(d2.Y);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 epsilon = _mm256_set1_ps(Engine::EngineMath::safeEpsilon);
    const __m256 hundredth = _mm256_set1_ps(-0.01f);
    for (; i + 7 <= last; i += 8) {
        const float* at = xy + 2 * i;
        const __m256 atLow = _mm256_loadu_ps(at), atHigh = _mm256_loadu_ps(at + 8);
        // Two floats back is the point before, so i must be at least 1.
        const __m256 beforeLow = _mm256_loadu_ps(at - 2), beforeHigh = _mm256_loadu_ps(at + 6);
        const __m256 atX = _mm256_shuffle_ps(atLow, atHigh, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 atY = _mm256_shuffle_ps(atLow, atHigh, _MM_SHUFFLE(3, 1, 3, 1));
        const __m256 beforeX = _mm256_shuffle_ps(beforeLow, beforeHigh, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 beforeY = _mm256_shuffle_ps(beforeLow, beforeHigh, _MM_SHUFFLE(3, 1, 3, 1));
        const __m256 sX = _mm256_sub_ps(atX, uX), sY = _mm256_sub_ps(atY, uY);
        const __m256 d1X = _mm256_sub_ps(_mm256_add_ps(beforeX, uX), sX);
        const __m256 d1Y = _mm256_sub_ps(_mm256_add_ps(beforeY, uY), sY);
        const __m256 wX = _mm256_sub_ps(oX, sX), wY = _mm256_sub_ps(oY, sY);
        const __m256 den = _mm256_sub_ps(_mm256_mul_ps(d2X, d1Y), _mm256_mul_ps(d2Y, d1X));
        const __m256 flat = _mm256_cmp_ps(_mm256_and_ps(den, magnitude), epsilon, _CMP_LE_OQ);
        const __m256 t = _mm256_mul_ps(den, hundredth);
        const __m256 high0 = _mm256_sub_ps(den, t);
        const __m256 low = _mm256_min_ps(t, high0), high = _mm256_max_ps(t, high0);
        const __m256 beta = _mm256_sub_ps(_mm256_mul_ps(d1X, wY), _mm256_mul_ps(d1Y, wX));
        const __m256 alpha = _mm256_sub_ps(_mm256_mul_ps(d2X, wY), _mm256_mul_ps(d2Y, wX));
        // Ordered comparisons are false for a NaN, so its lane counts as not missed, just as the
        // scalar test reports a crossing for it.
        const __m256 missed = _mm256_or_ps(
            _mm256_or_ps(flat, _mm256_or_ps(_mm256_cmp_ps(beta, low, _CMP_LT_OQ), _mm256_cmp_ps(beta, high, _CMP_GT_OQ))),
            _mm256_or_ps(_mm256_cmp_ps(alpha, low, _CMP_LT_OQ), _mm256_cmp_ps(alpha, high, _CMP_GT_OQ)));
        // i stays at the block's start: the lanes are out of order here, so the caller's four-wide
        // loop finds the exact segment.
        if (_mm256_movemask_ps(missed) != 0xff)
            break;
    }
    return i;
}

} // namespace

// Needs a non-empty rope, since it takes the address of points[0]. Segment n - 1 is left out
// because it meets the open stretch at the rope's last point and would touch it there; with two
// points nothing is tested and the answer is -1.
int32_t MonsterUtilityBowel::FirstCrossing(Vector2 openStart, Vector2 openEnd, Vector2 u, int32_t n) const
{
    // The two-sided segment crossing test of the engine's geometry, segment i running from
    // points[i] - u to points[i - 1] + u, with every operation in its order so each answer
    // keeps its bits; the loop is cut at the crossing nearest the rope's start.
    const Vector2 d2 = openEnd - openStart;
    constexpr float eps = Engine::EngineMath::safeEpsilon;
    const auto crosses = [&](Vector2 at, Vector2 before) {
        const Vector2 s = at - u;
        const Vector2 d1 = (before + u) - s;
        const Vector2 w = openStart - s;
        const float den = d2.X * d1.Y - d2.Y * d1.X;
        // Nearly parallel or zero-length stretches have no single crossing point and count as
        // missed.
        if (std::fabs(den) <= eps)
            return false;
        // beta / den and alpha / den place the crossing along the open stretch and along the rope
        // segment, 0 to 1. The bounds are scaled by den instead of dividing, with a hundredth of
        // slack at each end: a den of 4 allows -0.04 to 4.04, a den of -4 allows -4.04 to 0.04
        // after the swap.
        const float t = den * -0.01f;
        float low = t, high = den - t;
        if (den < 0.0f)
            std::swap(low, high);
        const float beta = d1.X * w.Y - d1.Y * w.X;
        if (beta < low || beta > high)
            return false;
        const float alpha = d2.X * w.Y - d2.Y * w.X;
        return !(alpha < low || alpha > high);
    };
    const float* xy = &points[0].X;
    const Lanes uX = Splat(u.X), uY = Splat(u.Y);
    const Lanes oX = Splat(openStart.X), oY = Splat(openStart.Y);
    const Lanes d2X = Splat(d2.X), d2Y = Splat(d2.Y);
    const LaneMask magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    const Lanes epsilon = Splat(eps);
    const Lanes hundredth = Splat(-0.01f);
    int32_t i = 1;
    if (HasAvx2())
        i = SkipMissedSegmentsAvx2(xy, i, n - 2, u, openStart, d2);
    for (; i + 3 <= n - 2; i += 4) {
        const PointLanes at = FourPoints(xy + 2 * i), before = FourPoints(xy + 2 * i - 2);
        const Lanes sX = at.x - uX, sY = at.y - uY;
        const Lanes d1X = (before.x + uX) - sX, d1Y = (before.y + uY) - sY;
        const Lanes wX = oX - sX, wY = oY - sY;
        const Lanes den = d2X * d1Y - d2Y * d1X;
        const LaneMask flat = std::bit_cast<Lanes>(std::bit_cast<LaneMask>(den) & magnitude) <= epsilon;
        // t and den - t lie on either side of zero, t below when den is above: the swap for a
        // falling den is their order. (A NaN passes through both, as through the swap.)
        const Lanes t = den * hundredth;
        const Lanes high0 = den - t;
        const Lanes low = _mm_min_ps(t, high0);
        const Lanes high = _mm_max_ps(t, high0);
        const Lanes beta = d1X * wY - d1Y * wX;
        const Lanes alpha = d2X * wY - d2Y * wX;
        const LaneMask missed = flat | (beta < low) | (beta > high) | (alpha < low) | (alpha > high);
        if (_mm_movemask_ps(std::bit_cast<Lanes>(missed)) == 15)
            continue;
        // These lanes are in segment order, so the first one not missed is nearest the rope's
        // start.
        for (int32_t l = 0; l < 4; ++l)
            if (!missed[l])
                return i + l;
    }
    for (; i <= n - 2; ++i)
        if (crosses(points[static_cast<size_t>(i)], points[static_cast<size_t>(i - 1)]))
            return i;
    return -1;
}

void MonsterUtilityBowel::Update(Vector2 start, Vector2 target, bool removeLoops)
{
    // Rewind: v stays the removed segment's vector after the first removal, so a rope folded
    // back on itself unwinds too.
    Vector2 v = target - CurrentPoint();
    float best = std::numeric_limits<float>::infinity();
    for (;;) {
        const float d = v.LengthSquared();
        const Vector2 s = CurrentPoint() - PreviousPoint();
        // Stops once v points forward along the last segment, or is longer than the vector before
        // it. With the target 20 units behind the tip, one 32-unit segment goes, and then 1024 >
        // 400 ends the loop.
        if (d > best || Vector2::Dot(v, s) > 0.0f)
            break;
        best = d;
        // Without points both ends read as origin and s is zero, so the dot product cannot stop
        // the loop; this must come before pop_back.
        if (points.empty())
            break;
        points.pop_back();
        v = s;
    }

    v = target - CurrentPoint();
    // Each new point shortens the rest by segmentLength, which must be positive for the loop to
    // end. A target 70 units off with segments of 32 gets points at 32 and 64, leaving 6 open.
    for (float length = v.Length(); length > segmentLength; length = v.Length()) {
        points.push_back(CurrentPoint() + v * (segmentLength / length));
        v = target - CurrentPoint();
    }

    if (removeLoops && points.size() >= 2) {
        const Vector2 u = Engine::VorluneVector2Extensions::SafeNormalize(CurrentPoint() - target);
        const int32_t n = static_cast<int32_t>(points.size());
        const int32_t cut = FirstCrossing(target - u, CurrentPoint() + u, u, n);
        if (cut >= 0) {
            // The bursts run along the part about to go, so they must come before the erase. j
            // starts at 1 so that a point shared by two segments is not used twice.
            for (int32_t k = cut + 1; k <= n - 1; ++k)
                for (int32_t j = 1; j <= 8; ++j) {
                    const Vector2 at = Vector2::Lerp(points[static_cast<size_t>(k - 1)], points[static_cast<size_t>(k)],
                                                     static_cast<float>(j) * 0.125f);
                    game->BloodBurst(at, 1, 0.0f, Engine::RandomExtensions::InsideUnitCircle(game->Random()) * 1.2f);
                }
            // The last point stays, so CurrentPoint does not move. With 10 points and a cut at 4,
            // points 4 to 8 go and point 3 now joins the old last point.
            points.erase(points.begin() + cut, points.begin() + (n - 1));
        }
    }

    UpdateLength(start, target);
}

void MonsterUtilityBowel::UpdateLength(Vector2 start, Vector2 end)
{
    // A rope without points is the straight line between its ends; points.front() below needs at
    // least one.
    if (points.empty()) {
        totalLength = Vector2::Distance(start, end);
        return;
    }
    // The segments' lengths four square roots at a time; their sum stays one by one, in order.
    float length = Vector2::Distance(start, points.front());
    const size_t n = points.size();
    const float* xy = &points[0].X;
    size_t i = 1;
    // i + 4 <= n keeps the four loaded points inside the vector; the loop after it takes the up to
    // three left over.
    for (; i + 4 <= n; i += 4) {
        const PointLanes at = FourPoints(xy + 2 * i), before = FourPoints(xy + 2 * i - 2);
        const Lanes x = at.x - before.x, y = at.y - before.y;
        const Lanes d = _mm_sqrt_ps(x * x + y * y);
        length += d[0];
        length += d[1];
        length += d[2];
        length += d[3];
    }
    for (; i < n; ++i)
        length += Vector2::Distance(points[i], points[i - 1]);
    totalLength = length + Vector2::Distance(end, points.back());
}

void MonsterUtilityBowel::ClearPoints()
{
    // Draw takes a zero length as no rope: it returns its start before dividing by the length.
    totalLength = 0.0f;
    points.clear();
    animation = Animation::NONE;
    // At 1 the bulge lies before the rope's start, so a rope laid next is drawn whole.
    retraction->current = 1.0f;
}

// Only starts the sweep; Draw advances it, draws a length scaled by it, and clears the points when
// it reaches 0.
void MonsterUtilityBowel::Retract(float speed)
{
    animation = Animation::RETRACTING;
    retraction->sweepSpeed = speed;
    retraction->current = 1.0f;
}

// Runs the same sweep to move the bulge from two segments before the rope's start to its end. With
// a length of 320 and segments of 32 it goes from -64 to 320, passing 128 halfway. Draw then
// clears the points and returns the rope's end, where a retraction returns its start.
void MonsterUtilityBowel::TransformIntoVictim()
{
    animation = Animation::BOWEL_MOVEMENT;
    retraction->sweepSpeed = 1.0f;
    retraction->current = 1.0f;
}

} // namespace Zividuz::Gameplay::Objects
