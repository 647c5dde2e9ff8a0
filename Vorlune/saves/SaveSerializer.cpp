#include "saves/SaveSerializer.h"

#include "saves/CopiedDataFormatters.h"

#include "gameplay/GameWorldData.h"

#include "JsonSerializer.h"

#include <mutex>
#include <vector>

namespace Zividuz::Saves {

namespace {

std::mutex rootsLock;

std::vector<const Reflection::Type*>& Roots()
{
    // A game's save, a kept level (the overworld's bytes) and the overworld's own record.
    static std::vector<const Reflection::Type*> roots{Reflection::TypeOf<Gameplay::GameWorldData>(),
                                                      Reflection::TypeOf<Gameplay::LevelWorldData>(),
                                                      Reflection::TypeOf<Gameplay::OverworldState::Data>()};
    return roots;
}

} // namespace

void SaveSerializer::AddRootType(const Reflection::Type* root)
{
    std::lock_guard lock(rootsLock);
    for (const Reflection::Type* known : Roots())
        if (known == root)
            return;
    Roots().push_back(root);
}

SaveSerializer::SaveSerializer()
    : allowList(DataModelCache::Game()),
      serializer(std::make_unique<VorluneJson::JsonSerializer>(
          VorluneJson::JsonOptions::MINIFIED | VorluneJson::JsonOptions::TYPE_NAME_LOOKUP |
          VorluneJson::JsonOptions::DONT_SORT_KEYS))
{
    {
        std::lock_guard lock(rootsLock);
        for (const Reflection::Type* root : Roots())
            allowList.AllowRoot(root);
    }
    CopiedData::AddSaveFormatters(*serializer);
    allowList.Install(*serializer);
}

SaveSerializer::~SaveSerializer() = default;

} // namespace Zividuz::Saves
