#pragma once
#include <string_view>

namespace Zividuz::Engine {

class IBatches;

// What the host calls of the user-interface manager.
class IUIManager {
public:
    virtual ~IUIManager() = default;
    virtual void Update() = 0;
    virtual void Draw(IBatches& batches) = 0;
    virtual bool IsStateStackOpen() const = 0;
    virtual bool CanDrawPopup() const = 0;
    // Finalises the states of the open state stack and removes it.
    virtual void RemoveStateStack() = 0;
    virtual void ReloadLocale() = 0;
    // A modal error popup with OK and Cancel and no close handler.
    virtual void ShowErrorPopup(std::string_view text) = 0;
    // The full-screen toggle combination of the interface's controls fired in this step.
    virtual bool FullScreenToggleFired() = 0;
};

} // namespace Zividuz::Engine
