/*
 * Sends the queues of the sprite sheets and the pixel batch to the device. Each draw first checks
 * its effect, then sets device states and issues one call per pass. The states stay set
 * afterwards, and the blend state is left as the caller set it.
 */
#include "graphics/DeviceBatchRenderer.h"
#include "Effect.h"
#include "GraphicsDevice.h"
#include "graphics/BatchError.h"
#include "graphics/BatchStates.h"

namespace Zividuz::Graphics {

void DeviceBatchRenderer::DrawSheet(const FastSpriteBatch::SpriteSheet& sheet)
{
    Framework::Effect* effect = sheet.CurrentEffect();
    if (effect == nullptr || sheet.MatrixParameter() == nullptr || sheet.TextureParameter() == nullptr)
        ThrowBatchError("FastSpriteBatch: the effect needs the parameters \"WorldViewProjection\" and \"Texture\".");
    // Parameters are set before the passes run, because Apply is what hands their values to the
    // device.
    sheet.MatrixParameter()->SetValue(sheet.GetMatrix());
    sheet.TextureParameter()->SetValue(sheet.Texture());
    device.SetRasterizerState(CullNoneScissorTestRasterizerState());
    const Framework::DepthStencilState* depth = sheet.Parent().GetDepthStencilState();
    // Without a state of its own the batch gets the default one, which tests and writes depth, so
    // overlap follows the sublayers and not the order of the sheets.
    device.SetDepthStencilState(depth != nullptr ? *depth : Framework::DepthStencilState::Default());
    const auto vertices = sheet.QueuedVertices();
    const std::span<const uint16_t> indices(FastSpriteBatch::Indices());
    const int count = static_cast<int>(vertices.size());
    for (auto& pass : effect->CurrentTechnique().Passes()) {
        pass.Apply();
        // Four vertices make two triangles, so 8 vertices give 4. The index list covers a full
        // queue, and this count limits how much of it is read.
        device.DrawUserIndexedPrimitives(Framework::PrimitiveType::TriangleList, vertices, 0, count, indices, 0,
                                         count / 2);
    }
}

void DeviceBatchRenderer::DrawLines(const PixelBatch& batch)
{
    Framework::Effect* effect = batch.PointEffect();
    if (effect == nullptr)
        ThrowBatchError("PixelBatch: no effect to draw the lines with.");
    device.SetRasterizerState(CullNoneScissorTestRasterizerState());
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    device.SetDepthStencilState(batch.depthStencilState != nullptr ? *batch.depthStencilState
                                                                   : Framework::DepthStencilState::Default());
    const auto vertices = batch.QueuedVertices();
    for (auto& pass : effect->CurrentTechnique().Passes()) {
        pass.Apply();
        // A line list takes two vertices for each line, and BuffCount is passed as the number of
        // lines.
        device.DrawUserPrimitives(Framework::PrimitiveType::LineList, vertices, 0, batch.BuffCount());
    }
}

} // namespace Zividuz::Graphics
