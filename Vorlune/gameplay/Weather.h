#pragma once
// The wind at a position: the active chamber's wind, swinging along x and over time.
#include "Vector2.h"

namespace Zividuz::Engine {
class IEngineTime;
}

namespace Zividuz::Gameplay {

class Weather {
public:
    // The host (its game time); it outlives the weather.
    explicit Weather(const Engine::IEngineTime& engine) : engine(engine) {}

    // x between 0.2 and 1.0 of the wind, y a tenth of it varying with height.
    Framework::Vector2 GetWind(Framework::Vector2 position) const;

    const Engine::IEngineTime& engine;
    // Set to the active chamber's wind whenever a chamber is activated.
    float wind = 0.0f;
};

} // namespace Zividuz::Gameplay
