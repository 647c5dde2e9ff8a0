#pragma once
// The upload tool's built-in pictures and its template's tile set, drawn from code: the same
// bytes on every run. Paths are relative to Oskvell/Resources.
#include "ContentGenerator.h"

#include <vector>

namespace ContentGenerator {

// "Icon.bmp", "Template/image.png" (512 x 512), "Template/logo.png" (512 x 96),
// "Template/menu.png" (640 x 360), and the game's tile set as the template's
// "Template/TileSets/tiles-editor.png" with its "Template/TileSets/tiles.json", and the
// object templates under "Template/Templates".
std::vector<GeneratedFile> ToolFiles();
std::size_t ObjectTemplateCount();

} // namespace ContentGenerator
