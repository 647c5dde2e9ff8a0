#pragma once

#include <imgui.h>

namespace Glue {

class ImGuiRenderer;

// Puts the built-in interface font into Dear ImGui's atlas.
class FontLoader {
public:
    // Latin-1, Latin Extended-A up to 0x0180, and Greek on to 0x1E00; 0 ends the list.
    // The ellipsis ends the descriptions the library cuts short.
    static constexpr ImWchar codepages[] = {0x0020, 0x00FF, 0x0100, 0x0180, 0x0370, 0x1E00, 0x2026, 0x2026, 0};

    // Throws std::runtime_error when the font is not built in.
    static void LoadFonts(ImGuiRenderer& guiRenderer);
};

} // namespace Glue
