#pragma once
// One centred line near the top of the screen for 5 s: fully shown for 2.5 s, then fading out.
// Only scripts make one.
#include "engine/time/TimeTracker.h"

#include "Vector2.h"

#include <string>

namespace Zividuz::Engine {
class GameSystem;
class IBatches;
} // namespace Zividuz::Engine

namespace Zividuz::Gameplay::Objects::InGameMenu {

class HudMessage {
public:
    static constexpr float seconds = 5.0f;
    static constexpr float top = 40.0f;

    explicit HudMessage(Engine::GameSystem& system);

    // Replaces the shown message and starts the 5 s again.
    void DisplayMessage(std::string text);
    void Draw(Engine::IBatches& batches);

    const std::string& Message() const { return message; }

private:
    Engine::GameSystem& system;
    Engine::TimeTracker messageTracker;
    std::string message;
    Framework::Vector2 measurement;
};

} // namespace Zividuz::Gameplay::Objects::InGameMenu
