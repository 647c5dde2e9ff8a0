#include "gameplay/objects/props/Obstacle.h"

#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "physics/PhysicalPoint.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

using Framework::Color;
using Framework::Vector2;

namespace {

int32_t Wrap(int32_t v, int32_t n)
{
    const int32_t r = v % n;
    return r < 0 ? r + n : r;
}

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
    if (isPermanentlyDestroyed || bodies.empty() || !realtimeAABB.Overlaps(world->CameraBounds()))
        return;
    const Graphics::Sprite& drawn = isDestroyed ? *spriteDemolished : *sprite;
    ComputePositionsAndAngles(lerp);
    const Vector2 offset(positionOffsetX, positionOffsetY);
    if (config->drawSingleSprite) {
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
        if (i % s != s - 1)
            dir = Direction((positions[i + 1] - positions[i]) * invDiameter, len);
        scaleHoriz[i] = std::max(1.0f, len);
        if (i + s < count)
            scaleVert[i] = std::max(1.0f, ((positions[i + s] - positions[i]) * invDiameter).Length());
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
    const Vector2 offset(positionOffsetX, positionOffsetY);
    const Color white = Color::White();
    const int32_t spriteWidth = static_cast<int32_t>(drawn.Width());
    const int32_t spriteHeight = static_cast<int32_t>(drawn.Height());
    const int32_t tilesX = std::max(1, (spriteWidth - 2 * marginSizeX) / partSize);
    const int32_t tilesY = std::max(1, (spriteHeight - 2 * marginSizeY) / partSize);
    const float p = static_cast<float>(partSize);
    const float mx = static_cast<float>(marginSizeX), my = static_cast<float>(marginSizeY);
    const auto tileX = [&](int32_t column) { return static_cast<float>(Wrap(column + offsetX, tilesX)); };
    const auto tileY = [&](int32_t row) { return static_cast<float>(Wrap(row + offsetY, tilesY)); };
    const auto piece = [&](int32_t j, Vector2 at, const Engine::FloatRect& source) {
        const std::size_t i = static_cast<std::size_t>(j);
        drawn.DrawPart(at, angles[i], white, scaleHoriz[i], scaleVert[i], source);
    };
    const auto down = [&](int32_t j) {
        const Vector2 a = angles[static_cast<std::size_t>(j)];
        return Vector2(-a.Y, a.X);
    };
    const auto at = [&](int32_t j) { return positions[static_cast<std::size_t>(j)] + offset; };

    for (int32_t row = 0; row < bodiesY; ++row)
        for (int32_t column = 0; column < bodiesX; ++column) {
            const int32_t j = row * stride + column;
            piece(j, at(j), Engine::FloatRect(mx + p * tileX(column), my + p * tileY(row), p, p));
        }
    if (marginSizeX < 1 && marginSizeY < 1)
        return;
    const float ex = static_cast<float>(edgeOffsetX), ey = static_cast<float>(edgeOffsetY);
    for (int32_t k = 0; k < bodiesX; ++k) {
        const float x = mx + p * tileX(k);
        piece(k, at(k) - down(k) * ey, Engine::FloatRect(x, 0, p, my));
        const int32_t b = theOtherVerticalEdge + k;
        piece(b, at(b) + down(b) * ey, Engine::FloatRect(x, static_cast<float>(spriteHeight) - my, p, my));
    }
    const bool corners = marginSizeX >= 1 && marginSizeY >= 1;
    const float right = static_cast<float>(spriteWidth) - mx, bottom = static_cast<float>(spriteHeight) - my;
    for (int32_t row = 0; row < bodiesY; ++row) {
        const int32_t f = row * stride, l = f + stride - 1;
        const Vector2 af = angles[static_cast<std::size_t>(f)], al = angles[static_cast<std::size_t>(l)];
        const float y = my + p * tileY(row);
        piece(f, at(f) - af * ex, Engine::FloatRect(0, y, mx, p));
        piece(l, at(l) + al * ex, Engine::FloatRect(right, y, mx, p));
        if (!corners)
            continue;
        if (row == 0) {
            piece(f, at(f) - af * ex - down(f) * ey, Engine::FloatRect(0, 0, mx, my));
            piece(l, at(l) + al * ex - down(l) * ey, Engine::FloatRect(right, 0, mx, my));
        }
        if (row == bodiesY - 1) {
            piece(f, at(f) - af * ex + down(f) * ey, Engine::FloatRect(0, bottom, mx, my));
            piece(l, at(l) + al * ex + down(l) * ey, Engine::FloatRect(right, bottom, mx, my));
        }
    }
}

} // namespace Zividuz::Gameplay::Objects
