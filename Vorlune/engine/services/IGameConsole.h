#pragma once

namespace Zividuz::Engine {

// The in-game developer console: its lines arrive through Out; the host updates and draws it.
class IGameConsole {
public:
    virtual ~IGameConsole() = default;
    virtual void Update() = 0;
    virtual void Repaint() = 0;
    virtual void Draw() = 0;
    virtual bool IsDisplayed() const = 0;
    virtual void Close() = 0;
};

} // namespace Zividuz::Engine
