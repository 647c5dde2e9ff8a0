/*
 * Draws an obstacle as sprite pieces hung on its physics points, so the picture bends and
 * stretches with the bodies. Draw leaves early when there is nothing to show, then
 * ComputePositionsAndAngles turns the points into positions, angles and scales for this frame.
 * Those member arrays are what the drawing reads next, so they must be filled first. After that
 * the obstacle is drawn either as one rotated sprite or piece by piece, inner tiles first, then
 * the margin strips and corners.
 */
#include "gameplay/objects/props/Obstacle.h"

#include "graphics/BatchManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Sprite.h"
#include "physics/PhysicalPoint.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Framework::Color;
using Framework::Vector2;

namespace {

// The % operator keeps the sign of v, so a negative remainder is lifted by n: -1 with n = 4 gives
// -1, then 3. The callers pass an n of at least 1.
int32_t Wrap(int32_t v, int32_t n)
{
    const int32_t r = v % n;
    return r < 0 ? r + n : r;
}

// Two points on the same spot have no direction, so (1, 0) stands in and the division by zero is
// avoided. The length is handed back either way, and the callers raise it to at least 1.
Vector2 Direction(Vector2 d, float& length)
{
    length = d.Length();
    return length >= 1e-20f ? d / length : Vector2(1, 0);
}

} // namespace

void Obstacle::Draw(Graphics::BatchManager& batches, float positionOffsetX, float positionOffsetY)
{
    Draw(batches.lerp, positionOffsetX, positionOffsetY);
}

void Obstacle::Draw(float lerp, float positionOffsetX, float positionOffsetY)
{
    // A destroyed obstacle is still drawn, with its demolished sprite; only the permanently
    // destroyed one disappears.
    if (isPermanentlyDestroyed || bodies.empty() || !realtimeAABB.Overlaps(world->CameraBounds()))
        return;
    const Graphics::Sprite& drawn = isDestroyed ? *spriteDemolished : *sprite;
    ComputePositionsAndAngles(lerp);
    const Vector2 offset(positionOffsetX, positionOffsetY);
    if (config->drawSingleSprite) {
        // Halfway between the first and last points is the middle of the grid. The angle is that
        // of the first piece alone.
        drawn.DrawRotated((positions.front() + positions.back()) / 2.0f + offset, angles.front(), Color::White());
        return;
    }
    DrawSubdividedSprite(positionOffsetX, positionOffsetY, drawn);
}

void Obstacle::ComputePositionsAndAngles(float lerp)
{
    const std::size_t count = points.size();
    for (std::size_t i = 0; i < count; ++i)
        positions[i] = points[i]->Interpolate(lerp);
    float len = 1.0f;
    Vector2 dir(1, 0);
    // A single column has no neighbour to the right, so the direction comes from the point below.
    // Points straight under each other give d = (0, 1) and dir = (1, 0), which is no rotation. The
    // last point keeps the values of the one before.
    if (stride == 1) {
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 1 < count) {
                const Vector2 d = (positions[i + 1] - positions[i]) * invDiameter;
                // The column's direction turned a quarter turn: the piece's x axis crosses it.
                dir = Direction(Vector2(d.Y, -d.X), len);
            }
            scaleVert[i] = std::max(1.0f, len);
            angles[i] = dir;
        }
        return;
    }
    const std::size_t s = static_cast<std::size_t>(stride);
    for (std::size_t i = 0; i < count; ++i) {
        // The last column has no right neighbour and reuses the direction and length of the piece
        // to its left.
        if (i % s != s - 1)
            dir = Direction((positions[i + 1] - positions[i]) * invDiameter, len);
        // Pieces grow to cover a gap but don't shrink when squeezed: 1.3 diameters apart gives
        // 1.3, 0.8 gives 1.
        scaleHoriz[i] = std::max(1.0f, len);
        if (i + s < count) {
            const Vector2 d = (positions[i + s] - positions[i]) * invDiameter;
            // The root is taken only when the gap exceeds one diameter.
            const float squared = d.X * d.X + d.Y * d.Y;
            scaleVert[i] = squared > 1.0f ? std::sqrt(squared) : 1.0f;
        }
        angles[i] = dir;
    }
}

void Obstacle::DrawSubdividedSprite(Graphics::BatchManager&, float positionOffsetX, float positionOffsetY,
                                    const Graphics::Sprite& drawn)
{
    DrawSubdividedSprite(positionOffsetX, positionOffsetY, drawn);
}

void Obstacle::DrawSubdividedSprite(float positionOffsetX, float positionOffsetY, const Graphics::Sprite& drawn)
{
    if (!drawn.spriteSheet) {
        drawn.DrawPart(Vector2(), Color::White(), 1, 1, part); // fails with the sprite's own message
        return;
    }
    // Straight into the sheet's queue: a call per piece would cost more than the piece.
    Graphics::FastSpriteBatch::SpriteSheet& sheet = *drawn.spriteSheet;
    const Vector2 offset(positionOffsetX, positionOffsetY);
    const Vector2 pivot = drawn.pivot;
    const Vector2 origin = drawn.Rect().position;
    const Color white = Color::White();
    const int32_t spriteWidth = static_cast<int32_t>(drawn.Width());
    const int32_t spriteHeight = static_cast<int32_t>(drawn.Height());
    // Whole tiles between the margins: a width of 66 with margins of 9 and parts of 16 gives 48 /
    // 16 = 3. The floor of 1 keeps Wrap from dividing by zero.
    const int32_t tilesX = std::max(1, (spriteWidth - 2 * marginSizeX) / partSize);
    const int32_t tilesY = std::max(1, (spriteHeight - 2 * marginSizeY) / partSize);
    const float p = static_cast<float>(partSize);
    const float mx = static_cast<float>(marginSizeX), my = static_cast<float>(marginSizeY);
    const auto piece = [&](std::size_t i, Vector2 at, float x, float y, float w, float h) {
        Graphics::FastSpriteBatch::DrawSprite(sheet, Engine::FloatRect(origin.X + x, origin.Y + y, w, h), at, pivot,
                                              angles[i], white, Vector2(w * scaleHoriz[i], h * scaleVert[i]));
    };
    const auto down = [&](std::size_t j) { return Vector2(-angles[j].Y, angles[j].X); };
    const std::size_t columns = static_cast<std::size_t>(bodiesX), rows = static_cast<std::size_t>(bodiesY);
    const int32_t firstTileX = Wrap(offsetX, tilesX);

    // Tiles repeat when the grid is larger than the sprite: with 3 tiles and an offset of 2 the
    // rows use 2, 0, 1, 2.
    int32_t ty = Wrap(offsetY, tilesY);
    for (std::size_t row = 0, j = 0; row < rows; ++row) {
        const float y = my + p * static_cast<float>(ty);
        int32_t tx = firstTileX;
        for (std::size_t column = 0; column < columns; ++column, ++j) {
            piece(j, positions[j] + offset, mx + p * static_cast<float>(tx), y, p, p);
            tx = tx + 1 == tilesX ? 0 : tx + 1;
        }
        ty = ty + 1 == tilesY ? 0 : ty + 1;
    }
    if (marginSizeX < 1 && marginSizeY < 1)
        return;
    const float ex = static_cast<float>(edgeOffsetX), ey = static_cast<float>(edgeOffsetY);
    const float bottom = static_cast<float>(spriteHeight) - my, right = static_cast<float>(spriteWidth) - mx;
    const std::size_t lastRow = static_cast<std::size_t>(theOtherVerticalEdge);
    int32_t tx = firstTileX;
    for (std::size_t k = 0; k < columns; ++k) {
        const float x = mx + p * static_cast<float>(tx);
        // The strip is shifted along the body's own axes and shares its angle and scale, so it
        // turns with the body.
        piece(k, positions[k] + offset - down(k) * ey, x, 0, p, my);
        const std::size_t b = lastRow + k;
        piece(b, positions[b] + offset + down(b) * ey, x, bottom, p, my);
        tx = tx + 1 == tilesX ? 0 : tx + 1;
    }
    const bool corners = marginSizeX >= 1 && marginSizeY >= 1;
    ty = Wrap(offsetY, tilesY);
    for (std::size_t row = 0; row < rows; ++row) {
        // With one column f and l are the same body, which then carries both side strips.
        const std::size_t f = row * columns, l = f + columns - 1;
        const Vector2 af = angles[f], al = angles[l];
        const float y = my + p * static_cast<float>(ty);
        piece(f, positions[f] + offset - af * ex, 0, y, mx, p);
        piece(l, positions[l] + offset + al * ex, right, y, mx, p);
        ty = ty + 1 == tilesY ? 0 : ty + 1;
        if (!corners)
            continue;
        if (row == 0) {
            piece(f, positions[f] + offset - af * ex - down(f) * ey, 0, 0, mx, my);
            piece(l, positions[l] + offset + al * ex - down(l) * ey, right, 0, mx, my);
        }
        // Not an else: a grid of one row is both first and last and needs all four corners.
        if (row + 1 == rows) {
            piece(f, positions[f] + offset - af * ex + down(f) * ey, 0, bottom, mx, my);
            piece(l, positions[l] + offset + al * ex + down(l) * ey, right, bottom, mx, my);
        }
    }
}

} // namespace Zividuz::Gameplay::Objects
