#pragma once
// A control that can be selected and left with the directional keys, along the neighbour links
// its container's layout sets; disabled neighbours are skipped.
#include "engine/ui/UIControl.h"

namespace Zividuz::Engine::UI {

class Selectable : public UIControl {
public:
    explicit Selectable(IUIHost& manager);

    // The mouse handling, the action key while selected, then directional navigation.
    void Update(InputState& input) override;
    void DoSelectableUpdate(InputState& input);

    bool IsSelected() const { return selected; }
    // A disabled control cannot be selected; the parent's record follows.
    void SetIsSelected(bool value);

    Selectable* leftSide = nullptr;
    Selectable* upSide = nullptr;
    Selectable* rightSide = nullptr;
    Selectable* downSide = nullptr;
    InternalEvent OnSelect;
    InternalEvent OnDeselect;

private:
    void SelectableOnAction(InputState& input);

    bool selected = false;
};

} // namespace Zividuz::Engine::UI
