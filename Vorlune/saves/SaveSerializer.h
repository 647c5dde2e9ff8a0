#pragma once
// The serializer of save payloads: options 7, the save formatters and the allow-list of the
// game's record cache plus the root records. One per thread that uses it: the serializer's
// caches are not shared safely.
#include "saves/SaveAllowList.h"

#include <memory>

namespace VorluneJson {
class JsonSerializer;
}

namespace Zividuz::Saves {

class SaveSerializer {
public:
    // The root record classes a payload may name: the game's root, the records derived from it
    // and the other records stored whole (registered once at start-up, before the first save
    // serializer is made).
    static void AddRootType(const Reflection::Type* root);
    // The class a save's payload is written and read as (a root of another class derived from it
    // names its own); it must derive from SaveRoot. Also a root type.
    static void SetSaveRootType(const Reflection::Type* root);
    // Fails with "No save root type is registered." before the game registered one.
    static const Reflection::Type* SaveRootType();

    // Builds on DataModelCache::Game(), which must be built already.
    SaveSerializer();
    ~SaveSerializer();
    SaveSerializer(const SaveSerializer&) = delete;
    SaveSerializer& operator=(const SaveSerializer&) = delete;

    VorluneJson::JsonSerializer& Json() { return *serializer; }

private:
    SaveAllowList allowList;
    std::unique_ptr<VorluneJson::JsonSerializer> serializer;
};

} // namespace Zividuz::Saves
