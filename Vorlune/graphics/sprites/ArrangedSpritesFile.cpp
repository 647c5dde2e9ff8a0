/*
 * Reads, checks, writes and renames the record of a sprite grid. The reading constructor and
 * ToBinary take the fields in the same order, so the two have to change together. Fault runs once
 * all fields are read, and its text becomes the reader's failure. The parent pointer is neither
 * stored nor described, so a grid fresh from the reader can't be renamed until its parent is set.
 */
#include "graphics/sprites/ArrangedSpritesFile.h"

#include "Reflection.h"
#include "TextExcerpt.h"
#include "VorluneModule.h"

#include "engine/errors/EngineException.h"
#include "graphics/sprites/ArrangedSingleSpriteInfoEnumerator.h"
#include "graphics/sprites/SpritesheetFile.h"

namespace Zividuz::Graphics {

// Members initialise in the order the class declares them, so moving a field in the header changes
// the order of reading.
ArrangedSpritesFile::ArrangedSpritesFile(Framework::ContentReader& input)
    : name(input.ReadString()), duration(input.ReadSingle()), material(input.ReadByte()),
      trimStart(input.ReadInt32()), trimEnd(input.ReadInt32()), rect(input), colsRows(input), pivotPixels(input),
      pivot(input), isPivotInPixels(input.ReadBoolean())
{
    if (const std::optional<std::string> fault = Fault())
        input.Fail(*fault);
}

// Signs are checked before the product, because -2 x -3 would pass as 6 cells. Zero columns or
// rows are accepted, as are trims that together exceed the cell count; such a grid just yields no
// frames.
std::optional<std::string> ArrangedSpritesFile::Fault() const
{
    const std::string where = " in grid \"" + Framework::TextExcerpt(name) + "\"";
    if (colsRows.x < 0 || colsRows.y < 0)
        return "negative columns or rows (" + std::to_string(colsRows.x) + " x " + std::to_string(colsRows.y) + ")" +
               where;
    if (CellCount() > maxCells)
        return std::to_string(CellCount()) + " cells exceed the limit of " + std::to_string(maxCells) + where;
    if (trimStart < 0 || trimEnd < 0)
        return "negative trim" + where;
    return std::nullopt;
}

// After the name come 4 + 1 + 4 + 4 + 16 + 8 + 8 + 8 + 1 = 54 bytes, the value of binarySize.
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
    // The entry goes only when it points to this grid, so another one indexed under the same name
    // stays findable.
    if (auto found = index.find(name); found != index.end() && found->second == this)
        index.erase(found);
    // The stored name can differ from newName, so callers read it back from the grid.
    name = parent->EnsureUniqueName(newName);
    index.emplace(name, this);
}

ArrangedSingleSpriteInfoEnumerator ArrangedSpritesFile::GetEnumerator() const
{
    return ArrangedSingleSpriteInfoEnumerator(*this);
}

void ArrangedSpritesFile::Describe(Reflection::TypeBuilder<ArrangedSpritesFile>& type)
{
    type.Name("Zividuz.Graphics.ArrangedSpritesFile", vorluneModule);
    type.Field("name", &ArrangedSpritesFile::name);
    type.Field("duration", &ArrangedSpritesFile::duration);
    type.Field("material", &ArrangedSpritesFile::material);
    type.Field("trimStart", &ArrangedSpritesFile::trimStart);
    type.Field("trimEnd", &ArrangedSpritesFile::trimEnd);
    type.Field("rect", &ArrangedSpritesFile::rect);
    type.Field("colsRows", &ArrangedSpritesFile::colsRows);
    type.Field("pivotPixels", &ArrangedSpritesFile::pivotPixels);
    type.Field("pivot", &ArrangedSpritesFile::pivot);
    type.Field("isPivotInPixels", &ArrangedSpritesFile::isPivotInPixels);
}

} // namespace Zividuz::Graphics
