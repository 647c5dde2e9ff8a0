/*
 * Moves between registered screens and tells them about it through their events. Navigate() puts
 * the current screen on the stack and NavigateBack() takes it off again, both switching through
 * SetState(). From A, going to B leaves the stack holding A; going back empties it and makes A
 * current. The stack and the current screen are plain pointers into the map that owns the screens.
 */
#include "engine/ui/UIStates.h"

#include "engine/configuration/ConfigurationFile.h"
#include "engine/errors/ArgumentException.h"
#include "engine/ui/InputState.h"
#include "engine/ui/style/Stylesheet.h"

namespace Zividuz::Engine::UI {

UIStates::~UIStates() = default;

void UIStates::AddStateContainer(std::string_view name, std::unique_ptr<UIContainer> container)
{
    if (!container)
        throw ArgumentException("container", "A null screen cannot be registered as \"" + std::string(name) + "\".");
    // Checked first because emplace would silently keep the old screen and the caller would hold a
    // reference to a destroyed one.
    if (allStates.find(name) != allStates.end())
        throw ArgumentException("name", "The screen \"" + std::string(name) + "\" is already registered.");
    allStates.emplace(std::string(name), std::move(container));
}

UIContainer* UIStates::FindState(std::string_view name) const
{
    const auto found = allStates.find(name);
    return found == allStates.end() ? nullptr : found->second.get();
}

void UIStates::SetState(UIContainer& container, bool isReturn)
{
    if (state == &container)
        return;
    // The old screen hears this while it is still current. The new one hears "navigate" last,
    // after its selection is cleared and its texts are reloaded.
    if (state)
        state->Events().Raise("navigate_away", nullptr, false);
    state = &container;
    container.SetSelectedChild(nullptr);
    container.ReloadLocale(isReturn);
    container.Events().Raise("navigate", nullptr, false);
}

UIContainer* UIStates::Navigate(std::string_view name)
{
    if (state && !state->OnBeforeNavigate(name))
        return state;
    UIContainer* target = FindState(name);
    if (!target)
        return nullptr;
    // Pushed before SetState() replaces it. The first screen of a set has no predecessor, so
    // nothing is pushed and a back from it finds an empty stack.
    if (state)
        stateStack.push_back(state);
    SetState(*target, false);
    return target;
}

UIContainer* UIStates::NavigateBack()
{
    if (state && !state->OnBeforeNavigateBack())
        return state;
    if (stateStack.empty())
        return nullptr;
    UIContainer* target = stateStack.back();
    stateStack.pop_back();
    SetState(*target, true);
    return target;
}

void UIStates::SetStylesheet(Stylesheet& value)
{
    for (auto& [name, container] : allStates)
        container->SetStylesheet(value);
}

void UIStates::UIInitialize()
{
    if (stylesheet)
        SetStylesheet(*stylesheet);
    // Cleared before OnInitialize(), so a set installed again starts without its earlier history.
    state = nullptr;
    stateStack.clear();
    OnInitialize();
    canNavigateBack = false;
}

void UIStates::UIFinalize()
{
    if (state)
        state->Events().Raise("navigate_away", nullptr, false);
}

void UIStates::Update(InputState& input)
{
    if (!state)
        return;
    state->Update(input);
    state->UpdateLayout();
    // The first step after installation ignores the back key: the press that opened the set
    // must not close it as well.
    if (canNavigateBack && HasFlag(input.Navigation, UINavigation::BACK))
        OnNavigateBack(NavigateBack());
    // Written after OnNavigateBack(), so an override must not destroy the set from inside that
    // call.
    canNavigateBack = true;
}

void UIStates::Draw()
{
    if (state)
        state->Draw();
}

void UIStates::OnLayoutDirty()
{
    if (state)
        state->SetLayoutDirty();
    for (UIContainer* stacked : stateStack)
        stacked->SetLayoutDirty();
}

UIEventHandler UIStates::CreateBack()
{
    // The handler captures the set itself and must not be raised after the set is gone.
    return [this](UIControl&, UIEventArgs&) { NavigateBack(); };
}

UIEventHandler UIStates::CreateNavigate(std::string name)
{
    return [this, name = std::move(name)](UIControl&, UIEventArgs&) { Navigate(name); };
}

UIEventHandler UIStates::CreateBackSaveSettings(ConfigurationFile& settings)
{
    // The settings are captured by reference and must outlive the handler.
    return [this, &settings](UIControl&, UIEventArgs&) {
        if (settings.IsUnsaved())
            settings.Apply();
        NavigateBack();
    };
}

} // namespace Zividuz::Engine::UI
