#pragma once
// The smallest game that opens the window and runs the loop; the engine host replaces it.
#include "Game.h"
#include "GraphicsDeviceManager.h"

#include <cstdint>
#include <optional>

namespace Zividuz::Engine {

class BootGame : public Framework::Game {
public:
    BootGame();

protected:
    void Draw(const Framework::GameTime& gameTime) override;

private:
    Framework::GraphicsDeviceManager graphics;
    std::optional<int64_t> frameLimit;
    int64_t frames = 0;
};

} // namespace Zividuz::Engine
