/*
 * Gives level scripts the functions that create logic nodes in the level's circuit, on top of the
 * inherited engine functions. Most node functions pack their arguments and go through Make or
 * MakeCompound, which look up a factory by name and run it on the circuit; SEQUENCER and
 * SWEEP_EVENT call the circuit directly. The circuit pointer is taken once, in the constructor,
 * and checked on each use through Circuit(). ControlSpecialPlayer stands apart: it needs no
 * circuit, but searches for the player manager in two places.
 */
#include "scripting/graph/GameScriptAPI.h"

#include "scripting/graph/GraphRuntimeError.h"

#include "engine/camera/CameraSweepEvent.h"
#include "engine/errors/EngineException.h"
#include "engine/objects/GameObject.h"
#include "saves/SaveTraits.h"
#include "engine/objects/Handle.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/CircuitFactories.h"
#include "gameplay/logic/Compounds.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "gameplay/world/GameWorld.h"
#include "scene/Level.h"
#include "VorluneModule.h"

#include <vector>

namespace Zividuz::Scripting {

namespace {

const Reflection::Registration<GameScriptAPI> registration;

} // namespace

// Base links this description to EngineScriptAPI, whose own Describe lists the engine functions,
// so they aren't repeated here. SEQUENCER, NEXT_LEVEL and the rest are the exact names scripts
// use.
void GameScriptAPI::Describe(Reflection::TypeBuilder<GameScriptAPI>& type)
{
    type.Name("Zividuz.Scripting.GameScriptAPI", vorluneModule).Base<EngineScriptAPI>().Mark<Reflection::ScriptCallable>();
    type.Method("STATE", &GameScriptAPI::STATE);
    type.Method("FILTER", &GameScriptAPI::FILTER);
    type.Method("SWITCH", &GameScriptAPI::SWITCH);
    type.Method("PROGRESS_CUE", &GameScriptAPI::PROGRESS_CUE);
    type.Method("PASS", &GameScriptAPI::PASS);
    type.Method("SEQUENCER", &GameScriptAPI::SEQUENCER);
    type.Method("XOR", &GameScriptAPI::XOR);
    type.Method("AND", &GameScriptAPI::AND);
    type.Method("OR", &GameScriptAPI::OR);
    type.Method("SUM", &GameScriptAPI::SUM);
    type.Method("AMP", &GameScriptAPI::AMP);
    type.Method("NOR", &GameScriptAPI::NOR);
    type.Method("NOT", &GameScriptAPI::NOT);
    type.Method("INVERT", &GameScriptAPI::INVERT);
    type.Method("SMOOTH", &GameScriptAPI::SMOOTH);
    type.Method("SRLATCH", &GameScriptAPI::SRLATCH);
    type.Method("WINDOW_TEST", &GameScriptAPI::WINDOW_TEST);
    type.Method("THRESHOLD", &GameScriptAPI::THRESHOLD);
    type.Method("NEXT_LEVEL", &GameScriptAPI::NEXT_LEVEL);
    type.Method("DELAY", &GameScriptAPI::DELAY);
    type.Method("SWEEP", &GameScriptAPI::SWEEP);
    type.Method("SWEEP_AI", &GameScriptAPI::SWEEP_AI);
    type.Method("SWEEP_CONTROLS", &GameScriptAPI::SWEEP_CONTROLS);
    type.Method("SWEEP_AI_CONTROLS", &GameScriptAPI::SWEEP_AI_CONTROLS);
    type.Method("WAIT_FOR_EVENT", &GameScriptAPI::WAIT_FOR_EVENT);
    type.Method("SWEEP_EVENT", &GameScriptAPI::SWEEP_EVENT);
    type.Method("ControlSpecialPlayer", &GameScriptAPI::ControlSpecialPlayer);
}

// The circuit may be null here without harm; the error comes only when a script first asks for a
// node. The pointer isn't refreshed, so this object must not outlive the world's circuit or be
// kept after it is replaced.
GameScriptAPI::GameScriptAPI(Engine::GameSystem& gameWorld)
    : EngineScriptAPI(gameWorld.Engine()), gameWorld(gameWorld), circuit(gameWorld.Circuit())
{
}

Gameplay::Logic::Circuit& GameScriptAPI::Circuit() const
{
    // Checked on every use, so a script that creates no nodes can run in a world without a
    // circuit.
    if (!circuit)
        throw Engine::EngineException("This game world has no circuit for the script's nodes.");
    return *circuit;
}

// The numbers reach the factory by position, in the order the caller lists them: FILTER(0.5, 0.1)
// passes {0.5, 0.1}, input first. The default empty list serves the nodes without parameters.
GameScriptAPI::Node GameScriptAPI::Make(std::string_view name, std::initializer_list<float> numbers)
{
    // A named copy keeps the numbers alive until the factory has returned.
    const std::vector<float> held(numbers);
    Gameplay::Logic::CircuitFactoryArguments arguments;
    arguments.numbers = held;
    // The lookup result is dereferenced at once, so the name must be one the factory table holds.
    // A new function here needs a factory of the same name.
    return Gameplay::Logic::FindCircuitFactory(name)->make(Circuit(), arguments).node;
}

// Differs from Make only in the field it returns: a factory that builds a compound delivers it in
// compound, not in node. Pairing a name with the wrong helper would hand back the wrong field.
GameScriptAPI::Compound GameScriptAPI::MakeCompound(std::string_view name, std::initializer_list<float> numbers)
{
    const std::vector<float> held(numbers);
    Gameplay::Logic::CircuitFactoryArguments arguments;
    arguments.numbers = held;
    return Gameplay::Logic::FindCircuitFactory(name)->make(Circuit(), arguments).compound;
}

GameScriptAPI::Node GameScriptAPI::STATE(float init) { return Make("STATE", {init}); }
GameScriptAPI::Node GameScriptAPI::FILTER(float input, float output) { return Make("FILTER", {input, output}); }
GameScriptAPI::Node GameScriptAPI::SWITCH(float init) { return Make("SWITCH", {init}); }
GameScriptAPI::Node GameScriptAPI::PROGRESS_CUE(float init) { return Make("PROGRESS_CUE", {init}); }
GameScriptAPI::Node GameScriptAPI::PASS(float init) { return Make("PASS", {init}); }

// Goes straight to the circuit, because Make carries floats only and both counts are integers. The
// check comes before Circuit(), so a negative maxStates is reported even when there is no circuit;
// zero passes it.
GameScriptAPI::Node GameScriptAPI::SEQUENCER(int32_t maxFrames, int32_t maxStates, float s1, float s2, float s3, float s4)
{
    // No line here: the tree puts the instruction's in.
    if (maxStates < 0)
        throw GraphRuntimeError(ScriptPosition::Unknown(), "SEQUENCER: maxStates must not be negative.");
    return Circuit().Sequencer(maxFrames, maxStates, s1, s2, s3, s4);
}

GameScriptAPI::Node GameScriptAPI::XOR() { return Make("XOR"); }
GameScriptAPI::Node GameScriptAPI::AND() { return Make("AND"); }
GameScriptAPI::Node GameScriptAPI::OR() { return Make("OR"); }
GameScriptAPI::Node GameScriptAPI::SUM() { return Make("SUM"); }
GameScriptAPI::Node GameScriptAPI::AMP(float f) { return Make("AMP", {f}); }
GameScriptAPI::Node GameScriptAPI::NOR() { return Make("NOR"); }
GameScriptAPI::Node GameScriptAPI::NOT() { return Make("NOT"); }
GameScriptAPI::Node GameScriptAPI::INVERT() { return Make("INVERT"); }
GameScriptAPI::Node GameScriptAPI::SMOOTH(float initValue, float speedOn, float speedOff)
{
    return Make("SMOOTH", {initValue, speedOn, speedOff});
}
GameScriptAPI::Compound GameScriptAPI::SRLATCH(float initState) { return MakeCompound("SRLATCH", {initState}); }
GameScriptAPI::Compound GameScriptAPI::WINDOW_TEST(float a, float b) { return MakeCompound("WINDOW_TEST", {a, b}); }
GameScriptAPI::Node GameScriptAPI::THRESHOLD(float threshold) { return Make("THRESHOLD", {threshold}); }

// The level name travels in the text field, which Make can't fill, so the arguments are built by
// hand.
GameScriptAPI::Node GameScriptAPI::NEXT_LEVEL(std::string level)
{
    Gameplay::Logic::CircuitFactoryArguments arguments;
    arguments.text = std::move(level);
    return Gameplay::Logic::FindCircuitFactory("NEXT_LEVEL")->make(Circuit(), arguments).node;
}

GameScriptAPI::Node GameScriptAPI::DELAY(float time) { return Make("DELAY", {time}); }
GameScriptAPI::Node GameScriptAPI::SWEEP() { return Make("SWEEP"); }
GameScriptAPI::Node GameScriptAPI::SWEEP_AI() { return Make("SWEEP_AI"); }
GameScriptAPI::Node GameScriptAPI::SWEEP_CONTROLS() { return Make("SWEEP_CONTROLS"); }
GameScriptAPI::Node GameScriptAPI::SWEEP_AI_CONTROLS() { return Make("SWEEP_AI_CONTROLS"); }

// The event travels in the marker field and isn't checked here, so a null from the script goes to
// the factory as it is.
GameScriptAPI::Node GameScriptAPI::WAIT_FOR_EVENT(Engine::CameraSweepEvent* sweepEvent)
{
    Gameplay::Logic::CircuitFactoryArguments arguments;
    arguments.marker = sweepEvent;
    return Gameplay::Logic::FindCircuitFactory("WAIT_FOR_EVENT")->make(Circuit(), arguments).node;
}

// The result has the type WAIT_FOR_EVENT takes, so a script can pass it straight on.
Engine::CameraSweepEvent* GameScriptAPI::SWEEP_EVENT() { return Circuit().SweepEvent(); }

void GameScriptAPI::ControlSpecialPlayer(Engine::GameObject* gameObject)
{
    // The world's manager while the level is made; the level's slot holds it afterwards.
    Gameplay::Objects::PlayerManager* manager = nullptr;
    // Both casts give null for a null pointer or another type, so a different kind of world or
    // player holder simply falls through to the next search.
    if (auto* world = dynamic_cast<Gameplay::GameWorld*>(&gameWorld))
        if (auto* players = dynamic_cast<Gameplay::CreaturePlayers*>(world->Players()))
            manager = &players->Manager();
    // The level's slot is consulted only when the world gave no manager, so the world's manager
    // wins when both exist.
    if (!manager)
        if (Scene::Level* level = gameWorld.Level())
            if (auto* slot = dynamic_cast<Gameplay::Objects::PlayerManagerSlot*>(level->Players()))
                manager = &slot->Manager();
    // Neither place had one: the script fails here instead of the call being dropped silently.
    if (!manager)
        throw Engine::EngineException("ControlSpecialPlayer: this level has no player manager.");
    manager->Control(Engine::Handle<>(gameObject));
}

} // namespace Zividuz::Scripting
