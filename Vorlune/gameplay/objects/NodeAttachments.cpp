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
// The body of Compute, kept inline so the draw loop pays no call per joint.
[[gnu::always_inline]] inline void Joint(double t, float scale, int index, Framework::Vector2& result,
                                         Framework::Vector2 from, Framework::Vector2& dir)
{
    using Framework::Vector2;
    const int k = index + 1;
    const float s = Engine::EngineMath::QuickSin(k * t) * 0.25f * static_cast<float>(k);
    Vector2 r(1.0f, s);
    r.Normalize();
    dir = Vector2(dir.X * r.X - dir.Y * r.Y, dir.X * r.Y + dir.Y * r.X);
    result = from + dir * (DecorationTentacle::segmentLength * scale);
}
} // namespace

void DecorationTentacle::Compute(double t, float scale, int index, Vector2& result, Vector2 from, Vector2& dir)
{
    Joint(t, scale, index, result, from, dir);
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
    Framework::Color previous = Shade(colour, colors[0]);
    Joint(time, scale, 0, points[0], root, dir);
    Vector2 from = root;
    for (int i = 1; i < count; ++i) {
        const auto at = static_cast<size_t>(i);
        const Framework::Color ci = Shade(colour, colors[at]);
        Joint(time - i * 0.5 + count * 0.371, scale, i, points[at], points[at - 1], dir);
        batches.pixels->PutLine(from, points[at], previous, ci);
        from = points[at];
        previous = ci;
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
