#pragma once
#include <functional>
#include <string_view>

namespace Zividuz::Engine::UI {

class InputState;
class UIControl;

// What a handler of a named event receives. The name is the one given to Raise, which
// outlives the call.
struct UIEventArgs {
    std::string_view eventName;
    InputState* input = nullptr;
    bool isActionPerformed = false;
    bool isEventHandled = false;
};

// Takes the control that raised the event.
using UIEventHandler = std::function<void(UIControl& sender, UIEventArgs& args)>;

} // namespace Zividuz::Engine::UI
