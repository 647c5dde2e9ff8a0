#pragma once
// The start-up sheets whose art is not made yet: each holds one small placeholder sprite, so
// the game loads every sheet it lists; the subsystems that name sprites in them add their own
// (the particle effects' art in "Particles").
#include "SheetPacker.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace SheetPacker {

// The sheet names ("Objects", ..., "MenuXmas") with their animations, in loading order. "Menu"
// also holds the level title's sprites, drawn by the content generator with the default font
// baked under `contentRoot`.
std::vector<std::pair<std::string, std::vector<Animation>>> PlaceholderSheets(const std::filesystem::path& contentRoot);

// The page width a sheet is packed on: the menu backgrounds' pieces are wider than the others'.
int PlaceholderPageWidth(const std::string& sheet);

} // namespace SheetPacker
