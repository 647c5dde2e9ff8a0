#pragma once
// The circuit's factories under the names graph scripts call them by, for the script host to
// bind. Missing numbers count as 0.
#include "gameplay/logic/Circuit.h"

#include <span>
#include <string>
#include <string_view>

namespace Zividuz::Gameplay::Logic {

namespace Nodes::Compounds {
class Compound;
}

struct CircuitFactoryArguments {
    std::span<const float> numbers;
    // NEXT_LEVEL's level name.
    std::string text;
    // WAIT_FOR_EVENT's event.
    Engine::CameraSweepEvent* marker = nullptr;

    float Number(size_t index) const { return index < numbers.size() ? numbers[index] : 0.0f; }
};

// A factory makes either a node or, for SRLATCH and WINDOW_TEST, a compound.
struct CircuitFactoryResult {
    CircuitNode* node = nullptr;
    Nodes::Compounds::Compound* compound = nullptr;
};

struct CircuitFactory {
    std::string_view scriptName;
    CircuitFactoryResult (*make)(Circuit& circuit, const CircuitFactoryArguments& arguments);
};

std::span<const CircuitFactory> CircuitFactories();
// None for a name no factory has; names are matched exactly (upper case).
const CircuitFactory* FindCircuitFactory(std::string_view scriptName);

} // namespace Zividuz::Gameplay::Logic
