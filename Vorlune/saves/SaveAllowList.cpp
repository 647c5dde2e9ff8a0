/*
 * Gathers the cache's record classes and the formatted types into one set, against which the
 * serializer's filter checks the types a save names.
 */
#include "saves/SaveAllowList.h"

#include "saves/CopiedDataFormatters.h"

#include "JsonSerializer.h"

namespace Zividuz::Saves {

SaveAllowList::SaveAllowList(const DataModelCache& cache)
{
    for (const Reflection::Type* record : cache.RecordTypes())
        allowed.insert(record);
    for (const Reflection::Type* type : CopiedData::FormattedTypes())
        allowed.insert(type);
}

bool SaveAllowList::Allows(const Reflection::Type* type) const
{
    return type->IsPrimitive() || allowed.contains(type);
}

void SaveAllowList::Install(VorluneJson::JsonSerializer& serializer) const
{
    // The filter keeps this list's address, so the list must not be moved either.
    serializer.SetTypeRecordFilter([this](const Reflection::Type* type) { return Allows(type); });
}

} // namespace Zividuz::Saves
