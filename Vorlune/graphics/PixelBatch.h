#pragma once
#include "Color.h"
#include "Matrix.h"
#include "Point.h"
#include "Rectangle.h"
#include "Vector2.h"
#include "VertexPositionColor.h"
#include "engine/math/FloatRect.h"
#include "graphics/BatchLayerManager.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace Framework {
class DepthStencilState;
class Effect;
class EffectParameter;
} // namespace Framework

namespace Zividuz::Graphics {

class BatchRenderer;

// Coloured lines at pixel scale (debug drawing, the pointer, box styles, line particles). Lines
// take their depth from the layer manager like sprites, so they sort with the sprites of the
// same layer.
class PixelBatch {
public:
    static constexpr int pointBufferSize = 500;

    using Vertex = Framework::VertexPositionColor;
    using Vector2 = Framework::Vector2;
    using Point = Framework::Point;
    using Color = Framework::Color;

    // pointEffect is "Effects/BasicEffect"; its "WorldViewProjection" receives the matrix.
    PixelBatch(BatchRenderer& renderer, Framework::Effect* pointEffect, BatchLayerManager& layers);
    PixelBatch(const PixelBatch&) = delete;
    PixelBatch& operator=(const PixelBatch&) = delete;

    void Begin(const Framework::Matrix& matrix);
    void End();
    void Flush();
    // Draws and empties the queue.
    void EndSubBatch();
    bool IsActive() const { return isBatchActive; }
    void ValidateFrameEnd() const;
    void AssertActive() const;
    void AssertNotActive() const;

    void PutLine(float x1, float y1, float x2, float y2, Color color1, Color color2);
    void PutLine(float x1, float y1, float x2, float y2, Color color) { PutLine(x1, y1, x2, y2, color, color); }
    void PutLine(Vector2 a, Vector2 b, Color color) { PutLine(a.X, a.Y, b.X, b.Y, color, color); }
    void PutLine(Vector2 a, Vector2 b, Color colorA, Color colorB) { PutLine(a.X, a.Y, b.X, b.Y, colorA, colorB); }
    void PutLine(Point a, Point b, Color color) { PutLine(a.ToVector2(), b.ToVector2(), color); }
    void PutLine(Point a, Point b, Color colorA, Color colorB) { PutLine(a.ToVector2(), b.ToVector2(), colorA, colorB); }

    // Room for up to `wanted` lines (at least one) written in a row by the caller, as that many
    // PutLine calls would take it: a full queue is drawn first. Returns the first of their
    // vertices, two a line; `granted` is how many fit before the queue is full again, and every
    // one of them must be written. They share one depth, as consecutive lines do.
    Vertex* ReserveLines(int wanted, int& granted, float& depth)
    {
        if (buffCount == pointBufferSize)
            EndSubBatch();
        depth = layers.GetDepth(batchID);
        granted = std::min(wanted, pointBufferSize - buffCount);
        Vertex* first = &points[static_cast<size_t>(2 * buffCount)];
        buffCount += granted;
        return first;
    }

    void PutPixel(float x, float y, Color color) { PutLine(x, y, x + 1.0f, y + 1.0f, color, color); }
    void PutPixel(Vector2 p, Color color) { PutPixel(p.X, p.Y, color); }
    void PutPixel(Point p, Color color) { PutPixel(static_cast<float>(p.X), static_cast<float>(p.Y), color); }

    void PutCross(float x, float y, Color color, float size);
    void PutCross(Vector2 p, Color color, float size) { PutCross(p.X, p.Y, color, size); }

    void PutRect(float x, float y, float w, float h, Color c1, Color c2, Color c3, Color c4);
    void PutRect(float x, float y, float w, float h, Color color) { PutRect(x, y, w, h, color, color, color, color); }
    void PutRect(const Engine::FloatRect& r, Color color);
    void PutRect(const Engine::FloatRect& r, Color c1, Color c2, Color c3, Color c4);
    void PutRect(const Framework::Rectangle& r, Color color);
    void PutRect(const Framework::Rectangle& r, Color c1, Color c2, Color c3, Color c4);

    int BuffCount() const { return buffCount; }
    std::span<const Vertex> QueuedVertices() const { return {points.data(), static_cast<size_t>(2 * buffCount)}; }
    int32_t BatchID() const { return batchID; }
    Framework::Effect* PointEffect() const { return pointEffect; }
    const Framework::Matrix& GetMatrix() const { return matrix; }

    // The depth state of the line draws (the framework's default when none); an owner may
    // replace it.
    const Framework::DepthStencilState* depthStencilState = nullptr;

private:
    BatchRenderer& renderer;
    Framework::Effect* pointEffect;
    Framework::EffectParameter* matrixParameter = nullptr;
    Framework::Matrix matrix = Framework::Matrix::Identity();
    std::array<Vertex, 2 * pointBufferSize> points{};
    BatchLayerManager& layers;
    int buffCount = 0;
    bool isBatchActive = false;
    int32_t batchID;
};

} // namespace Zividuz::Graphics
