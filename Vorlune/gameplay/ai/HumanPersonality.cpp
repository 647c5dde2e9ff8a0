/*
 * Gives each human its own reaction probabilities and a small random sequence. The constructor
 * takes both from the engine's generator; afterwards Step advances only the personal seed.
 */
#include "gameplay/ai/HumanPersonality.h"

#include "engine/math/EngineRandom.h"
#include "saves/SaveTraits.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::AI {

HumanPersonality::HumanPersonality(Engine::EngineRandom& random)
{
    const int32_t first = random.InternalSample();
    // Zero would stay zero through all the shifts in Step, so it is replaced by 1.
    seed = first == 0 ? 1u : static_cast<uint32_t>(first);
    screamProbability = 0.2f + static_cast<float>(random.Sample()) * 0.2f;
    panicBreathProbability = 0.2f + static_cast<float>(random.Sample()) * 0.2f;
    contagiousScreamProbability = 0.3f + static_cast<float>(random.Sample()) * 0.59999996f;
}

float HumanPersonality::Step()
{
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    // Scales 32 bits by 2 to the power -32. Seed 1 becomes 270369 and returns about 0.000063. The
    // result is above 0, but the highest seeds round to exactly 1.
    return static_cast<float>(static_cast<double>(seed)) * 2.3283064e-10f;
}

void HumanPersonality::Describe(Reflection::TypeBuilder<HumanPersonality>& type)
{
    type.Name("Zividuz.Gameplay.AI.HumanPersonality", vorluneModule);
    type.Field("seed", &HumanPersonality::seed);
    type.Field("screamProbability", &HumanPersonality::screamProbability);
    type.Field("panicBreathProbability", &HumanPersonality::panicBreathProbability);
    type.Field("contagiousScreamProbability", &HumanPersonality::contagiousScreamProbability);
}

namespace {
const Reflection::Registration<HumanPersonality> registration;
}

} // namespace Zividuz::Gameplay::AI
