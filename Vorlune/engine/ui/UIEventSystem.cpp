/*
 * Raises named events from a control up through its parents until a handler marks the event
 * handled. Listeners are kept per control in one callback list for each name.
 */
#include "engine/ui/UIEventSystem.h"

#include "engine/ui/IUIHost.h"
#include "engine/ui/UIContainer.h"

namespace Zividuz::Engine::UI {

bool UIEventSystem::Raise(std::string_view eventName, InputState* input, bool isActionPerformed)
{
    // One args object serves the whole climb, so changes by a handler are seen further up; a null
    // input becomes the manager's.
    UIEventArgs args{eventName, input ? input : &manager->Input(), isActionPerformed, false};
    for (UIControl* control = sender; control; control = control->Parent()) {
        auto& map = control->Events().handlers;
        if (const auto it = map.find(eventName); it != map.end() && it->second->HasCallbacks()) {
            // Parents' handlers also receive the control that raised the event, not the parent.
            it->second->Raise(*sender, args);
            if (args.isEventHandled)
                break;
        }
    }
    return true;
}

UIEventSystem::Token UIEventSystem::AddListener(std::string_view eventName, UIEventHandler handler)
{
    auto it = handlers.find(eventName);
    if (it == handlers.end())
        it = handlers.emplace(std::string(eventName), std::make_unique<CallbackList<UIControl&, UIEventArgs&>>()).first;
    return it->second->Add(std::move(handler));
}

void UIEventSystem::RemoveListener(std::string_view eventName, Token token)
{
    if (const auto it = handlers.find(eventName); it != handlers.end())
        it->second->Remove(token);
}

// Looks at this control alone; a list emptied by RemoveListener stays in the map, hence the second
// test.
bool UIEventSystem::HasListener(std::string_view eventName) const
{
    const auto it = handlers.find(eventName);
    return it != handlers.end() && it->second->HasCallbacks();
}

} // namespace Zividuz::Engine::UI
