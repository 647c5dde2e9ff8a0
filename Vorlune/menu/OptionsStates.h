#pragma once

namespace Zividuz::Engine::UI {
class IUIHost;
class UIStates;
} // namespace Zividuz::Engine::UI

namespace Zividuz::Menu {

class IMenuServices;

// The options hub, its pages and the control pages: the main menu and the pause menu offer the
// same screens.
void AddOptionsStates(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services);

} // namespace Zividuz::Menu
