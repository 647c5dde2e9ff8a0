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

namespace Zividuz::Gameplay::Objects {

namespace {
Framework::Color Shade(Framework::Color c, float k)
{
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
        points[static_cast<size_t>(i)] = offset + position + dir * (static_cast<float>(i + 1) * 4.0f);
        colors[static_cast<size_t>(i)] = static_cast<float>(i % 2) * 0.3f + 0.7f;
    }
}

namespace {
// How joint index bends the chain at phase t: a unit turn.
Framework::Vector2 Bend(double t, int index)
{
    const int k = index + 1;
    const float s = Engine::EngineMath::QuickSin(k * t) * 0.25f * static_cast<float>(k);
    Framework::Vector2 r(1.0f, s);
    r.Normalize();
    return r;
}
} // namespace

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
    oldVelocity += static_cast<float>(std::clamp(dt * 40.0, -1.0, 1.0)) * (velocity.Length() - oldVelocity);
    time += (oldVelocity * 14.0 + 0.5) * dt;
    Vector2 dir = direction;
    const int count = static_cast<int>(points.size());
    if (count == 0)
        return;
    // The bends and shades of the joints do not depend on each other: they are worked out for a
    // run of joints first, so only the turning and the lines are left to chain.
    constexpr int run = 16;
    std::array<Vector2, run> bends;
    std::array<Framework::Color, run> shades;
    Framework::Color previous;
    Vector2 from = root;
    for (int first = 0; first < count; first += run) {
        const int last = std::min(count, first + run);
        for (int i = first; i < last; ++i) {
            const auto j = static_cast<size_t>(i - first);
            bends[j] = Bend(i == 0 ? time : time - i * 0.5 + count * 0.371, i);
            shades[j] = Shade(colour, colors[static_cast<size_t>(i)]);
        }
        for (int i = first; i < last; ++i) {
            const Vector2 r = bends[static_cast<size_t>(i - first)];
            dir = Vector2(dir.X * r.X - dir.Y * r.Y, dir.X * r.Y + dir.Y * r.X);
            const auto at = static_cast<size_t>(i);
            points[at] = (i == 0 ? root : points[at - 1]) + dir * (segmentLength * scale);
        }
        for (int i = first; i < last; ++i) {
            const Framework::Color ci = shades[static_cast<size_t>(i - first)];
            if (i > 0) {
                batches.pixels->PutLine(from, points[static_cast<size_t>(i)], previous, ci);
                from = points[static_cast<size_t>(i)];
            }
            previous = ci;
        }
    }
}

const float Adhesive::adhesiveForce = Physics::PhysicsSystem::gravity.Length() * 0.8f;
const float Adhesive::singleNoderAdhesiveForce = Adhesive::adhesiveForce / 3.0f;

float Adhesive::ComputeMaxDistance(Engine::EngineRandom& random)
{
    return static_cast<float>(random.Sample() * 16.0 + 30.0);
}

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
    if (count < 3)
        force = (adhesiveForce - singleNoderAdhesiveForce) * (static_cast<float>(count) / 3.0f) + singleNoderAdhesiveForce;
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
