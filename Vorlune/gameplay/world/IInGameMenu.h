#pragma once
#include "Vector2.h"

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

} // namespace Zividuz::Gameplay
