// Tests that load the demo without a running game can't start its scripted sequence: a
// stand-in takes the sequence-code object's place, kept by a system of its own type.
#pragma once

#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "scene/objects/ObjectSystem.h"

#include <vector>

namespace TestSupport {

struct StandInSequence;

struct StandInSequences : Zividuz::Scene::ObjectSystemOf<StandInSequence> {
    explicit StandInSequences(uint32_t subtype) : ObjectSystemOf(Zividuz::Scene::ObjectTypeOrder::SEQUENCE_CODE, subtype) {}
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Add(StandInSequence& object) override { entities.push_back(&object); }
    void InitializeForLoad(Zividuz::Engine::GameSystem&) override {}
    std::vector<StandInSequence*> entities;
};

struct StandInSequence : Zividuz::Engine::GameObject {
    StandInSequence() : GameObject(0) {}
    Zividuz::Scene::ObjectSystem* CreateParentObjectSystem(Zividuz::Engine::GameSystem*, uint32_t subtype) override
    {
        return new StandInSequences(subtype);
    }
};

// Every level made after this call places the stand-in.
inline void PlaceStandInSequences()
{
    Zividuz::Scene::ObjectCreators::Default().Set<Zividuz::Scene::SequenceCodeArguments>(
        [](Zividuz::Engine::GameSystem*, const Zividuz::Scene::SequenceCodeArguments&) {
            return Zividuz::Engine::Owned<Zividuz::Engine::GameObject>(Zividuz::Engine::MakeOwned<StandInSequence>());
        });
}

} // namespace TestSupport
