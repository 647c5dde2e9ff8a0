/*
 * Declares the menu layout as named references to actions owned by the ControlsLayout base, so
 * they are valid only as long as the layout. They are bound in declaration order by the
 * constructor.
 */
#pragma once
// The fixed keys of the menus.
#include "ControlsLayout.h"

namespace Zividuz::Engine {

class UIControlsLayout final : public ControlsLayout {
public:
    explicit UIControlsLayout(KeyCombinationManager& manager);

    KeyCombinationEntryVariants& uiExit;
    KeyCombinationEntryVariants& uiBack;
    KeyCombinationEntryVariants& uiUp;
    KeyCombinationEntryVariants& uiDown;
    KeyCombinationEntryVariants& uiLeft;
    KeyCombinationEntryVariants& uiRight;
    KeyCombinationEntryVariants& uiAction;
    KeyCombinationEntryVariants& mouseClick;
    KeyCombinationEntryVariants& altMouseClick;
    KeyCombinationEntryVariants& fullScreenToggle;
};

} // namespace Zividuz::Engine
