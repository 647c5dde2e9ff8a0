#pragma once
// A set of named screens with a current one and a stack of screens to return to. The interface
// manager installs at most one set, updates it every step and draws its current screen; the
// menus derive their sets from it and decide what their first screen and a final back mean.
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIEventArgs.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Engine {
class ConfigurationFile;
}

namespace Zividuz::Engine::UI {

class InputState;
class Stylesheet;

class UIStates {
public:
    UIStates() = default;
    virtual ~UIStates();
    UIStates(const UIStates&) = delete;
    UIStates& operator=(const UIStates&) = delete;

    // The set owns its screens; a name is registered once.
    template <class T>
    T& AddState(std::string_view name, std::unique_ptr<T> container)
    {
        T& added = *container;
        AddStateContainer(name, std::move(container));
        return added;
    }
    UIContainer* State() const { return state; }
    UIContainer* FindState(std::string_view name) const;
    // A return lays the screen out at once; an entry marks it for its next update.
    void SetState(UIContainer& container, bool isReturn);
    // The screen now current: the old one when it refuses, none for an unknown name.
    UIContainer* Navigate(std::string_view name);
    UIContainer* NavigateBack();
    // Hands the stylesheet to every screen without keeping it.
    void SetStylesheet(Stylesheet& value);

    void UIInitialize();
    void UIFinalize();
    void Update(InputState& input);
    void Draw();
    // The picture's size changed: the current and the stacked screens are laid out again.
    void OnLayoutDirty();

    UIEventHandler CreateBack();
    UIEventHandler CreateNavigate(std::string name);
    // Writes the settings out when they changed, then goes back.
    UIEventHandler CreateBackSaveSettings(ConfigurationFile& settings);

    const std::vector<UIContainer*>& StateStack() const { return stateStack; }

protected:
    // The set was installed: choose the first screen.
    virtual void OnInitialize() = 0;
    // After a back request, with the screen it led to, or none when there was nothing to go back to.
    virtual void OnNavigateBack(UIContainer* reached) = 0;

    Stylesheet* stylesheet = nullptr;

private:
    void AddStateContainer(std::string_view name, std::unique_ptr<UIContainer> container);

    std::map<std::string, std::unique_ptr<UIContainer>, std::less<>> allStates;
    std::vector<UIContainer*> stateStack;
    bool canNavigateBack = false;
    UIContainer* state = nullptr;
};

} // namespace Zividuz::Engine::UI
