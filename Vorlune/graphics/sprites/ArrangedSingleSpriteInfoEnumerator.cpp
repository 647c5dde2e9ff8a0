/*
 * Steps a column and row cursor through the grid, while a separate 64-bit index decides when the
 * run ends. The constructor works out cell size, pivot and material once, and MoveNext then moves
 * just the rectangle. The cursor starts at column -1, so MoveNext has to run before Current is
 * read.
 */
#include "graphics/sprites/ArrangedSingleSpriteInfoEnumerator.h"

#include "graphics/sprites/ArrangedSpritesFile.h"

#include <algorithm>

namespace Zividuz::Graphics {

ArrangedSingleSpriteInfoEnumerator::ArrangedSingleSpriteInfoEnumerator(const ArrangedSpritesFile& block)
    : arrangedSprites(&block),
      // Capped like a grid read from a file (which refuses negative trims), so a sheet built
      // in memory can't run for ever.
      count(std::min(block.CellCount() - block.trimEnd, ArrangedSpritesFile::maxCells)),
      index(std::max<int64_t>(block.trimStart, -ArrangedSpritesFile::maxCells) - 1)
{
    const int32_t columns = block.colsRows.x;
    const int32_t rows = block.colsRows.y;
    // Avoids dividing by zero; such a grid has no cells, so with non-negative trims the first
    // MoveNext returns false.
    if (columns == 0 || rows == 0)
        return;
    const float cw = block.rect.w / static_cast<float>(columns);
    const float ch = block.rect.h / static_cast<float>(rows);
    currentSprite.material = block.material;
    currentSprite.rect = SpriteRect(0.0f, 0.0f, cw, ch);
    currentSprite.pivotPixels =
        block.isPivotInPixels ? block.pivotPixels : SpritePoint(cw * block.pivot.x, ch * block.pivot.y);
    currentSprite.attachment = SpriteAttachmentFile(0.0f, 0.0f, 1.0f, 0.0f);
}

bool ArrangedSingleSpriteInfoEnumerator::MoveNext()
{
    const ArrangedSpritesFile& block = *arrangedSprites;
    ++x;
    if (x >= block.colsRows.x) {
        x = 0;
        ++y;
    }
    // For 4 x 2 cells, trimStart 1 and trimEnd 2, count is 6 and index runs from 1 to 5: five
    // frames.
    ++index;
    currentSprite.rect.x = block.rect.x + static_cast<float>(x) * currentSprite.rect.w;
    currentSprite.rect.y = block.rect.y + static_cast<float>(y) * currentSprite.rect.h;
    return index < count;
}

void ArrangedSingleSpriteInfoEnumerator::Reset()
{
    x = -1;
    y = 0;
}

} // namespace Zividuz::Graphics
