#pragma once
// The types a type record in a save may name: the records of the cache, the root records,
// the compact copies, the formatted types, numbers and text. Anything else fails the load
// before it is made, even a registered class that fits where it stands.
#include "saves/DataModelCache.h"

#include "Reflection.h"

#include <unordered_set>

namespace VorluneJson {
class JsonSerializer;
}

namespace Zividuz::Saves {

class SaveAllowList {
public:
    explicit SaveAllowList(const DataModelCache& cache);
    void AllowRoot(const Reflection::Type* root) { allowed.insert(root); }
    bool Allows(const Reflection::Type* type) const;
    // The serializer consults this list, which must outlive it.
    void Install(VorluneJson::JsonSerializer& serializer) const;

private:
    std::unordered_set<const Reflection::Type*> allowed;
};

} // namespace Zividuz::Saves
