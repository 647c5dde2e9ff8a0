/*
 * Pairs a world's clock with its random generator, refusing a world without one because the result
 * keeps a pointer that Random() dereferences.
 */
#include "animation/AnimationGame.h"

#include "engine/errors/ArgumentException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"

namespace Zividuz::Animation {

AnimationGame AnimationGame::Of(Engine::GameSystem& game)
{
    Engine::EngineRandom* random = game.Random();
    if (random == nullptr)
        throw Engine::ArgumentException("game", "An animation graph needs a world with a random generator.");
    const Engine::IEngineTime& time = game.Engine();
    return {time, *random};
}

} // namespace Zividuz::Animation
