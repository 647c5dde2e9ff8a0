#pragma once
// The animated background behind the main menu. The menu is handed to the player once the
// theme's opening animation is complete.
#include "engine/objects/DisposableResource.h"

namespace Zividuz::Engine {
class IBatches;
}

namespace Zividuz::Menu {

class MenuTheme : public Engine::DisposableResource {
public:
    bool HasStarted() const { return hasStarted; }

    virtual bool IsAnimationCompleted() const = 0;
    // Starts the theme's timer, sounds and music; sets HasStarted.
    virtual void Start() = 0;
    virtual void Update() = 0;
    // In the world's centred 840 x 360 viewport.
    virtual void Draw(Engine::IBatches& batches) = 0;

protected:
    bool hasStarted = false;
};

} // namespace Zividuz::Menu
