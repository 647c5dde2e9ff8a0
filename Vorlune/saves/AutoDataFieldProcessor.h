#pragma once
// Copies one bound pair between a record and its live object, in either direction.
#include "saves/DataModelCache.h"

namespace Zividuz::Saves {

class DataInstances;

class AutoDataFieldProcessor {
public:
    // `instances` may be null: every pair then runs whatever its save mode.
    static void SaveDataField(void* record, DataInstances* instances, const DataMemberPairCache& pair, const void* target);
    static void LoadDataField(const void* record, DataInstances* instances, const DataMemberPairCache& pair, void* target);
};

} // namespace Zividuz::Saves
