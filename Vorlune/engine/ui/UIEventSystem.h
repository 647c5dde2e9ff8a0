#pragma once
// The named events of one control. A raised event bubbles from its control up the parent
// links; each control's handlers for the name run in the order added, until one marks the
// event handled.
#include "engine/objects/CallbackList.h"
#include "engine/ui/UIEventArgs.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Zividuz::Engine::UI {

class IUIHost;

class UIEventSystem {
public:
    using Token = CallbackList<UIControl&, UIEventArgs&>::Token;

    UIEventSystem(IUIHost& manager, UIControl& sender) : manager(&manager), sender(&sender) {}
    UIEventSystem(const UIEventSystem&) = delete;
    UIEventSystem& operator=(const UIEventSystem&) = delete;

    // Without an input state the manager's is passed. Answers true.
    bool Raise(std::string_view eventName, InputState* input, bool isActionPerformed);
    // Combined after the handlers already under the name; the token removes it.
    Token AddListener(std::string_view eventName, UIEventHandler handler);
    void RemoveListener(std::string_view eventName, Token token);
    bool HasListener(std::string_view eventName) const;

private:
    std::map<std::string, std::unique_ptr<CallbackList<UIControl&, UIEventArgs&>>, std::less<>> handlers;
    IUIHost* manager;
    UIControl* sender;
};

} // namespace Zividuz::Engine::UI
