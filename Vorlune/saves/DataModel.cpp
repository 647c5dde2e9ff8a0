/*
 * Copies bound members between a record and its live object in two passes. Each pass fetches the
 * pair list of the record's class from the cache and hands the pairs, in list order, to
 * AutoDataFieldProcessor. LoadData runs the target's own restore step between the passes, while
 * saving has no such step.
 */
#include "saves/DataModel.h"

#include "saves/AutoDataFieldProcessor.h"
#include "saves/DataInstances.h"

#include "engine/errors/EngineException.h"
#include "engine/output/Out.h"

namespace Zividuz::Saves {

namespace {

const DataModelCache& CacheOf(const DataInstances* instances)
{
    // Without a table, the shared game cache supplies the bindings.
    return instances ? instances->Cache() : DataModelCache::Game();
}

const std::vector<DataMemberPairCache>& PairsOf(const Reflection::Type* type, const DataInstances* instances,
                                                 DataBindMode mode)
{
    // Null means the class was never registered; a registered class without bound fields gives an
    // empty list and passes.
    const auto* pairs = CacheOf(instances).GetDataMap(type, mode);
    if (pairs == nullptr)
        throw Engine::EngineException(std::string(type->FullName()) + " is not a registered save record.");
    return *pairs;
}

} // namespace

const Reflection::Type* DataModel<void>::RecordType() const
{
    // SaveLowLevel fills this in beforehand; other records look up their run-time class on first
    // use.
    if (recordType == nullptr)
        recordType = Reflection::Value::Ref(*this).GetType();
    return recordType;
}

void DataModel<void>::Initialize(DataInstances& instances, World* world, void* target)
{
    if (isInitialized)
        return;
    // Set before the restore, so a reference cycle that leads back here returns at once. It also
    // stays set if the restore throws.
    isInitialized = true;
    OnLoadObject(instances, world, target);
}

void DataModel<void>::SaveData(DataInstances* instances, void* target)
{
    SaveBoundData(instances, target, DataBindMode::PRE_INIT);
    SaveBoundData(instances, target, DataBindMode::POST_INIT);
}

void DataModel<void>::LoadData(DataInstances* instances, World* world, void* target)
{
    LoadBoundData(instances, target, DataBindMode::PRE_INIT);
    // The restore step can rely on first-pass values, and second-pass values are written over
    // whatever it sets up.
    InitializeTargetForLoad(world, target);
    LoadBoundData(instances, target, DataBindMode::POST_INIT);
}

void DataModel<void>::LoadDataWithoutInit(DataInstances* instances, World*, void* target)
{
    LoadBoundData(instances, target, DataBindMode::PRE_INIT);
    LoadBoundData(instances, target, DataBindMode::POST_INIT);
}

void DataModel<void>::SaveBoundData(DataInstances* instances, void* target, DataBindMode mode)
{
    // Casting to void* gives the address of the most derived object, the one the pairs' fields
    // belong to, rather than that of this base part.
    void* self = dynamic_cast<void*>(this);
    for (const DataMemberPairCache& pair : PairsOf(RecordType(), instances, mode))
        AutoDataFieldProcessor::SaveDataField(self, instances, pair, target);
}

void DataModel<void>::LoadBoundData(DataInstances* instances, void* target, DataBindMode mode)
{
    const void* self = dynamic_cast<const void*>(this);
    for (const DataMemberPairCache& pair : PairsOf(RecordType(), instances, mode))
        AutoDataFieldProcessor::LoadDataField(self, instances, pair, target);
}

void DataModel<void>::ReportFailure(const Reflection::Type* target, const std::exception& failure, bool saving)
{
    Engine::Out::Error("Type " + std::string(target->FullName()) + " raised an exception '" + failure.what() +
                       (saving ? "' while saving." : "' while loading."));
}

} // namespace Zividuz::Saves
