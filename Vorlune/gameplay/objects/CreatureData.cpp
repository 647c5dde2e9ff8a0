/*
 * Saves and restores the creature's body nodes and describes the creature types to reflection.
 * MonsterNodeData::OnSave copies the bound fields and turns neighbour pointers into saved
 * references. OnLoad checks the radius, fills the node, initializes it with the world found by
 * RestoringWorld, then loads the neighbours and joins them, so loading one node can load others in
 * turn.
 */
#include "gameplay/objects/CreatureData.h"

#include "engine/errors/EngineException.h"
#include "engine/host/GameSystem.h"
#include "gameplay/objects/HivePlace.h"
#include "gameplay/objects/IMonsterWorld.h"
#include "physics/bodies/SinglePointBody.h"
#include "saves/BindData.h"
#include "saves/SaveTraits.h"
#include "saves/SavedTypes.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<Zividuz>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Zividuz", vorluneModule).Base<Engine::GameObject>();
}

void DescribeType(Reflection::TypeBuilder<MonsterNode>& type)
{
    type.Name("Zividuz.Gameplay.Objects.MonsterNode", vorluneModule).Base<Engine::GameObject>();
    type.Field("center", &MonsterNode::center);
    type.Field("radius", &MonsterNode::radius);
    type.Field("growth", &MonsterNode::growth);
    type.Field("scale", &MonsterNode::scale);
    type.Field("submersionMorphCounter", &MonsterNode::submersionMorphCounter);
    type.Field("parent", &MonsterNode::parent);
}

IMonsterWorld& RestoringWorld(const Saves::DataInstances& instances, Saves::World* world, const char* record)
{
    // A world provided as a service wins over the one being loaded. A null world fails the cast
    // below too and ends in the exception, so callers never get an invalid reference.
    if (IMonsterWorld* provided = instances.Service<IMonsterWorld>())
        return *provided;
    if (auto* monsterWorld = dynamic_cast<IMonsterWorld*>(world))
        return *monsterWorld;
    throw Engine::EngineException(std::string(record) + ": no creature world to restore into.");
}

void MonsterNodeData::Describe(Reflection::TypeBuilder<MonsterNodeData>& type)
{
    type.Name("Zividuz.Gameplay.Objects.MonsterNode+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("connections", &MonsterNodeData::connections);
    Saves::BoundMembers<MonsterNodeData> bound(type);
    bound.Field("center", &MonsterNodeData::center);
    bound.Field("radius", &MonsterNodeData::radius);
    bound.Field("growth", &MonsterNodeData::growth);
    bound.Field("scale", &MonsterNodeData::scale);
    // The record's name differs from the node's, so the target is spelled out.
    bound.Field("submersionCounter", &MonsterNodeData::submersionCounter, Saves::BindData().Target("submersionMorphCounter"));
    bound.Field("parent", &MonsterNodeData::parent);
}

void MonsterNodeData::OnSave(Saves::DataInstances& instances, MonsterNode& node)
{
    SaveData(&instances, &node);
    // A record saved twice would otherwise keep its old references.
    connections.clear();
    for (MonsterNode* other : node.connectedNodes)
        connections.push_back(instances.SaveRef(other));
}

void MonsterNodeData::OnLoad(Saves::DataInstances& instances, Saves::World* world, MonsterNode& node)
{
    constexpr const char* where = "Zividuz.Gameplay.Objects.MonsterNode+Data";
    // Checked before the node is touched: 0 and 1024 are accepted, 1024.5 is not.
    if (radius < 0 || radius > 1024)
        throw Engine::EngineException(std::string("Corrupted save: ") + where + ".radius is " + std::to_string(radius) + ".");
    LoadBoundData(&instances, &node, Saves::DataBindMode::PRE_INIT);
    // Runs between the two binding passes: it can use the fields bound before it, and cannot
    // overwrite those bound after it.
    node.InitializeForLoad(RestoringWorld(instances, world, where));
    LoadBoundData(&instances, &node, Saves::DataBindMode::POST_INIT);
    // A joint needs both bodies: a neighbour still being restored joins this node itself when
    // it finishes.
    for (const Saves::Ref ref : connections) {
        MonsterNode* other = instances.Load<MonsterNode>(ref);
        if (other == nullptr)
            throw Engine::EngineException(std::string("Corrupted save: ") + where + ".connections names no node at " +
                                          std::to_string(ref.i) + ".");
        // Also skips a reference from the node to itself.
        if (other != &node && other->body)
            node.Connect(*other);
    }
}

void RegisterSavedTypes()
{
    Saves::SavedTypes::Add("MonsterNode", Reflection::TypeOf<MonsterNodeData>());
    Saves::SavedTypes::Add("HivePlace", Reflection::TypeOf<HivePlace::Data>());
}

} // namespace Zividuz::Gameplay::Objects
