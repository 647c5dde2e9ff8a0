#pragma once
// The creature's save records that stand beside its classes: a node keeps its place, size,
// growth and the nodes it is joined to. Records of classes owned elsewhere are named with
// "+", as the registry expects ("MonsterNode+Data").
#include "gameplay/objects/MonsterNode.h"
#include "gameplay/objects/Zividuz.h"
#include "saves/CopiedData.h"
#include "saves/DataInstances.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<MonsterNode>& type);
void DescribeType(Reflection::TypeBuilder<Zividuz>& type);

// Restored nodes take the creature's world from the table (DataInstances::Provide), else from
// the game world when that is one.
class MonsterNodeData : public Saves::DataModel<MonsterNode> {
public:
    Saves::RefList connections;
    Saves::CopiedData::PhysicalPointMedium center;
    int32_t radius = 0;
    float growth = 0;
    float scale = 0;
    int32_t submersionCounter = 0;
    Saves::Ref parent;

    void OnSave(Saves::DataInstances& instances, MonsterNode& node) override;
    void OnLoad(Saves::DataInstances& instances, Saves::World* world, MonsterNode& node) override;
    static void Describe(Reflection::TypeBuilder<MonsterNodeData>& type);
};

// The creature's world for a restore: the table's, else the game world's; a clear failure
// naming the record without either.
IMonsterWorld& RestoringWorld(const Saves::DataInstances& instances, Saves::World* world, const char* record);

void RegisterSavedTypes();

} // namespace Zividuz::Gameplay::Objects
