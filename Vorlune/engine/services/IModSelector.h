#pragma once
#include "GameTime.h"

namespace Zividuz::Engine {

// The mod chooser shown during loading.
class IModSelector {
public:
    virtual ~IModSelector() = default;
    virtual void Update() = 0;
    virtual void Draw(const Framework::GameTime& gameTime) = 0;
};

} // namespace Zividuz::Engine
