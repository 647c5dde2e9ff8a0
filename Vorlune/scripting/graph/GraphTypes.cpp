/*
 * Fills the reflection registry with the concrete types that graph scripts handle, from NULL and
 * vectors to circuit nodes and compounds. Connect relies on these run-time types when it upcasts
 * an element or compares its type exactly with Sweep, CameraSweepEvent or Vector2.
 */
#include "scripting/graph/GraphTypes.h"

#include "scripting/graph/Null.h"

#include "gameplay/logic/Compounds.h"
#include "gameplay/logic/Nodes.h"

#include "engine/camera/CameraSweepEvent.h"

#include "FrameworkTypes.h"

namespace Zividuz::Scripting {

void RegisterGraphTypes()
{
    using namespace Gameplay::Logic;
    using namespace Gameplay::Logic::Nodes;
    // The initialiser of a function-local static runs once, even when several threads arrive
    // together, so later calls register nothing. If a registration throws, the static stays
    // uninitialised and the next call starts again from the top.
    static const bool registered = [] {
        Reflection::Register<Null>();
        Reflection::Register<Framework::Vector2>();
        Reflection::Register<Engine::CameraSweepEvent>();
        Reflection::Register<CircuitNode>();
        Reflection::Register<State>();
        Reflection::Register<Not>();
        Reflection::Register<Amp>();
        Reflection::Register<Threshold>();
        Reflection::Register<Switch>();
        Reflection::Register<Pass>();
        Reflection::Register<Filter>();
        Reflection::Register<ProgressCue>();
        Reflection::Register<BeatLevel>();
        Reflection::Register<Sweep>();
        Reflection::Register<WaitForEvent>();
        Reflection::Register<Delay>();
        Reflection::Register<Smooth>();
        Reflection::Register<Sequencer>();
        Reflection::Register<And>();
        Reflection::Register<Or>();
        Reflection::Register<Sum>();
        Reflection::Register<Xor>();
        Reflection::Register<Nor>();
        Reflection::Register<Compounds::Compound>();
        Reflection::Register<Compounds::SRLatch>();
        Reflection::Register<Compounds::WindowTest>();
        return true;
    }();
    (void)registered;
}

} // namespace Zividuz::Scripting
