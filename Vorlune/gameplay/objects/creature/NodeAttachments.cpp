// A node's decoration tentacles and wall adhesives.
#include "gameplay/objects/creature/MovementTentacle.h"
#include "gameplay/objects/creature/Zividuz.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "graphics/BatchManager.h"
#include "graphics/PixelBatch.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Zividuz::Gameplay::Objects {

namespace {
// Scales red, green and blue by k and leaves alpha alone. The casts cut towards zero, so a channel
// of 255 at k = 0.7 gives 178.5 and is stored as 178.
Framework::Color Shade(Framework::Color c, float k)
{
    return {static_cast<int>(static_cast<float>(c.R) * k), static_cast<int>(static_cast<float>(c.G) * k),
            static_cast<int>(static_cast<float>(c.B) * k), static_cast<int>(c.A)};
}
} // namespace

// Count must not be negative, since it is cast to size_t for both vectors. The root offset and the
// spacing use dir as passed, while direction keeps only its unit form, so a longer dir stretches
// this first layout but not the chains built later.
DecorationTentacle::DecorationTentacle(int count, Vector2 position, Vector2 dir)
    : colors(static_cast<size_t>(count)), points(static_cast<size_t>(count)), offset(dir * 4.0f)
{
    direction = dir;
    direction.Normalize();
    for (int i = 0; i < count; ++i) {
        // A straight starting layout: with a unit dir the first point lies 8 from position, the
        // next 12, then 16. Chain overwrites these points before Draw puts any lines.
        points[static_cast<size_t>(i)] = offset + position + dir * (static_cast<float>(i + 1) * 4.0f);
        // Shades alternate 0.7, 1.0, 0.7 and so on, so LineShades needs to hold only two values.
        colors[static_cast<size_t>(i)] = static_cast<float>(i % 2) * 0.3f + 0.7f;
    }
}

namespace {
// How joint index bends the chain at phase t: a unit turn.
Framework::Vector2 Bend(double t, int index)
{
    // The slope s grows with the joint: at a sine of 1, index 0 gets 0.25 and index 3 gets 1.0,
    // which is a turn of 45 degrees. Joints nearer the tip therefore swing wider and, as k also
    // multiplies t, faster.
    const int k = index + 1;
    const float s = Engine::EngineMath::QuickSin(k * t) * 0.25f * static_cast<float>(k);
    Framework::Vector2 r(1.0f, s);
    r.Normalize();
    return r;
}
} // namespace

// Turns dir in place and steps one segment from the given point. Because dir carries the turn out
// to the caller, calls for successive joints add their bends together.
void DecorationTentacle::Compute(double t, float scale, int index, Vector2& result, Vector2 from, Vector2& dir)
{
    const Vector2 r = Bend(t, index);
    dir = Vector2(dir.X * r.X - dir.Y * r.Y, dir.X * r.Y + dir.Y * r.X);
    result = from + dir * (segmentLength * scale);
}

namespace {
// A node's tentacles are chained four side by side, one in each lane of a vector.
constexpr size_t lanes = 4;
// Sizes the stack tables in ChainSideBySide. DrawGroup compares each tentacle with it before
// choosing that path, so a longer chain never indexes past them.
constexpr size_t maxLaneJoints = 8;

#if defined(__SSE__)

// The chains of up to four tentacles of 1 to maxLaneJoints points, each lane worked out operation
// for operation as DecorationTentacle::Chain works out one tentacle, so that the four waits on
// each joint's turn overlap.
void ChainSideBySide(std::span<DecorationTentacle> four, const std::array<Framework::Vector2, lanes>& roots, float step,
                     size_t longest)
{
    // Zeroed because lanes may be shorter than the longest one, or absent. A sine of 0 gives the
    // turn (1, 0), so such a lane just runs on straight, and its extra points are not copied back.
    alignas(16) float sines[maxLaneJoints][lanes] = {};
    alignas(16) float dirX[lanes] = {}, dirY[lanes] = {}, rootX[lanes] = {}, rootY[lanes] = {};
    for (size_t l = 0; l < four.size(); ++l) {
        const DecorationTentacle& t = four[l];
        const int count = static_cast<int>(t.points.size());
        for (int i = 0; i < count; ++i) {
            const int k = i + 1;
            // This phase must stay the same as the one in Chain, or a tentacle would change shape
            // when its group switches path. With 4 points, joint 2 runs at time - 1.0 + 1.484,
            // which is time + 0.484.
            const double at = i == 0 ? t.time : t.time - i * 0.5 + count * 0.371;
            sines[i][l] = Engine::EngineMath::QuickSin(k * at) * 0.25f * static_cast<float>(k);
        }
        dirX[l] = t.direction.X;
        dirY[l] = t.direction.Y;
        rootX[l] = roots[l].X;
        rootY[l] = roots[l].Y;
    }
    alignas(16) float xs[maxLaneJoints][lanes], ys[maxLaneJoints][lanes];
    __m128 dx = _mm_load_ps(dirX), dy = _mm_load_ps(dirY), px = _mm_load_ps(rootX), py = _mm_load_ps(rootY);
    const __m128 one = _mm_set1_ps(1.0f), length = _mm_set1_ps(step);
    for (size_t i = 0; i < longest; ++i) {
        const __m128 s = _mm_load_ps(sines[i]);
        // Normalizes (1, s) without calling Normalize: for s = 0.75 the root is 1.25, so bx is 0.8
        // and by is 0.6.
        const __m128 bx = _mm_div_ps(one, _mm_sqrt_ps(_mm_add_ps(one, _mm_mul_ps(s, s))));
        const __m128 by = _mm_mul_ps(s, bx);
        // The new x waits in nx because the next line still needs the old dx.
        const __m128 nx = _mm_sub_ps(_mm_mul_ps(dx, bx), _mm_mul_ps(dy, by));
        dy = _mm_add_ps(_mm_mul_ps(dx, by), _mm_mul_ps(dy, bx));
        dx = nx;
        px = _mm_add_ps(px, _mm_mul_ps(dx, length));
        py = _mm_add_ps(py, _mm_mul_ps(dy, length));
        _mm_store_ps(xs[i], px);
        _mm_store_ps(ys[i], py);
    }
    // Each lane copies back only as many points as its tentacle has, which drops the straight
    // run-on of shorter lanes.
    for (size_t l = 0; l < four.size(); ++l) {
        std::vector<Framework::Vector2>& points = four[l].points;
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = Framework::Vector2(xs[i][l], ys[i][l]);
    }
}
#endif
} // namespace

CreatureBatches CreatureBatches::Of(Graphics::BatchManager& batches)
{
    return {batches.lerp, batches.time, batches.deltaTime.TotalSeconds(), &batches.Pixels()};
}

// The joints' shades take few values (alternate joints share one): the last two are kept, and
// picked without a branch, as the joints alternate between them.
class DecorationTentacle::LineShades {
public:
    explicit LineShades(Framework::Color colour) : colour(colour) {}
    Framework::Color Of(float k)
    {
        // Exact float comparison is enough, since the keys are copies of the same stored shades
        // that are looked up.
        const bool first = keys[0] == k, second = keys[1] == k;
        if (first || second) [[likely]]
            return std::bit_cast<Framework::Color>(first ? values[0] : values[1]);
        const Framework::Color c = Shade(colour, k);
        // A miss replaces the older of the two entries, as next flips between 0 and 1. With shades
        // 0.7 and 1.0 the first two different lookups fill both slots and later ones hit.
        keys[next] = k;
        values[next] = std::bit_cast<uint32_t>(c);
        next ^= 1;
        return c;
    }

private:
    Framework::Color colour;
    // Not-a-number matches nothing until a shade is kept.
    float keys[2] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    uint32_t values[2] = {};
    int next = 0;
};

void DecorationTentacle::Advance(double deltaSeconds, float speed)
{
    // Eases the remembered speed towards the current one, reaching it at once from 0.025 seconds
    // up. From 0 towards a speed of 3, a step of 0.01 has the factor 0.4 and gives 1.2.
    oldVelocity += static_cast<float>(std::clamp(deltaSeconds * 40.0, -1.0, 1.0)) * (speed - oldVelocity);
    // Uses the speed just eased. At rest the phase still gains 0.5 a second, so the tentacle keeps
    // swaying; at 1.2 it gains 17.3 a second.
    time += (oldVelocity * 14.0 + 0.5) * deltaSeconds;
}

void DecorationTentacle::Chain(Vector2 root, float scale)
{
    // Works on a copy, so each call bends from the resting direction instead of piling turns onto
    // the last frame's.
    Vector2 dir = direction;
    const int count = static_cast<int>(points.size());
    // The bends of the joints do not depend on each other: for a run of joints their sines are
    // looked up first and turned into unit bends four at a time, exactly as Bend does one, so
    // only the turning is left to chain.
    constexpr int run = 16;
    alignas(16) std::array<float, run> sines, bendX, bendY;
    // Twenty points make two runs, 0 to 15 and 16 to 19. The direction and the last point carry
    // over between them, so the chain has no seam.
    for (int first = 0; first < count; first += run) {
        const int last = std::min(count, first + run);
        const int n = last - first;
        for (int i = first; i < last; ++i) {
            const int k = i + 1;
            const double t = i == 0 ? time : time - i * 0.5 + count * 0.371;
            sines[static_cast<size_t>(i - first)] =
                Engine::EngineMath::QuickSin(k * t) * 0.25f * static_cast<float>(k);
        }
        // Rounds n up to a multiple of four and clears the gap: 5 joints pad slots 5 to 7. The
        // vector loop loads whole fours and would otherwise read values that were never set.
        for (int j = n; j < (n + 3) / 4 * 4; ++j)
            sines[static_cast<size_t>(j)] = 0;
#if defined(__SSE__)
        for (size_t j = 0; j < static_cast<size_t>(n); j += 4) {
            const __m128 s = _mm_load_ps(&sines[j]);
            const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(_mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(s, s))));
            _mm_store_ps(&bendX[j], inv);
            _mm_store_ps(&bendY[j], _mm_mul_ps(s, inv));
        }
#else
        for (size_t j = 0; j < static_cast<size_t>(n); ++j) {
            Vector2 r(1.0f, sines[j]);
            r.Normalize();
            bendX[j] = r.X;
            bendY[j] = r.Y;
        }
#endif
        for (int i = first; i < last; ++i) {
            const auto j = static_cast<size_t>(i - first);
            const Vector2 r(bendX[j], bendY[j]);
            dir = Vector2(dir.X * r.X - dir.Y * r.Y, dir.X * r.Y + dir.Y * r.X);
            const auto at = static_cast<size_t>(i);
            points[at] = (i == 0 ? root : points[at - 1]) + dir * (segmentLength * scale);
        }
    }
}

// The lines run from the root to the second point, then from point to point; the first point
// only carries the first shade.
void DecorationTentacle::PutLines(Vector2 root, Graphics::PixelBatch& pixels, LineShades& shades) const
{
    const int count = static_cast<int>(points.size());
    if (count == 0)
        return;
    Framework::Color previous = shades.Of(colors[0]);
    Vector2 from = root;
    int i = 1;
    // ReserveLines may grant fewer lines than asked for, so the loop asks again for the rest, with
    // from and previous carrying the line across the break.
    while (i < count) {
        int granted;
        float z;
        Graphics::PixelBatch::Vertex* v = pixels.ReserveLines(count - i, granted, z);
        for (const int end = i + granted; i < end; ++i, v += 2) {
            const Framework::Color ci = shades.Of(colors[static_cast<size_t>(i)]);
            const Vector2 to = points[static_cast<size_t>(i)];
            v[0] = {{from.X, from.Y, z}, previous};
            v[1] = {{to.X, to.Y, z}, ci};
            from = to;
            previous = ci;
        }
    }
}

void DecorationTentacle::Draw(Vector2 position, Vector2 velocity, const CreatureBatches& batches, Framework::Color colour,
                              float scale, float offsetScale)
{
    const Vector2 root = position + offset * offsetScale;
    // Runs before the empty test, so the phase advances even for a tentacle without points.
    Advance(batches.deltaSeconds, velocity.Length());
    if (points.empty())
        return;
    Chain(root, scale);
    LineShades shades(colour);
    PutLines(root, *batches.pixels, shades);
}

void DecorationTentacle::DrawGroup(std::span<DecorationTentacle> group, Vector2 position, Vector2 velocity,
                                   const CreatureBatches& batches, Framework::Color colour, float scale, float offsetScale)
{
    const float speed = velocity.Length();
    LineShades shades(colour);
    // Six tentacles go as a four and a two. One LineShades serves them all, because the colour is
    // shared.
    for (size_t first = 0; first < group.size(); first += lanes) {
        const std::span<DecorationTentacle> four = group.subspan(first, std::min(lanes, group.size() - first));
        std::array<Vector2, lanes> roots{};
        size_t longest = 0;
        [[maybe_unused]] bool fits = true;
        for (size_t l = 0; l < four.size(); ++l) {
            DecorationTentacle& t = four[l];
            roots[l] = position + t.offset * offsetScale;
            t.Advance(batches.deltaSeconds, speed);
            longest = std::max(longest, t.points.size());
            // One empty or overlong tentacle sends its whole four through Chain, one by one.
            fits = fits && !t.points.empty() && t.points.size() <= maxLaneJoints;
        }
#if defined(__SSE__)
        if (fits)
            ChainSideBySide(four, roots, scale * segmentLength, longest);
        else
#endif
            for (size_t l = 0; l < four.size(); ++l)
                if (!four[l].points.empty())
                    four[l].Chain(roots[l], scale);
        // Lines are put only after the whole four is chained, in group order whichever path was
        // taken.
        for (size_t l = 0; l < four.size(); ++l)
            four[l].PutLines(roots[l], *batches.pixels, shades);
    }
}

const float Adhesive::adhesiveForce = Physics::PhysicsSystem::gravity.Length() * 0.8f;
// Must follow adhesiveForce, because objects in one source file are initialized in the order of
// their definitions.
const float Adhesive::singleNoderAdhesiveForce = Adhesive::adhesiveForce / 3.0f;

float Adhesive::ComputeMaxDistance(Engine::EngineRandom& random)
{
    return static_cast<float>(random.Sample() * 16.0 + 30.0);
}

// Returns whether the hold lasts. The adhesive itself is not changed, so acting on false is left
// to the caller.
bool Adhesive::Update(const Zividuz& creature, Physics::PhysicalPoint& centre, bool isPropelled) const
{
    const Framework::Vector2 e = centre.Position() - targetPoint;
    // A negative dot product means the centre has crossed to the far side of the plane through
    // targetPoint, at right angles to direction.
    if (Framework::Vector2::Dot(direction, e) < 0)
        return false;
    if (e.LengthSquared() > maxDistance * maxDistance)
        return false;
    // A propelled creature keeps the hold but is not pulled.
    if (isPropelled)
        return true;
    float force = adhesiveForce;
    const int count = creature.NodeCount();
    // Blends from a third of the force up to the full force at three nodes: one node gets 5/9 of
    // it and two get 7/9.
    if (count < 3)
        force = (adhesiveForce - singleNoderAdhesiveForce) * (static_cast<float>(count) / 3.0f) + singleNoderAdhesiveForce;
    // Adds to the force already set, so the pulls of several adhesives on one centre sum up.
    centre.SetForce(centre.Force() +
                    Engine::VorluneVector2Extensions::SafeNormalize(targetPoint - centre.Position()) * force);
    return true;
}

void Adhesive::Draw(const CreatureBatches& batches, const Physics::PhysicalPoint& centre) const
{
    batches.pixels->PutLine(centre.Interpolate(batches.lerp) + offset, targetPoint, Framework::Color(76, 0, 0, 255),
                             Framework::Color(76, 76, 102, 255));
}

} // namespace Zividuz::Gameplay::Objects
