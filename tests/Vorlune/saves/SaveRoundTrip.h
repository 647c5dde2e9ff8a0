#pragma once
// A table written as a save writes it (binary, or text) and read back, bound to the test's cache;
// the caller provides the worlds its objects restore into.
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"

#include "JsonSerializer.h"

namespace TestSupport {

inline Zividuz::Saves::DataInstances SaveRoundTrip(const Zividuz::Saves::DataInstances& table, bool binary,
                                                   const Zividuz::Saves::DataModelCache& cache)
{
    namespace Saves = Zividuz::Saves;
    using VorluneJson::JsonOptions;
    Saves::SaveAllowList allowed(cache);
    VorluneJson::JsonSerializer json(JsonOptions::TYPE_NAME_LOOKUP | JsonOptions::MINIFIED | JsonOptions::DONT_SORT_KEYS);
    Saves::CopiedData::AddSaveFormatters(json);
    allowed.Install(json);
    Saves::DataInstances read = binary ? json.DeserializeFromBinary<Saves::DataInstances>(json.SerializeToBinary(table))
                                       : json.Deserialize<Saves::DataInstances>(json.Serialize(table));
    read.UseCache(cache);
    return read;
}

} // namespace TestSupport
