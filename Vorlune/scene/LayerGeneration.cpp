// A tile layer's look: the distance field, the pixel mask and the 256-pixel blocks generated on
// the worker pool and uploaded through the colour correction on the main thread.
#include "scene/Layer.h"

#include "engine/display/IntermediateTexturePool.h"
#include "engine/services/IEngine.h"
#include "ContentManager.h"
#include "engine/services/GameSystem.h"
#include "engine/output/Out.h"
#include "engine/threads/EngineThreadPool.h"
#include "engine/threads/Stopwatch.h"
#include "scene/Chamber.h"

#include "BlendState.h"
#include "Effect.h"
#include "GraphicsDevice.h"
#include "RenderTarget2D.h"
#include "SpriteBatch.h"

#include <algorithm>
#include <any>

namespace Zividuz::Scene {

using Framework::Point;
using Framework::Rectangle;

// Sets how fast depth grows through a tile. The first match wins, so a decoration without a
// collision mask weighs 1.8 even when it also has an overlay.
float Layer::GetDistanceWeight(const LayerTileData& data)
{
    if (data.typeInt >= TileTypeLimits::DECORATION_MIN && data.mask == Physics::CollisionMask{})
        return 1.8f;
    if (data.overlayTypeInt != 0)
        return 1.5f;
    return 1.0f;
}

// Fills solidDistance with signed depths: occluding tiles count up from the nearest open tile or
// map edge, open tiles count down from -1. Each row is swept right then left, each column down
// then up, and each later sweep keeps the value nearer the border. Three open tiles between walls
// get -1, -2, -3 from the first sweep and -1, -2, -1 after the second.
void Layer::ComputeDistances()
{
    const int32_t w = totalArea.Width, h = totalArea.Height;
    // One pass over a line of tiles; the sum starts again wherever open and occluding meet.
    const auto pass = [&](int32_t start, int32_t stride, int32_t count, bool first) {
        float sum = 0;
        bool previousOpen = false;
        for (int32_t k = 0; k < count; ++k) {
            LayerTileData& tile = tiles[static_cast<std::size_t>(start + k * stride)];
            const bool open = tile.occlusion == 0;
            if (k > 0 && open != previousOpen)
                sum = 0;
            previousOpen = open;
            // The factor is 1/1024, so a full tile of occlusion 255 and weight 1 adds about 0.25,
            // and four such tiles in a row reach nearly 1.
            const float step = open ? 0.0f : GetDistanceWeight(tile) * static_cast<float>(tile.occlusion) * 0.0009765625f;
            if (first)
                sum = open ? sum - 1 : sum + step;
            else
                sum = open ? std::max(tile.solidDistance, sum - 1) : std::min(tile.solidDistance, sum + step);
            tile.solidDistance = sum;
        }
    };
    for (int32_t y = 0; y < h; ++y) {
        pass(y * w, 1, w, true);
        pass(y * w + w - 1, -1, w, false);
    }
    for (int32_t x = 0; x < w; ++x) {
        pass(x, w, h, false);
        pass(x + (h - 1) * w, -w, h, false);
    }
}

// Takes the depth from another layer's occlusion in place of the sweeps: 16 gives 0.5, and 32 or
// more gives the cap of 1. Tiles are paired by index, so positions agree only if both layers have
// the same width.
void Layer::OccludeByLayer(const Layer& layer)
{
    const std::size_t count = std::min(tiles.size(), layer.tiles.size());
    for (std::size_t i = 0; i < count; ++i)
        tiles[i].solidDistance = std::min(1.0f, static_cast<float>(layer.tiles[i].occlusion) * 0.03125f);
}

// Runs on the thread that uses the graphics device and returns after the last block is flushed.
// That wait matters, because the slots point at generator and the workers read it.
void Layer::Generate(bool computeInnerShadow, const LookGenerator& generator, Point chamberOffset, Point chamberSize)
{
    const int32_t wc = chamberSize.X, hc = chamberSize.Y;
    Framework::GraphicsDevice* device = game ? game->Engine().Device() : nullptr;
    if (device && !generatorBatch) {
        colorCorrectionEffect = &game->Engine().Content().Load<Framework::Effect>("Effects/LevelLayerColorCorrection");
        generatorBatch = std::make_unique<Framework::SpriteBatch>(*device);
    }
    if (colorCorrectionEffect) {
        const std::array<float, 3> correction = ColorCorrection(generator.Config());
        const char* names[] = {"Hue", "Saturation", "Value"};
        for (std::size_t i = 0; i < 3; ++i)
            if (Framework::EffectParameter* p = colorCorrectionEffect->Parameters()[names[i]])
                p->SetValue(correction[i]);
    }
    Engine::Stopwatch stopwatch;
    stopwatch.Restart();

    if (computeInnerShadow)
        ComputeDistances();
    else if (occlusionLayer)
        OccludeByLayer(*occlusionLayer);
    GenerateCollisionMask();

    // Workers write GENERATED into their own tiles while others test those tiles as neighbours.
    typeSnapshot.resize(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i)
        typeSnapshot[i] = tiles[i].typeInt;
    isSnapshotTaken = true;

    const ChamberTextureGraphics* graphics = currentGraphics && currentGraphics->IsAllocated() ? currentGraphics : nullptr;
    // The extra column and row cover a partial last block. A chamber 600 pixels wide has 2 whole
    // blocks and one of 88; at 512 the third comes out empty and is skipped below.
    int32_t cols = (wc >> textureBits) + 1, rows = (hc >> textureBits) + 1;
    if (graphics) {
        cols = std::min(graphics->TextureCols(), cols);
        rows = std::min(graphics->TextureRows(), rows);
    }
    // Each task owns one slot and one result until the batch is flushed, so the slot count is the
    // batch size: 20 blocks on 8 slots go out as 8, 8 and 4.
    const int32_t slots = static_cast<int32_t>(generatorData.size());
    int32_t taskIndex = 0;
    if (collisionMask && wc > 0 && hc > 0)
        for (int32_t ty = 0; ty < rows; ++ty)
            for (int32_t tx = 0; tx < cols; ++tx) {
                const Rectangle sub = Rectangle::Intersect(Rectangle(0, 0, wc, hc),
                                                           Rectangle(tx * textureSize, ty * textureSize, textureSize, textureSize));
                if (sub.Width <= 0 || sub.Height <= 0)
                    continue;
                const Rectangle local(sub.X - tx * textureSize, sub.Y - ty * textureSize, sub.Width, sub.Height);
                GeneratorThreadData& slot = generatorData[static_cast<std::size_t>(taskIndex)];
                GeneratorThreadResult& result = generatorResults[static_cast<std::size_t>(taskIndex)];
                slot.collisionMask = collisionMask;
                slot.textureData = result.textureData.data();
                slot.generator = &generator;
                slot.subRect = local;
                slot.collisionWidth = collisionWidth;
                slot.collisionHeight = collisionHeight;
                slot.pixelOffset = chamberOffset;
                slot.textureX = tx;
                slot.textureY = ty;
                generator.GenerateThreadRandom(tx, ty, slot.randoms);
                Framework::RenderTarget2D* target =
                    graphics ? graphics->Textures()[static_cast<std::size_t>(ty * graphics->TextureCols() + tx)] : nullptr;
                if (device && target) {
                    device->SetRenderTarget(target);
                    device->Clear(Framework::Color(0, 0, 0, 0));
                    device->SetRenderTarget(nullptr);
                }
                // The task holds the address of slot, so neither the slot nor its pixel buffer may
                // be touched again before FlushTaskBatch has waited.
                pool.AsyncDo([](const std::any& data) { GeneratePart(*std::any_cast<GeneratorThreadData*>(data)); }, &slot);
                result.texture = target;
                result.textureBounds = local;
                if (++taskIndex == slots)
                    FlushTaskBatch(taskIndex);
            }
    FlushTaskBatch(taskIndex);
    isSnapshotTaken = false;

    const Engine::Out::Values line{"Layer generated in:", Engine::Out::ToText(stopwatch.ElapsedMilliseconds() / 1000.0), "s,",
                                   Engine::Out::ToText(pool.PoolSize()), "threads."};
    Engine::Out::WriteToConsole(0, "", &line);
}

// Waits for the pool, then hands over the batch in task order on the calling thread, which keeps
// device calls off the workers. Setting currentTask to 0 lets Generate reuse the slots from the
// start.
void Layer::FlushTaskBatch(int32_t& currentTask)
{
    pool.WaitForAll();
    for (int32_t i = 0; i < currentTask; ++i)
        FlushResult(generatorResults[static_cast<std::size_t>(i)], generatorData[static_cast<std::size_t>(i)]);
    if (Framework::GraphicsDevice* device = game ? game->Engine().Device() : nullptr; device && currentTask > 0)
        device->SetRenderTarget(nullptr);
    currentTask = 0;
}

// The listener gets the raw pixels, before colour correction and even without a device. The rest
// copies them to a scratch texture and draws that through the effect into the block's own target.
void Layer::FlushResult(GeneratorThreadResult& result, const GeneratorThreadData& data)
{
    if (blockListener)
        blockListener(data.textureX, data.textureY, result);
    Framework::GraphicsDevice* device = game ? game->Engine().Device() : nullptr;
    Engine::IntermediateTexturePool* scratchPool = game ? game->Engine().IntermediateTextures() : nullptr;
    if (!device || !scratchPool || !result.texture || !generatorBatch)
        return;
    Framework::Texture2D& scratch = scratchPool->Get();
    device->SetRenderTarget(nullptr);
    const Rectangle& bounds = result.textureBounds;
    // The pixels lie packed in rows of bounds.Width, the stride GeneratePart writes with; a block
    // 88 wide and 256 high hands over 22528 values.
    scratch.SetData(0, bounds,
                    std::span<const uint32_t>(result.textureData.data(),
                                              static_cast<std::size_t>(bounds.Width) * static_cast<std::size_t>(bounds.Height)));
    device->SetRenderTarget(result.texture);
    device->Clear(Framework::Color(0, 0, 0, 0));
    generatorBatch->Begin(Framework::SpriteSortMode::Immediate, nullptr, nullptr, nullptr, nullptr, colorCorrectionEffect);
    generatorBatch->Draw(scratch, Rectangle(0, 0, textureSize, textureSize), Framework::Color::White());
    generatorBatch->End();
}

// Worker side of Generate: it has no layer at hand, so what it needs comes through data. It goes
// one row of tiles at a time, first preparing the state of each tile in the row and then drawing
// that row's pixel lines from those states.
void Layer::GeneratePart(GeneratorThreadData& data)
{
    const LookGenerator& generator = *data.generator;
    const int32_t ox = textureSize * data.textureX, oy = textureSize * data.textureY;
    const Rectangle sub = data.subRect;
    const Point offset = data.pixelOffset;
    const int32_t cw = data.collisionWidth, ch = data.collisionHeight;
    const int32_t x0 = std::max(0, ox + sub.X), y0 = std::max(0, oy + sub.Y);
    const int32_t x1 = std::min(cw - 1, ox + sub.X + sub.Width - 1), y1 = std::min(ch - 1, oy + sub.Y + sub.Height - 1);
    if (x1 < x0 || y1 < y0)
        return;
    const int32_t cx0 = x0 >> 4, cx1 = x1 >> 4, cy0 = y0 >> 4, cy1 = y1 >> 4;
    for (int32_t cy = cy0; cy <= cy1; ++cy) {
        for (int32_t cx = cx0; cx <= cx1; ++cx) {
            // Counted from the block's first tile, so a 256-pixel block uses indices 0 to 15
            // whatever its place in the chamber.
            LookGenerator::GeneratorState& state = data.state[static_cast<std::size_t>(cx - cx0)];
            state.Clear();
            generator.TileGenerator(cx + (offset.X >> 4), cy + (offset.Y >> 4), state, data.randoms, true);
        }
        // Cuts the tile row to the block. x1 is inclusive, so x1 - x0 is 255 for a full block; the
        // target index counts from the block's top while the mask index counts from the chamber's.
        for (int32_t py = std::max(y0, 16 * cy); py <= std::min(y1, 16 * cy + 15); ++py)
            generator.PixelGenerator(data.textureData, data.collisionMask, x0, py, x1 - x0, (py - y0) * sub.Width,
                                     py * cw + x0, offset, data.state.data(), true);
    }
}

} // namespace Zividuz::Scene
