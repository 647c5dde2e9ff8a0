#pragma once
// The functions of a level script: the engine script's, and the factories of the circuit's logic
// nodes, each node (and each member of a compound) joining the level's circuit.
#include "scripting/graph/EngineScriptAPI.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace Zividuz::Engine {
class CameraSweepEvent;
class GameObject;
class GameSystem;
} // namespace Zividuz::Engine
namespace Zividuz::Gameplay::Logic {
class Circuit;
class CircuitNode;
namespace Nodes::Compounds {
class Compound;
}
} // namespace Zividuz::Gameplay::Logic

namespace Zividuz::Scripting {

class GameScriptAPI : public EngineScriptAPI {
public:
    using Node = Gameplay::Logic::CircuitNode*;
    using Compound = Gameplay::Logic::Nodes::Compounds::Compound*;

    explicit GameScriptAPI(Engine::GameSystem& gameWorld);

    Node STATE(float init);
    Node FILTER(float input, float output);
    Node SWITCH(float init);
    Node PROGRESS_CUE(float init);
    Node PASS(float init);
    // A negative maxStates fails the run: the author meant something else.
    Node SEQUENCER(int32_t maxFrames, int32_t maxStates, float s1, float s2, float s3, float s4);
    Node XOR();
    Node AND();
    Node OR();
    Node SUM();
    Node AMP(float f);
    Node NOR();
    Node NOT();
    Node INVERT();
    Node SMOOTH(float initValue, float speedOn, float speedOff);
    Compound SRLATCH(float initState);
    Compound WINDOW_TEST(float a, float b);
    Node THRESHOLD(float threshold);
    Node NEXT_LEVEL(std::string level);
    Node DELAY(float time);
    Node SWEEP();
    Node SWEEP_AI();
    Node SWEEP_CONTROLS();
    Node SWEEP_AI_CONTROLS();
    Node WAIT_FOR_EVENT(Engine::CameraSweepEvent* sweepEvent);
    Engine::CameraSweepEvent* SWEEP_EVENT();
    // No object: a handle of generation 0 and no object, which the manager ignores.
    void ControlSpecialPlayer(Engine::GameObject* gameObject);

    Engine::GameSystem& GameWorld() const { return gameWorld; }

    static void Describe(Reflection::TypeBuilder<GameScriptAPI>& type);

private:
    Node Make(std::string_view name, std::initializer_list<float> numbers = {});
    Compound MakeCompound(std::string_view name, std::initializer_list<float> numbers);
    Gameplay::Logic::Circuit& Circuit() const;

    Engine::GameSystem& gameWorld;
    Gameplay::Logic::Circuit* circuit;
};

} // namespace Zividuz::Scripting
