#pragma once
#include "graphics/sprites/SpritePoint.h"
#include "graphics/sprites/SpritePointInt.h"
#include "graphics/sprites/SpriteRect.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Reflection {
template <class T>
class TypeBuilder;
}

namespace Zividuz::Graphics {

class ArrangedSingleSpriteInfoEnumerator;
class SpritesheetFile;

// An animation laid out as a grid of equal cells inside one rectangle of the page; its frames
// are the cells in row order.
class ArrangedSpritesFile {
public:
    // Bytes of one record after its name in the binary form.
    static constexpr std::size_t binarySize = 54;
    // Cells one grid may have. Sheets come from mods too, and every cell becomes a sprite.
    static constexpr int64_t maxCells = 65536;

    SpritesheetFile* parent = nullptr;
    std::string name;
    float duration = 1.0f;
    uint8_t material = 0;
    int32_t trimStart = 0;
    int32_t trimEnd = 0;
    SpriteRect rect;
    SpritePointInt colsRows{1, 1};
    SpritePoint pivotPixels{1.0f, 1.0f};
    SpritePoint pivot{0.5f, 0.5f};
    bool isPivotInPixels = false;

    ArrangedSpritesFile() = default;
    // Refuses negative columns, rows or trims and grids of more than maxCells cells.
    explicit ArrangedSpritesFile(Framework::ContentReader& input);

    void ToBinary(Framework::ContentWriter& output) const;
    // Columns × rows without overflow.
    int64_t CellCount() const { return static_cast<int64_t>(colsRows.x) * colsRows.y; }
    // Why the grid may not be cut into cells (negative columns, rows or trims, more than
    // maxCells cells); nothing when it may.
    std::optional<std::string> Fault() const;
    // Renames within the parent sheet, keeping the sheet's names distinct.
    void Rename(const std::string& newName);
    ArrangedSingleSpriteInfoEnumerator GetEnumerator() const;
    static void Describe(Reflection::TypeBuilder<ArrangedSpritesFile>& type);
};

} // namespace Zividuz::Graphics
