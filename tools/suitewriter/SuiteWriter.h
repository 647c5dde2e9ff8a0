#pragma once
// Writes a compiled animation suite: the page's pixels, its sheet in binary form and the list
// of its animations, as the game's suite reader takes them from Animations/<name>.suite.
#include "SheetPacker.h"
#include "animation/AnimationSuiteEntry.h"
#include "graphics/sprites/SpritesheetFile.h"

#include <cstdint>
#include <span>
#include <vector>

namespace SuiteWriter {

// `rgba` holds width × height pixels of 4 bytes, rows from the top. Throws std::runtime_error
// when the size does not fit the format (1 to 32767 pixels a side), the pixels do not match it,
// or a frame rate lies outside 0 to 255.
std::vector<uint8_t> Write(int width, int height, std::span<const uint8_t> rgba,
                           const Zividuz::Graphics::SpritesheetFile& sheet,
                           const std::vector<Zividuz::Graphics::AnimationSuiteEntry>& entries);
std::vector<uint8_t> Write(const SheetPacker::PackedSheet& packed,
                           const std::vector<Zividuz::Graphics::AnimationSuiteEntry>& entries);

} // namespace SuiteWriter
