/*
 * Keeps the process-wide list of root classes a save payload may name, plus the one class payloads
 * are declared as, and builds the JSON serializer from them. Each SaveSerializer copies the list
 * into its allow-list on construction, so roots must be registered before it is made. The mutex
 * covers the shared list and the declared class, not the serializers.
 */
#include "saves/SaveSerializer.h"

#include "saves/CopiedDataFormatters.h"
#include "saves/SaveRoot.h"

#include "engine/errors/EngineException.h"

#include "JsonSerializer.h"

#include <mutex>
#include <vector>

namespace Zividuz::Saves {

namespace {

std::mutex rootsLock;
const Reflection::Type* saveRootType = nullptr;

std::vector<const Reflection::Type*>& Roots()
{
    static std::vector<const Reflection::Type*> roots;
    return roots;
}

// The caller must hold rootsLock. A root already in the list is skipped.
void AddRoot(const Reflection::Type* root)
{
    for (const Reflection::Type* known : Roots())
        if (known == root)
            return;
    Roots().push_back(root);
}

} // namespace

void SaveSerializer::AddRootType(const Reflection::Type* root)
{
    std::lock_guard lock(rootsLock);
    AddRoot(root);
}

void SaveSerializer::SetSaveRootType(const Reflection::Type* root)
{
    // Checked before anything is stored, so a refused type leaves the earlier root type in force.
    if (!root || !Reflection::TypeOf<SaveRoot>()->IsAssignableFrom(root))
        throw Engine::EngineException(std::string(root ? root->FullName() : "null") +
                                      " can't be a save's root: it does not derive from " +
                                      std::string(Reflection::TypeOf<SaveRoot>()->FullName()) + ".");
    std::lock_guard lock(rootsLock);
    saveRootType = root;
    // AddRootType would lock rootsLock a second time, which std::mutex does not allow.
    AddRoot(root);
}

const Reflection::Type* SaveSerializer::SaveRootType()
{
    std::lock_guard lock(rootsLock);
    if (!saveRootType)
        throw Engine::EngineException("No save root type is registered.");
    return saveRootType;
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

// Defined here because unique_ptr needs the complete JsonSerializer, which the header just
// forward-declares.
SaveSerializer::~SaveSerializer() = default;

} // namespace Zividuz::Saves
