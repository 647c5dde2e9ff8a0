/*
 * Moves a chain of points with springs and draws it blended between two steps. Update first copies
 * positions to oldPositions, then moves the base and works outwards, since each point's rest place
 * depends on the link before it. Draw reads both lists, so they must keep the same length, which
 * the constructor sets.
 */
#include "gameplay/objects/components/Antenna.h"

#include "engine/math/VorluneVector2Extensions.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects::Components {

namespace {
// Multiplies the two vectors as complex numbers: with b of unit length this rotates a by b's
// angle. Segment (8, 0) turned by (0, 1) becomes (0, 8).
Framework::Vector2 Turn(Framework::Vector2 a, Framework::Vector2 b)
{
    return {a.X * b.X - a.Y * b.Y, a.X * b.Y + a.Y * b.X};
}
} // namespace

Antenna::Antenna(Vector2 position, int32_t count)
    : oldPositions(static_cast<size_t>(count)), positions(static_cast<size_t>(count)),
      velocities(static_cast<size_t>(count))
{
    SetPosition(position);
}

void Antenna::SetPosition(Vector2 position)
{
    for (size_t i = 0; i < positions.size(); ++i) {
        positions[i] = position + segment * static_cast<float>(i);
        oldPositions[i] = positions[i];
        velocities[i] = Vector2();
    }
    if (!positions.empty())
        tip = positions.back();
}

void Antenna::Update(Vector2 base, Vector2 direction)
{
    if (positions.empty())
        return;
    oldPositions = positions;
    velocities[0] = base - positions[0];
    positions[0] = base;
    Vector2 rest = base + Turn(segment, direction);
    for (size_t i = 1; i < positions.size(); ++i) {
        // A still point 10 units from its rest place gains a speed of 1, is damped to 0.81 and
        // moves that far in this step, droop aside.
        velocities[i] += (rest - positions[i]) * spring + Vector2(0.0f, droop);
        velocities[i] *= damping;
        positions[i] += velocities[i];
        const Vector2 link = Engine::VorluneVector2Extensions::SafeNormalize(positions[i] - positions[i - 1]);
        // The next rest place continues from this rest place, not from the point itself, but along
        // the actual link. With rest at (8, 0) and a link pointing along (0, 1), the next one is
        // (8, 8).
        rest = rest + Turn(segment, link);
    }
    tip = positions.back();
}

void Antenna::Draw(Graphics::BatchManager& batches, bool useMultichannelColor)
{
    if (positions.empty())
        return;
    const float t = batches.lerp;
    Vector2 p = oldPositions[0] + (positions[0] - oldPositions[0]) * t;
    for (size_t i = 1; i < positions.size(); ++i) {
        const Vector2 q = oldPositions[i] + (positions[i] - oldPositions[i]) * t;
        const Vector2 d = q - p;
        const float length = d.Length();
        if (length > 0.0f && antennaSprite) {
            const Framework::Color color =
                useMultichannelColor ? antennaSprite->GetMultichannelColor() : Framework::Color::White();
            const Vector2 along = d / length;
            const Vector2 half = Vector2(-along.Y, along.X) * (antennaSprite->Height() * 0.5f);
            antennaSprite->DrawQuad(p - half, q - half, q + half, p + half, color);
        }
        p = q;
    }
    // Replaces the tip from Update with the blended one, so followers see the end where it was
    // drawn.
    tip = p;
}

} // namespace Zividuz::Gameplay::Objects::Components
