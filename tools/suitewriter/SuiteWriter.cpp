/*
 * Turns a page, its sheet and the animation entries into one block of bytes. All ranges are
 * checked before the first value is written, then fields go out in a fixed order, with a count
 * ahead of the pixels, the sheet and the entries so that a reader knows where each ends. A reader
 * must take the fields in that same order and width. The second overload only unpacks a packed
 * sheet into the first.
 */
#include "SuiteWriter.h"

#include "ContentWriter.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace SuiteWriter {

namespace {

// Refuses a size above 2147483647, which the cast would otherwise turn into a wrong count.
int32_t Count(std::size_t n, const char* what)
{
    if (n > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        throw std::runtime_error(std::string("too many ") + what + " for a suite: " + std::to_string(n));
    return static_cast<int32_t>(n);
}

} // namespace

std::vector<uint8_t> Write(int width, int height, std::span<const uint8_t> rgba,
                           const Zividuz::Graphics::SpritesheetFile& sheet,
                           const std::vector<Zividuz::Graphics::AnimationSuiteEntry>& entries)
{
    constexpr int maxSide = std::numeric_limits<int16_t>::max();
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        throw std::runtime_error("a suite's page must be 1 to 32767 pixels a side, not " + std::to_string(width) +
                                 " x " + std::to_string(height));
    // Widened before multiplying, since a page of 32767 x 32767 needs 4294705156 bytes, more than
    // an int holds. Such a page passes the side check but is refused by Count.
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (rgba.size() != pixelBytes)
        throw std::runtime_error("a " + std::to_string(width) + " x " + std::to_string(height) + " page needs " +
                                 std::to_string(pixelBytes) + " pixel bytes, not " + std::to_string(rgba.size()));
    // The rate is stored in one byte, so 256 would be written as 0 without this check.
    for (const auto& entry : entries)
        if (entry.framerate < 0 || entry.framerate > 255)
            throw std::runtime_error("the frame rate of \"" + entry.name + "\" (" + std::to_string(entry.framerate) +
                                     ") does not fit in one byte");

    const std::vector<uint8_t> sheetBytes = sheet.SaveToMemory();
    Framework::ContentWriter output;
    output.WriteInt16(static_cast<int16_t>(width));
    output.WriteInt16(static_cast<int16_t>(height));
    output.WriteInt32(Count(pixelBytes, "pixel bytes"));
    output.WriteBytes(rgba);
    output.WriteInt32(Count(sheetBytes.size(), "sheet bytes"));
    output.WriteBytes(sheetBytes);
    output.WriteInt32(Count(entries.size(), "entries"));
    for (const auto& entry : entries) {
        output.WriteString(entry.name);
        output.WriteByte(static_cast<uint8_t>(entry.framerate));
        output.WriteBoolean(entry.isTransition);
    }
    return output.TakeData();
}

std::vector<uint8_t> Write(const SheetPacker::PackedSheet& packed,
                           const std::vector<Zividuz::Graphics::AnimationSuiteEntry>& entries)
{
    // The sheet is dereferenced here, so the packed result must hold one.
    return Write(packed.page.width, packed.page.height, packed.page.rgba, *packed.sheet, entries);
}

} // namespace SuiteWriter
