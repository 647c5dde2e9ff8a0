// A node's decoration tentacles and wall adhesives.
#include "gameplay/objects/MovementTentacle.h"
#include "gameplay/objects/Zividuz.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "graphics/BatchManager.h"
#include "graphics/PixelBatch.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"

#include <algorithm>
#include <array>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Zividuz::Gameplay::Objects {

namespace {
Framework::Color Shade(Framework::Color c, float k)
{
    // The products are truncated and alpha stays unscaled: a channel of 255 at shade 0.7 becomes
    // 178.
    return {static_cast<int>(static_cast<float>(c.R) * k), static_cast<int>(static_cast<float>(c.G) * k),
            static_cast<int>(static_cast<float>(c.B) * k), static_cast<int>(c.A)};
}
} // namespace

DecorationTentacle::DecorationTentacle(int count, Vector2 position, Vector2 dir)
    : colors(static_cast<size_t>(count)), points(static_cast<size_t>(count)), offset(dir * 4.0f)
{
    direction = dir;
    direction.Normalize();
    for (int i = 0; i < count; ++i) {
        // The spacing uses dir as passed in, while the stored direction is normalized, so these
        // first points are 4 units apart only for a unit dir. Draw overwrites them.
        points[static_cast<size_t>(i)] = offset + position + dir * (static_cast<float>(i + 1) * 4.0f);
        colors[static_cast<size_t>(i)] = static_cast<float>(i % 2) * 0.3f + 0.7f;
    }
}

namespace {
// How joint index bends the chain at phase t: a unit turn.
Framework::Vector2 Bend(double t, int index)
{
    const int k = index + 1;
    // The sideways part grows with the joint number, so the chain whips more toward its end: at a
    // sine of 1, joint 0 gets 0.25 (about 14 degrees) and joint 3 gets 1 (45 degrees). Normalizing
    // keeps the turn from stretching the segments.
    const float s = Engine::EngineMath::QuickSin(k * t) * 0.25f * static_cast<float>(k);
    Framework::Vector2 r(1.0f, s);
    r.Normalize();
    return r;
}
} // namespace

// Takes one step along the chain. dir is both input and output: it is turned by the joint's bend
// first, so the segment already points the new way and the next joint starts from the accumulated
// turn.
void DecorationTentacle::Compute(double t, float scale, int index, Vector2& result, Vector2 from, Vector2& dir)
{
    const Vector2 r = Bend(t, index);
    dir = Vector2(dir.X * r.X - dir.Y * r.Y, dir.X * r.Y + dir.Y * r.X);
    result = from + dir * (segmentLength * scale);
}

CreatureBatches CreatureBatches::Of(Graphics::BatchManager& batches)
{
    return {batches.lerp, batches.time, batches.deltaTime.TotalSeconds(), &batches.Pixels()};
}

void DecorationTentacle::Draw(Vector2 position, Vector2 velocity, const CreatureBatches& batches, Framework::Color colour,
                              float scale, float offsetScale)
{
    const double dt = batches.deltaSeconds;
    const Vector2 root = position + offset * offsetScale;
    // Eases the remembered speed toward the current one. A frame of 1/60 s covers two thirds of
    // the gap, and from 25 ms on the clamp makes it land exactly instead of overshooting.
    oldVelocity += static_cast<float>(std::clamp(dt * 40.0, -1.0, 1.0)) * (velocity.Length() - oldVelocity);
    // The phase creeps on at 0.5 per second when the node is still and runs faster with speed, so
    // movement makes the tendril wave harder.
    time += (oldVelocity * 14.0 + 0.5) * dt;
    Vector2 dir = direction;
    const int count = static_cast<int>(points.size());
    if (count == 0)
        return;
    // The bends of the joints do not depend on each other: for a run of joints their sines are
    // looked up first and turned into unit bends four at a time, exactly as Bend does one, so
    // only the turning and the lines are left to chain.
    constexpr int run = 16;
    alignas(16) std::array<float, run> sines, bendX, bendY;
    // The joints' shades take few values (alternate joints share one): the last two are kept.
    float shadeKeys[2];
    Framework::Color shadeValues[2];
    int shadesKept = 0, nextShade = 0;
    // Exact comparison works because the keys are the stored shade values themselves. The cache
    // lasts for one call, since colour can differ in the next.
    const auto shadeOf = [&](float k) {
        for (int s = 0; s < shadesKept; ++s)
            if (shadeKeys[s] == k)
                return shadeValues[s];
        const Framework::Color c = Shade(colour, k);
        shadeKeys[nextShade] = k;
        shadeValues[nextShade] = c;
        nextShade ^= 1;
        shadesKept = std::min(shadesKept + 1, 2);
        return c;
    };
    Framework::Color previous;
    Vector2 from = root;
    for (int first = 0; first < count; first += run) {
        const int last = std::min(count, first + run);
        const int n = last - first;
        for (int i = first; i < last; ++i) {
            const int k = i + 1;
            // Each later joint lags half a unit behind the one before, and the length shifts the
            // whole wave: with 8 joints, joint 2 uses time - 1 + 2.968.
            const double t = i == 0 ? time : time - i * 0.5 + count * 0.371;
            sines[static_cast<size_t>(i - first)] =
                Engine::EngineMath::QuickSin(k * t) * 0.25f * static_cast<float>(k);
        }
        // Fills up the last group of four so that the vector loop reads no unset values: with n =
        // 5, entries 5 to 7 become zero. This stays inside the arrays because run is a multiple of
        // 4.
        for (int j = n; j < (n + 3) / 4 * 4; ++j)
            sines[static_cast<size_t>(j)] = 0;
#if defined(__SSE__)
        for (size_t j = 0; j < static_cast<size_t>(n); j += 4) {
            const __m128 s = _mm_load_ps(&sines[j]);
            // The bend is (1, s) divided by its length: s = 0.75 gives 0.8 and 0.6. The aligned
            // loads and stores rely on the alignas(16) of the arrays and on j moving in fours.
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
            // The turns accumulate in dir, which carries over from one run to the next, so this
            // loop has to go through the joints in order.
            dir = Vector2(dir.X * r.X - dir.Y * r.Y, dir.X * r.Y + dir.Y * r.X);
            const auto at = static_cast<size_t>(i);
            points[at] = (i == 0 ? root : points[at - 1]) + dir * (segmentLength * scale);
        }
        // The run's lines, written straight into the pixel batch as PutLine writes them.
        int i = first;
        if (i == 0) {
            previous = shadeOf(colors[0]);
            ++i;
        }
        // A reservation may grant fewer lines than asked for, so the loop asks again for the rest,
        // while from and previous carry the chain across the gap. Each grant must hold at least
        // one line, or this would not end.
        while (i < last) {
            int granted;
            float z;
            Graphics::PixelBatch::Vertex* v = batches.pixels->ReserveLines(last - i, granted, z);
            for (const int end = i + granted; i < end; ++i, v += 2) {
                const Framework::Color ci = shadeOf(colors[static_cast<size_t>(i)]);
                const Vector2 to = points[static_cast<size_t>(i)];
                v[0] = {{from.X, from.Y, z}, previous};
                v[1] = {{to.X, to.Y, z}, ci};
                from = to;
                previous = ci;
            }
        }
    }
}

const float Adhesive::adhesiveForce = Physics::PhysicsSystem::gravity.Length() * 0.8f;
// Must stay below adhesiveForce, because these constants are initialised in the order they are
// defined.
const float Adhesive::singleNoderAdhesiveForce = Adhesive::adhesiveForce / 3.0f;

float Adhesive::ComputeMaxDistance(Engine::EngineRandom& random)
{
    return static_cast<float>(random.Sample() * 16.0 + 30.0);
}

// Returns whether the contact still holds; taking a broken one away is left to the caller. It
// breaks when the centre crosses to the side facing away from direction, or gets farther from the
// contact point than maxDistance. A propelled creature keeps the contact but is not pulled by it.
bool Adhesive::Update(const Zividuz& creature, Physics::PhysicalPoint& centre, bool isPropelled) const
{
    const Framework::Vector2 e = centre.Position() - targetPoint;
    if (Framework::Vector2::Dot(direction, e) < 0)
        return false;
    if (e.LengthSquared() > maxDistance * maxDistance)
        return false;
    if (isPropelled)
        return true;
    float force = adhesiveForce;
    const int count = creature.NodeCount();
    // Small creatures stick less. If adhesiveForce were 9, one node would get 5 and two would get
    // 7, and the same formula reaches 9 at three, so there is no jump.
    if (count < 3)
        force = (adhesiveForce - singleNoderAdhesiveForce) * (static_cast<float>(count) / 3.0f) + singleNoderAdhesiveForce;
    // Adds to the force already on the point, so the pulls of several adhesives sum up.
    centre.SetForce(centre.Force() +
                    Engine::VorluneVector2Extensions::SafeNormalize(targetPoint - centre.Position()) * force);
    return true;
}

void Adhesive::Draw(const CreatureBatches& batches, const Physics::PhysicalPoint& centre) const
{
    // Only the centre is interpolated for display; the contact point is fixed in the world.
    batches.pixels->PutLine(centre.Interpolate(batches.lerp) + offset, targetPoint, Framework::Color(76, 0, 0, 255),
                             Framework::Color(76, 76, 102, 255));
}

} // namespace Zividuz::Gameplay::Objects
