/*
 * Reads one grid of sprites from a sheet's binary form, checks it, writes it back and renames it
 * within its sheet. The constructor and ToBinary form a pair: a field added to one must be added
 * to the other at the same place.
 */
#include "graphics/ArrangedSpritesFile.h"

#include "engine/EngineException.h"
#include "graphics/ArrangedSingleSpriteInfoEnumerator.h"
#include "graphics/SpritesheetFile.h"

namespace Zividuz::Graphics {

// Members are initialised in the order the class declares them, so that order must match the
// stream.
ArrangedSpritesFile::ArrangedSpritesFile(Framework::ContentReader& input)
    : name(input.ReadString()), duration(input.ReadSingle()), material(input.ReadByte()),
      trimStart(input.ReadInt32()), trimEnd(input.ReadInt32()), rect(input), colsRows(input), pivotPixels(input),
      pivot(input), isPivotInPixels(input.ReadBoolean())
{
    const std::string where = " in grid \"" + name + "\"";
    // Checked before the cell count, since two negatives such as -2 x -3 multiply to a
    // valid-looking 6.
    if (colsRows.x < 0 || colsRows.y < 0)
        input.Fail("negative columns or rows (" + std::to_string(colsRows.x) + " x " + std::to_string(colsRows.y) +
                   ")" + where);
    if (CellCount() > maxCells)
        input.Fail(std::to_string(CellCount()) + " cells exceed the limit of " + std::to_string(maxCells) + where);
    if (trimStart < 0 || trimEnd < 0)
        input.Fail("negative trim" + where);
}

void ArrangedSpritesFile::ToBinary(Framework::ContentWriter& output) const
{
    output.WriteString(name);
    output.WriteSingle(duration);
    output.WriteByte(material);
    output.WriteInt32(trimStart);
    output.WriteInt32(trimEnd);
    rect.ToBinary(output);
    colsRows.ToBinary(output);
    pivotPixels.ToBinary(output);
    pivot.ToBinary(output);
    output.WriteBoolean(isPivotInPixels);
}

void ArrangedSpritesFile::Rename(const std::string& newName)
{
    if (!parent)
        throw Engine::EngineException("A grid of sprites can only be renamed inside a sheet.");
    auto& index = parent->spriteByNames;
    // The entry is erased only if it points to this grid, and before the new name is made unique.
    if (auto found = index.find(name); found != index.end() && found->second == this)
        index.erase(found);
    name = parent->EnsureUniqueName(newName);
    index.emplace(name, this);
}

ArrangedSingleSpriteInfoEnumerator ArrangedSpritesFile::GetEnumerator() const
{
    return ArrangedSingleSpriteInfoEnumerator(*this);
}

} // namespace Zividuz::Graphics
