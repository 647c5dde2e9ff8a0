#pragma once
#include "Vector2.h"

namespace Zividuz::Engine {
class UIControlsLayout;
class IEngine;
} // namespace Zividuz::Engine

namespace Zividuz::Gameplay {

// The pause menu as the game world drives it.
class IInGameMenu {
public:
    virtual ~IInGameMenu() = default;
    virtual bool IsActive() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // The menu's own sound source follows the given place while it is open.
    virtual void UpdateSoundSource(Framework::Vector2 position, Framework::Vector2 velocity) = 0;
};

// Until the menu of the mechanisms lands: active once enabled, closed again by an exit press
// in a later step. It draws nothing.
class StandInInGameMenu final : public IInGameMenu {
public:
    explicit StandInInGameMenu(Engine::IEngine& engine) : engine(engine) {}
    bool IsActive() override;
    void SetEnabled(bool enabled) override;
    void UpdateSoundSource(Framework::Vector2, Framework::Vector2) override {}

private:
    Engine::IEngine& engine;
    bool active = false;
    unsigned long long openedInStep = 0;
};

} // namespace Zividuz::Gameplay
