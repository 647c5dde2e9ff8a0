/*
 * Queues coloured lines in a fixed array and hands them to the renderer when the array fills, on
 * Flush or at End. Begin must come first: it sets the matrix that the queued lines are drawn with,
 * and Begin, Flush and End throw a batch error when called out of turn. Crosses and rectangles are
 * broken down into single lines.
 */
#include "graphics/PixelBatch.h"
#include "Effect.h"
#include "graphics/BatchError.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchRenderer.h"

namespace Zividuz::Graphics {

PixelBatch::PixelBatch(BatchRenderer& renderer, Framework::Effect* pointEffect, BatchLayerManager& layers)
    : renderer(renderer), pointEffect(pointEffect), layers(layers), batchID(layers.GenerateBatchID())
{
    // Without an effect the parameter stays null and Begin skips the upload.
    if (pointEffect != nullptr)
        matrixParameter = pointEffect->Parameters()["WorldViewProjection"];
}

void PixelBatch::AssertActive() const
{
    if (!isBatchActive)
        ThrowBatchError("PixelBatch: please call Begin() before calling End().");
}

void PixelBatch::AssertNotActive() const
{
    if (isBatchActive)
        ThrowBatchError("PixelBatch: please call End() before calling Begin().");
}

void PixelBatch::ValidateFrameEnd() const
{
    if (isBatchActive)
        ThrowBatchError("PixelBatch: please call End() before the end of the frame.");
}

void PixelBatch::Begin(const Framework::Matrix& newMatrix)
{
    AssertNotActive();
    isBatchActive = true;
    matrix = newMatrix;
    if (matrixParameter != nullptr)
        matrixParameter->SetValue(matrix);
    // Each batch starts empty, so lines still queued from outside a batch are dropped.
    buffCount = 0;
}

void PixelBatch::End()
{
    AssertActive();
    EndSubBatch();
    isBatchActive = false;
}

void PixelBatch::Flush()
{
    AssertActive();
    EndSubBatch();
}

void PixelBatch::EndSubBatch()
{
    // An empty queue costs no draw call, so Flush may be called freely.
    if (buffCount == 0)
        return;
    renderer.DrawLines(*this);
    buffCount = 0;
}

void PixelBatch::PutLine(float x1, float y1, float x2, float y2, Color color1, Color color2)
{
    // Drawing the full queue first keeps the index in range: the 500th line has i = 499 and fills
    // vertices 998 and 999.
    if (buffCount == pointBufferSize)
        EndSubBatch();
    const int i = buffCount++;
    // One depth serves both ends, so a line lies flat in its layer.
    const float z = layers.GetDepth(batchID);
    points[static_cast<size_t>(2 * i)] = {{x1, y1, z}, color1};
    points[static_cast<size_t>(2 * i + 1)] = {{x2, y2, z}, color2};
}

void PixelBatch::PutCross(float x, float y, Color color, float size)
{
    const float half = size * 0.5f;
    PutLine(x - half, y - half, x + half, y + half, color, color);
    PutLine(x - half, y + half, x + half, y - half, color, color);
}

void PixelBatch::PutRect(float x, float y, float w, float h, Color c1, Color c2, Color c3, Color c4)
{
    // A rectangle at (10, 20) sized 5 by 4 gets its top edge from (11, 21) to (15, 21) and its
    // right edge down to (15, 24).
    PutLine(x + 1.0f, y + 1.0f, x + w, y + 1.0f, c1, c2);
    PutLine(x + w, y + 1.0f, x + w, y + h, c2, c3);
    PutLine(x + w, y + h, x + 1.0f, y + h, c3, c4);
    PutLine(x + 1.0f, y + h, x + 1.0f, y, c4, c1);
}

void PixelBatch::PutRect(const Engine::FloatRect& r, Color color)
{
    PutRect(r, color, color, color, color);
}

void PixelBatch::PutRect(const Engine::FloatRect& r, Color c1, Color c2, Color c3, Color c4)
{
    PutRect(r.position.X, r.position.Y, r.size.X, r.size.Y, c1, c2, c3, c4);
}

void PixelBatch::PutRect(const Framework::Rectangle& r, Color color)
{
    PutRect(r, color, color, color, color);
}

void PixelBatch::PutRect(const Framework::Rectangle& r, Color c1, Color c2, Color c3, Color c4)
{
    PutRect(static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.Width),
            static_cast<float>(r.Height), c1, c2, c3, c4);
}

} // namespace Zividuz::Graphics
