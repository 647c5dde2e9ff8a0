/*
 * Runs the pause menu of a level. SetEnabled is the one switch: opening gives the interface this
 * menu's screens, plays a sound and mutes the game's sounds, while closing takes the screens back.
 * The screens reach SetEnabled in turn through the actions bound in the constructor. The interface
 * and the sound system may each be absent; the parts built on them then stay null and are skipped.
 */
#include "gameplay/objects/ingamemenu/InGameMenuManager.h"

#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "engine/ui/UIManager.h"
#include "gameplay/objects/ingamemenu/InGameMenuStates.h"
#include "menu/EngineMenuServices.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

namespace Zividuz::Gameplay::Objects::InGameMenu {

InGameMenuManager::InGameMenuManager(Engine::GameSystem& system, std::function<void()> closeUpgradeMessage)
    : system(system), engine(system.Engine()), closeUpgradeMessage(std::move(closeUpgradeMessage)),
      services(std::make_unique<Menu::EngineMenuServices>(engine, std::string(), true,
                                                        [this] { return engine.ConfigValues(); }))
{
    // The actions hold `this`, which stays valid because the manager owns the screens and destroys
    // them with itself.
    if (Engine::UI::UIManager* manager = engine.Interface()) {
        InGameMenuStates::Actions actions;
        actions.close = [this] { SetEnabled(false); };
        actions.dropNextFrames = [this] { engine.ExpectFPSHiccup(); };
        actions.collect = [this] { engine.ForceGCCollect(); };
        menuStates = std::make_unique<InGameMenuStates>(*manager, *services, std::move(actions));
    }
    if (Sounds::SoundSystem* sounds = engine.GameSounds()) {
        menuShow = sounds->FindSoundDescription(showSound);
        menuHide = sounds->FindSoundDescription(hideSound);
        menuSoundSource = std::make_unique<Sounds::SoundSource>(*sounds, system.AISoundSystem());
    }
}

InGameMenuManager::~InGameMenuManager()
{
    // The interface must not keep screens that go with the world.
    if (Engine::UI::UIManager* manager = engine.Interface(); manager && menuStates && manager->States() == menuStates.get())
        manager->SetStates(nullptr);
}

void InGameMenuManager::SetEnabled(bool enabled)
{
    isEnabled = enabled;
    Engine::UI::UIManager* manager = engine.Interface();
    Sounds::SoundSystem* sounds = engine.GameSounds();
    if (enabled) {
        if (manager && menuStates)
            manager->SetStates(menuStates.get());
        if (menuSoundSource)
            menuSoundSource->PlaySound(menuShow);
        // A volume that is already zero is not written again.
        if (sounds && sounds->GameSoundVolume() != 0.0f)
            sounds->SetGameSoundVolume(0.0f);
        return;
    }
    if (closeUpgradeMessage)
        closeUpgradeMessage();
    // Takes down nothing but this menu's own screens; if another set has replaced them meanwhile,
    // that set stays.
    if (manager && menuStates && manager->States() == menuStates.get())
        manager->SetStates(nullptr);
    if (menuSoundSource)
        menuSoundSource->PlaySound(menuHide);
}

void InGameMenuManager::Update()
{
    // Without a given position the source is updated at the origin and at rest.
    UpdateSoundSource({}, {});
}

void InGameMenuManager::UpdateSoundSource(Framework::Vector2 position, Framework::Vector2 velocity)
{
    if (menuSoundSource)
        menuSoundSource->Update(position, velocity);
}

} // namespace Zividuz::Gameplay::Objects::InGameMenu
