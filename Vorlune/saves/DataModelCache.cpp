/*
 * Builds the tables that drive saving and loading: from live class to record class, and from
 * record class to its bound member pairs, split by pass. Initialize asks an instance of each
 * record class for its target, matches marked fields to target members by name, and has Classify
 * work out the shape of each pair. The lookups find nothing until Initialize has run. Running it
 * again discards the old tables, so pair lists handed out earlier must not be kept across it.
 */
#include "saves/DataModelCache.h"

#include "saves/Copy.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "saves/SaveTraits.h"

#include "engine/errors/EngineException.h"
#include "engine/output/Out.h"

#include <algorithm>

namespace Zividuz::Saves {

namespace {

using Reflection::Type;

// Arrays are tried first, then generic lists, then pools, whose marker supplies the element type.
// Any other type is its own element, so callers can compare element types without asking whether
// the member is a collection.
const Type* ElementOf(const Type* type)
{
    if (type->IsArray())
        return type->ElementType();
    if (type->IsGenericList() && !type->GenericArguments().empty())
        return type->GenericArguments()[0];
    if (const auto* pool = type->Markers().Find<PoolAccess>())
        return pool->elementType();
    return type;
}

void Classify(DataMemberPairCache& pair)
{
    const Type* d = pair.dataType;
    const Type* m = pair.memberType;
    const Type* ref = Reflection::TypeOf<Ref>();
    pair.dataElementType = ElementOf(d);
    pair.memberElementType = ElementOf(m);
    pair.isDataArray = d->IsArray();
    pair.isDataRefList = d->IsGenericList() && pair.dataElementType == ref;
    // A list of Ref counts only as a reference list, never as a plain list as well.
    pair.isDataList = d->IsGenericList() && !pair.isDataRefList;
    pair.isDataRef = d == ref;
    const Type* copy = Reflection::TypeOf<CopiedData::Copy>();
    // Tested on the element type, so arrays and lists of copies count too. The abstract base
    // itself is excluded and only classes derived from it qualify.
    pair.isDataCopy = pair.dataElementType != copy && copy->IsAssignableFrom(pair.dataElementType);
    pair.isMemberArray = m->IsArray();
    pair.isMemberList = m->IsGenericList();
    pair.isMemberPool = m->Markers().Has<PoolAccess>();
    pair.isMemberRef = m == ref;
    pair.isHandle = pair.memberElementType->Markers().Has<HandleMaker>();
    auto holding = [](const Reflection::Member* member, const Type* type, bool collection) {
        // A pool counts as an owner whatever the member or its elements declare.
        if (type->Markers().Has<PoolAccess>())
            return Reflection::Holding::Owner;
        return collection ? type->Sequence()->ElementHolding() : member->GetHolding();
    };
    // How the elements are held matters only when both sides are collections; otherwise the
    // holding of the members themselves decides. One side that isn't held in place is enough to
    // set byPointer.
    const bool collections = pair.IsDataCollection() && pair.IsMemberCollection();
    pair.byPointer = holding(pair.data, d, collections) != Reflection::Holding::InPlace ||
                     holding(pair.member, m, collections) != Reflection::Holding::InPlace;
}

} // namespace

void DataModelCache::Initialize(std::span<const Reflection::Type* const> recordTypes)
{
    typeToDataType.clear();
    bindings.clear();
    records.clear();
    const Type* root = Reflection::TypeOf<DataModel<>>();
    for (const Type* record : recordTypes) {
        // Null entries, classes that aren't records and the untyped base are skipped without an
        // error.
        if (record == nullptr || !root->IsAssignableFrom(record) || record == root)
            continue;
        if (!record->CanCreate())
            throw Engine::EngineException(std::string(record->FullName()) + " has no constructor without arguments.");
        // TargetType is virtual, so it takes an instance to ask for the live class.
        Reflection::Value probe = record->Create();
        const Type* target = static_cast<DataModel<>*>(record->UpcastTo(probe.Object(), root))->TargetType();
        // A record without a target gets no bindings, so GetDataMap returns null for it.
        if (target == nullptr)
            continue;
        // Each live class may have one record class only, since saving picks the record by the
        // object's class.
        if (!typeToDataType.emplace(target, record).second)
            throw Engine::EngineException("An item with the same key has already been added. Key: " +
                                          std::string(target->FullName()));
        records.push_back(record);
        Bindings& entry = bindings[record];
        entry.target = target;
        for (const Reflection::Member* field : record->Fields()) {
            const BindData* marker = field->Markers().Find<BindData>();
            if (marker == nullptr)
                continue;
            const std::string_view targetName = marker->targetName.empty() ? field->Name() : marker->targetName;
            // A field wins over a property of the same name.
            const Reflection::Member* member = target->FindField(targetName);
            if (member == nullptr)
                member = target->FindProperty(targetName);
            if (member == nullptr) {
                Engine::Out::Log("Warning: field/property is not bound to save data: " + std::string(target->Name()) + "." +
                                 std::string(targetName));
                // The pair is left out of both passes, so the field is neither filled on save nor
                // written back on load.
                continue;
            }
            DataMemberPairCache pair;
            pair.data = field;
            pair.member = member;
            pair.canClone = marker->clone;
            pair.saveMode = marker->saveMode;
            pair.order = marker->order;
            pair.declaringType = field->DeclaringType();
            pair.dataType = field->DeclaredType();
            pair.memberType = member->DeclaredType();
            pair.where = std::string(record->FullName()) + "." + std::string(field->Name());
            // Classify reads the members and types set above, so it must come after them. Any mode
            // other than POST_INIT puts the pair in the first pass.
            Classify(pair);
            (marker->mode == DataBindMode::POST_INIT ? entry.postInit : entry.preInit).push_back(std::move(pair));
        }
        // The sort is stable, so equal orders keep the order of the record's fields: a, b and c
        // with orders 1, 0 and 1 run as b, a, c.
        auto byOrder = [](const DataMemberPairCache& a, const DataMemberPairCache& b) { return a.order < b.order; };
        std::stable_sort(entry.preInit.begin(), entry.preInit.end(), byOrder);
        std::stable_sort(entry.postInit.begin(), entry.postInit.end(), byOrder);
    }
    initialized = true;
}

const Reflection::Type* DataModelCache::GetDataModelOf(const Reflection::Type* objectClass) const
{
    // No base classes are tried; null tells the caller that the class has no record.
    const auto found = typeToDataType.find(objectClass);
    return found == typeToDataType.end() ? nullptr : found->second;
}

const std::vector<DataMemberPairCache>* DataModelCache::GetDataMap(const Reflection::Type* recordType,
                                                                   DataBindMode mode) const
{
    const auto found = bindings.find(recordType);
    // Null marks an unknown record class, unlike the empty list of a known class with nothing
    // bound in that pass.
    if (found == bindings.end())
        return nullptr;
    if (mode == DataBindMode::PRE_INIT)
        return &found->second.preInit;
    if (mode == DataBindMode::POST_INIT)
        return &found->second.postInit;
    return nullptr;
}

const Reflection::Type* DataModelCache::TargetOf(const Reflection::Type* recordType) const
{
    const auto found = bindings.find(recordType);
    return found == bindings.end() ? nullptr : found->second.target;
}

DataModelCache& DataModelCache::Game()
{
    // Created on the first call and shared from then on; it holds no bindings until Initialize is
    // called on it.
    static DataModelCache cache;
    return cache;
}

} // namespace Zividuz::Saves
