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
    // The root record classes a payload may name: GameWorld+Data and the records derived from
    // it (registered once at start-up, before the first save serializer is made).
    static void AddRootType(const Reflection::Type* root);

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
