#pragma once
#include "engine/services/ISoundSystem.h"
#include "engine/ui/style/StylesheetContext.h"

namespace Zividuz::Engine::UI {

// The sounds of a control: buttons play activate and select, the menu items the actions.
// An empty description plays nothing.
struct SoundStyleDescription {
    StylesheetContext context = StylesheetContext::ANY;
    SoundDescription onActivate;
    SoundDescription onSelect;
    SoundDescription onAction;
    SoundDescription onAltAction;
};

} // namespace Zividuz::Engine::UI
