#pragma once
#include "ControlsLayout.h"

namespace Zividuz::Engine {

class PlayerControls;

// A layout that fills the player's controller.
class PlayerControlsLayout : public ControlsLayout {
public:
    using ControlsLayout::ControlsLayout;
    // Once per step, from the actions polled this step.
    virtual void ProcessControls(PlayerControls& controls) = 0;
    // Once per drawn frame.
    virtual void UpdateInFrame(PlayerControls& controls) = 0;
};

} // namespace Zividuz::Engine
