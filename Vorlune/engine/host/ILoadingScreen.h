#pragma once
#include "GameTime.h"

namespace Zividuz::Engine {

// The loading screen that runs the start-up loading sequence, one step per frame.
class ILoadingScreen {
public:
    virtual ~ILoadingScreen() = default;
    virtual void Update(const Framework::GameTime& gameTime) = 0;
    virtual void Draw(const Framework::GameTime& gameTime) = 0;
    virtual bool IsFinished() const = 0;
    virtual void ReloadLocalizedResources() = 0;
};

} // namespace Zividuz::Engine
