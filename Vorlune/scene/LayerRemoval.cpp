// Removing foreground tiles: their records, and their strips of the current chamber's looks.
#include "scene/Layer.h"

#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "scene/Chamber.h"

#include "BlendState.h"
#include "DepthStencilState.h"
#include "GraphicsDevice.h"
#include "RenderTarget2D.h"
#include "SamplerState.h"
#include "SpriteBatch.h"

#include <algorithm>

namespace Zividuz::Scene {

// Changes the record only; the pixels are left to ClearTextureAtTiles. The tile ends up with full
// occlusion, which ComputeDistances reads as solid, so the new values are set after Clear. An
// index outside the layer is ignored.
void Layer::RemoveTile(int32_t tileIndex)
{
    if (tileIndex < 0 || tileIndex >= count)
        return;
    LayerTileData& tile = tiles[static_cast<std::size_t>(tileIndex)];
    tile.Clear();
    tile.typeInt = static_cast<int32_t>(TileType::OCCLUSION);
    tile.occlusion = 255;
    tile.isOccupied = true;
}

// Works out which strips of which blocks the runs cover, then draws clearTexture over them. The
// list is returned even when there is nothing to draw on, and it is a member that the next call
// empties.
const std::vector<Layer::TileTextureToRemove>& Layer::ClearTextureAtTiles(const Framework::Texture2D* clearTexture,
                                                                          const std::vector<TileRun>& tilesToRemove)
{
    tileTexturesToRemove.clear();
    if (!collisionMask)
        return tileTexturesToRemove;
    // Without graphics the block count is rounded up from the mask size: 600 pixels give 3 blocks
    // of 256.
    const int32_t cols = currentGraphics ? currentGraphics->TextureCols() : (collisionWidth + textureSize - 1) >> textureBits;
    const int32_t rows = currentGraphics ? currentGraphics->TextureRows() : (collisionHeight + textureSize - 1) >> textureBits;
    const int32_t ox = currentChamberOffset.X, oy = currentChamberOffset.Y;
    for (const TileRun& run : tilesToRemove) {
        // Only the part of the run inside the layer.
        const int32_t first = std::max(run.x, 0);
        // Added in 64 bits so a huge width cannot overflow before it is cut; x -2 with width 5
        // keeps tiles 0 to 2.
        const int64_t last = std::min<int64_t>(static_cast<int64_t>(run.x) + run.width, totalArea.Width);
        if (run.y < 0 || run.y >= totalArea.Height || last <= first)
            continue;
        const int32_t left = first * tileSize - ox, right = static_cast<int32_t>(last) * tileSize - ox, top = run.y * tileSize - oy;
        const int32_t ty = top >> textureBits;
        if (top < 0 || ty >= rows)
            continue;
        // Uses right - 1 so a run ending on a block border stays out of the next block. With left
        // 240 and right 272 the run gives two entries, at x 240 in block 0 and x -16 in block 1,
        // both 32 wide.
        const int32_t minX = std::max(0, left >> textureBits), maxX = std::min(cols - 1, (right - 1) >> textureBits);
        for (int32_t tx = minX; tx <= maxX; ++tx)
            tileTexturesToRemove.push_back({ty * cols + tx, Framework::Point(left - tx * textureSize, top - ty * textureSize),
                                            right - left});
    }
    std::stable_sort(tileTexturesToRemove.begin(), tileTexturesToRemove.end(), TileTextureToRemove::comparison);

    Framework::GraphicsDevice* device = game ? game->Engine().Device() : nullptr;
    if (!device || !clearTexture || !currentGraphics || !currentGraphics->IsAllocated())
        return tileTexturesToRemove;
    if (!generatorBatch)
        generatorBatch = std::make_unique<Framework::SpriteBatch>(*device);
    const std::vector<Framework::RenderTarget2D*>& textures = currentGraphics->Textures();
    int32_t open = -1;
    for (const TileTextureToRemove& cut : tileTexturesToRemove) {
        // A deferred batch draws at End, so the old batch must end while its own target is still
        // bound. A new batch opens whenever the index changes, which is why the list is sorted
        // first.
        if (cut.textureIndex != open) {
            if (open >= 0)
                generatorBatch->End();
            open = cut.textureIndex;
            device->SetRenderTarget(textures[static_cast<std::size_t>(open)]);
            generatorBatch->Begin(Framework::SpriteSortMode::Deferred, &MaskDestruction(),
                                  &Framework::SamplerState::PointClamp(), &Framework::DepthStencilState::None(), nullptr,
                                  nullptr);
        }
        generatorBatch->Draw(*clearTexture, Framework::Rectangle(cut.position.X, cut.position.Y, cut.width, tileSize),
                             Framework::Color::White());
    }
    if (open >= 0) {
        generatorBatch->End();
        device->SetRenderTarget(nullptr);
    }
    return tileTexturesToRemove;
}

} // namespace Zividuz::Scene
