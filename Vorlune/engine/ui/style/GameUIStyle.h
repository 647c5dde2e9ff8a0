#pragma once
// The game's stylesheet: every named style of the menus, popups, save slots, settings and
// key-binding rows, and the sounds of those controls. The colours follow the active mod's menu
// colours when it has its own.
#include "engine/ui/style/Stylesheet.h"

#include "Color.h"

#include <array>
#include <optional>

namespace Zividuz::Graphics {
class SpritesheetContainer;
}

namespace Zividuz::Engine::UI {

// A mod's own menu colours, each component 0 to 1 (red, green, blue, alpha).
struct MenuColours {
    std::array<float, 4> normal{};
    std::array<float, 4> active{};
    std::array<float, 4> selected{};
};

class GameUIStyle : public Stylesheet {
public:
    struct Palette {
        Framework::Color normal, active, selected, label, disabled, arrowDisabled, hover;
    };

    // `modColours`: set only while the active mod's menu mode asks for its own colours. The
    // box sprites come from the "Menu" sheet; a missing one fails with the registry's error.
    GameUIStyle(IUIHost& manager, const Graphics::SpritesheetContainer& sprites,
                const std::optional<MenuColours>& modColours = std::nullopt);

    static Palette MakePalette(const std::optional<MenuColours>& modColours);
    const Palette& Colours() const { return palette; }

private:
    Palette palette;
};

} // namespace Zividuz::Engine::UI
