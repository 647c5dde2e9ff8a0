#pragma once
// Each human's own chances to scream and to breathe in panic, drawn once from the game's
// generator and then answered from a private xorshift stream, so a saved human keeps its temper.
#include <cstdint>

namespace Reflection {
template <class T>
class TypeBuilder;
}
namespace Zividuz::Engine {
class EngineRandom;
}

namespace Zividuz::Gameplay::AI {

struct HumanPersonality {
    HumanPersonality() = default;
    explicit HumanPersonality(Engine::EngineRandom& random);
    static void Describe(Reflection::TypeBuilder<HumanPersonality>& type);

    bool CanScream() { return screamProbability > Step(); }
    bool CanPanicBreath() { return panicBreathProbability > Step(); }
    bool CanScreamFromHearing() { return contagiousScreamProbability > Step(); }

    uint32_t seed = 1;
    float screamProbability = 0;
    float panicBreathProbability = 0;
    float contagiousScreamProbability = 0;

private:
    // The new state as a fraction of 2^32, through double to float as the game compares it.
    float Step();
};

} // namespace Zividuz::Gameplay::AI
