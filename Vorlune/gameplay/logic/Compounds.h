#pragma once
// Small assemblies of nodes that scripts treat as one part: they connect into `Input` and read
// from `Output`. Compounds are not nodes; their inner nodes belong to the circuit.
#include "gameplay/logic/Nodes.h"

namespace Zividuz::Gameplay::Logic::Nodes::Compounds {

class Compound {
public:
    virtual ~Compound() = default;
    CircuitNode* Input = nullptr;
    CircuitNode* Output = nullptr;

    static void Describe(Reflection::TypeBuilder<Compound>& type)
    {
        type.Name("Zividuz.Gameplay.Logic.Nodes.Compounds.Compound", vorluneModule);
    }
};

// Set-reset latch of two cross-connected Nor gates (deferred, so the loop settles one pass at
// a time instead of re-sending on the call stack).
class SRLatch : public Compound {
public:
    SRLatch(Circuit& circuit, float initValue);

    Nor* Q() const { return nor2; }
    Nor* NQ() const { return nor1; }
    Nor* Set() const { return nor1; }
    Nor* Reset() const { return nor2; }

    static void Describe(Reflection::TypeBuilder<SRLatch>& type)
    {
        type.Name("Zividuz.Gameplay.Logic.Nodes.Compounds.SRLatch", vorluneModule).Base<Compound>();
    }

private:
    Nor* nor1 = nullptr;
    Nor* nor2 = nullptr;
};

// On exactly when the largest input v satisfies a <= v < b.
class WindowTest : public Compound {
public:
    WindowTest(Circuit& circuit, float a, float b);

    static void Describe(Reflection::TypeBuilder<WindowTest>& type)
    {
        type.Name("Zividuz.Gameplay.Logic.Nodes.Compounds.WindowTest", vorluneModule).Base<Compound>();
    }
};

} // namespace Zividuz::Gameplay::Logic::Nodes::Compounds
