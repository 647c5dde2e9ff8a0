#pragma once

namespace Zividuz::Engine {

// The mod chooser shown during loading.
class IModSelector {
public:
    virtual ~IModSelector() = default;
    virtual void Update() = 0;
    virtual void Draw() = 0;
};

} // namespace Zividuz::Engine
