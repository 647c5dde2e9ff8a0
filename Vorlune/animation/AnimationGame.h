#pragma once
#include "engine/time/IEngineTime.h"

namespace Zividuz::Engine {
class EngineRandom;
class GameSystem;
} // namespace Zividuz::Engine

namespace Zividuz::Animation {

// What a graph needs of the world that owns it: the engine clock (delays, fades) and the world's
// random generator (random connections, per-node random values). Both must outlive the graph.
class AnimationGame {
public:
    AnimationGame(const Engine::IEngineTime& time, Engine::EngineRandom& random) : time(&time), random(&random) {}
    // The world's clock and generator; raises ArgumentException for a world without a generator.
    static AnimationGame Of(Engine::GameSystem& game);

    double Time() const { return time->Time(); }
    Engine::EngineRandom& Random() const { return *random; }

private:
    const Engine::IEngineTime* time;
    Engine::EngineRandom* random;
};

} // namespace Zividuz::Animation
