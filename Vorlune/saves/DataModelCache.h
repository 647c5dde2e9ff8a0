#pragma once
// The bound pairs of every record class, found once by name through the type registry and
// classified, then only read: record class → its pairs per pass, live class → record class.
#include "saves/BindData.h"

#include "Reflection.h"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zividuz::Saves {

// One record member and the live object's member it mirrors.
struct DataMemberPairCache {
    const Reflection::Member* data = nullptr;   // the record's field
    const Reflection::Member* member = nullptr; // the object's field or property
    bool canClone = false;
    LevelObjectSaveMode saveMode = LevelObjectSaveMode::ANY;
    int32_t order = 0;
    const Reflection::Type* declaringType = nullptr;
    const Reflection::Type* dataType = nullptr;
    const Reflection::Type* memberType = nullptr;
    // Element types: the type itself, or the element of an array, list or pool.
    const Reflection::Type* dataElementType = nullptr;
    const Reflection::Type* memberElementType = nullptr;
    bool isDataArray = false, isDataList = false, isDataRef = false, isDataRefList = false, isDataCopy = false;
    bool isMemberArray = false, isMemberList = false, isMemberRef = false, isMemberPool = false;
    bool isHandle = false;
    // Either side holds its values through pointers (class objects, copied only by cloning);
    // otherwise values sit in place and are copied as values.
    bool byPointer = false;
    // Record class's full name, "." and the record member's name: the start of every message.
    std::string where;

    bool IsDataCollection() const { return isDataArray || isDataList || isDataRefList; }
    bool IsMemberCollection() const { return isMemberArray || isMemberList || isMemberPool; }
};

class DataModelCache {
public:
    // Builds the cache from the record classes, in order. A second record for the same live
    // class fails; a bound member whose target the live class lacks writes a warning line and
    // is left out.
    void Initialize(std::span<const Reflection::Type* const> recordTypes);
    bool IsInitialized() const { return initialized; }

    // The record class of exactly this live class, or null.
    const Reflection::Type* GetDataModelOf(const Reflection::Type* objectClass) const;
    // The sorted pairs of a record class for one pass; null for an unknown record class.
    const std::vector<DataMemberPairCache>* GetDataMap(const Reflection::Type* recordType, DataBindMode mode) const;
    const Reflection::Type* TargetOf(const Reflection::Type* recordType) const;
    bool IsRecord(const Reflection::Type* type) const { return bindings.contains(type); }
    // Every record class with a target, in the order the cache was built from.
    const std::vector<const Reflection::Type*>& RecordTypes() const { return records; }

    // The cache of the running game, built once by the save manager's set-up.
    static DataModelCache& Game();

private:
    struct Bindings {
        const Reflection::Type* target = nullptr;
        std::vector<DataMemberPairCache> preInit, postInit;
    };
    std::unordered_map<const Reflection::Type*, const Reflection::Type*> typeToDataType;
    std::unordered_map<const Reflection::Type*, Bindings> bindings;
    std::vector<const Reflection::Type*> records;
    bool initialized = false;
};

} // namespace Zividuz::Saves
