#pragma once
// The pause menu of a running level: opening hands the interface its screens (which pauses the
// world), plays the show sound and silences the game's own sounds; closing takes them away.
// Nothing of it is saved.
#include "gameplay/world/IInGameMenu.h"

#include <functional>
#include <memory>

namespace Zividuz::Engine {
class GameSystem;
class IEngine;
} // namespace Zividuz::Engine
namespace Zividuz::Menu {
class IMenuServices;
}
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds

namespace Zividuz::Gameplay::Objects::InGameMenu {

class InGameMenuStates;

class InGameMenuManager final : public IInGameMenu {
public:
    static constexpr const char* showSound = "interface_sounds/menu_show";
    static constexpr const char* hideSound = "interface_sounds/menu_hide";

    // `closeUpgradeMessage` forgets the last skill upgrade shown (the player manager's).
    InGameMenuManager(Engine::GameSystem& system, std::function<void()> closeUpgradeMessage);
    ~InGameMenuManager() override;

    bool IsActive() override { return isEnabled; }
    bool IsEnabled() const { return isEnabled; }
    void SetEnabled(bool enabled) override;
    void Update();
    void UpdateSoundSource(Framework::Vector2 position, Framework::Vector2 velocity) override;

    // Null without an interface manager: the menu then shows nothing.
    InGameMenuStates* States() const { return menuStates.get(); }
    const Sounds::SoundSource* MenuSoundSource() const { return menuSoundSource.get(); }

private:
    Engine::GameSystem& system;
    Engine::IEngine& engine;
    std::function<void()> closeUpgradeMessage;
    std::unique_ptr<Menu::IMenuServices> services;
    std::unique_ptr<InGameMenuStates> menuStates;
    Sounds::SoundDescription* menuShow = nullptr;
    Sounds::SoundDescription* menuHide = nullptr;
    std::unique_ptr<Sounds::SoundSource> menuSoundSource;
    bool isEnabled = false;
};

} // namespace Zividuz::Gameplay::Objects::InGameMenu
