/*
 * Maps script names to functions that call the matching Circuit factory, so a script host can
 * create parts from a name and a list of numbers. The host finds an entry by name or walks the
 * whole table, then calls its make function with a circuit and the arguments. Each call makes a
 * new part kept by that circuit, and the result carries it in one of two pointers.
 */
#include "gameplay/logic/CircuitFactories.h"

#include "gameplay/logic/Compounds.h"
#include "gameplay/logic/Nodes.h"

#include <array>

namespace Zividuz::Gameplay::Logic {

namespace {

using Args = CircuitFactoryArguments;
using Result = CircuitFactoryResult;

// Leaves the compound pointer null, so a caller can tell from the pointer that is set which kind
// it got.
Result Node(CircuitNode* node) { return Result{node, nullptr}; }

// The count is part of the type: a new entry means raising it, and a count set too high would add
// entries with an empty name and a null make.
const std::array<CircuitFactory, 25> factories{{
    {"STATE", [](Circuit& c, const Args& a) { return Node(c.State(a.Number(0))); }},
    {"SWITCH", [](Circuit& c, const Args& a) { return Node(c.Switch(a.Number(0))); }},
    {"FILTER", [](Circuit& c, const Args& a) { return Node(c.Filter(a.Number(0), a.Number(1))); }},
    {"PROGRESS_CUE", [](Circuit& c, const Args& a) { return Node(c.ProgressCue(a.Number(0))); }},
    {"PASS", [](Circuit& c, const Args& a) { return Node(c.Pass(a.Number(0))); }},
    {"SEQUENCER",
     [](Circuit& c, const Args& a) {
         // Numbers arrive as floats, so the two counts are cut toward zero: 2.9 becomes 2.
         return Node(c.Sequencer(static_cast<int32_t>(a.Number(0)), static_cast<int32_t>(a.Number(1)), a.Number(2),
                                 a.Number(3), a.Number(4), a.Number(5)));
     }},
    {"XOR", [](Circuit& c, const Args&) { return Node(c.Xor()); }},
    {"AND", [](Circuit& c, const Args&) { return Node(c.And()); }},
    {"OR", [](Circuit& c, const Args&) { return Node(c.Or()); }},
    {"SUM", [](Circuit& c, const Args&) { return Node(c.Sum()); }},
    {"AMP", [](Circuit& c, const Args& a) { return Node(c.Amp(a.Number(0))); }},
    {"NOT", [](Circuit& c, const Args&) { return Node(c.Not()); }},
    {"INVERT", [](Circuit& c, const Args&) { return Node(c.Not()); }},
    {"NOR", [](Circuit& c, const Args&) { return Node(c.Nor()); }},
    {"SMOOTH", [](Circuit& c, const Args& a) { return Node(c.Smooth(a.Number(0), a.Number(1), a.Number(2))); }},
    {"SRLATCH", [](Circuit& c, const Args& a) { return Result{nullptr, c.SRLatch(a.Number(0))}; }},
    {"WINDOW_TEST", [](Circuit& c, const Args& a) { return Result{nullptr, c.WindowTest(a.Number(0), a.Number(1))}; }},
    {"THRESHOLD", [](Circuit& c, const Args& a) { return Node(c.Threshold(a.Number(0))); }},
    {"NEXT_LEVEL", [](Circuit& c, const Args& a) { return Node(c.BeatLevel(a.text)); }},
    {"DELAY", [](Circuit& c, const Args& a) { return Node(c.Delay(a.Number(0))); }},
    {"SWEEP", [](Circuit& c, const Args&) { return Node(c.Sweep(Engine::CameraSweepFlag::DEFAULT)); }},
    {"SWEEP_AI", [](Circuit& c, const Args&) { return Node(c.Sweep(Engine::CameraSweepFlag::CONTROLS_DISABLED)); }},
    {"SWEEP_CONTROLS", [](Circuit& c, const Args&) { return Node(c.Sweep(Engine::CameraSweepFlag::AI_DISABLED)); }},
    {"SWEEP_AI_CONTROLS", [](Circuit& c, const Args&) { return Node(c.Sweep(Engine::CameraSweepFlag::NONE)); }},
    {"WAIT_FOR_EVENT", [](Circuit& c, const Args& a) { return Node(c.WaitForEvent(a.marker)); }},
}};

} // namespace

// The table has static storage, so the span and pointers to its entries stay valid while the
// program runs.
std::span<const CircuitFactory> CircuitFactories() { return factories; }

const CircuitFactory* FindCircuitFactory(std::string_view scriptName)
{
    for (const CircuitFactory& factory : CircuitFactories())
        if (factory.scriptName == scriptName)
            return &factory;
    return nullptr;
}

} // namespace Zividuz::Gameplay::Logic
