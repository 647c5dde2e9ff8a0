#pragma once
// The game's tile set: the picture of 16 × 16 tiles and the Tiled tile-set file describing each
// tile's kind, flags and collision shape, made from one table so the two always agree.
#include "ContentGenerator.h"

#include <string>

namespace ContentGenerator {

constexpr int tileSetTiles = 16; // across and down

Picture TileSetPicture();
std::string TileSetJson();

} // namespace ContentGenerator
