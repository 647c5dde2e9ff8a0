#include "engine/content/ReloadableContentManager.h"

namespace Zividuz::Engine {

namespace {

// Reaches the protected load of another manager: a pointer to the member formed through a
// derived class may be applied to any manager, and still dispatches virtually.
struct LoadAccess : Framework::ContentManager {
    static void* Load(Framework::ContentManager& manager, std::type_index type, std::string_view assetName)
    {
        return (manager.*(&LoadAccess::LoadAsset))(type, assetName);
    }
};

} // namespace

ReloadableContentManager::ReloadableContentManager(std::string rootDirectory, Framework::GraphicsDevice* device,
                                                   Framework::ContentReaderRegistry* readers)
    : ContentManager(std::move(rootDirectory), device, readers), other(this)
{
}

ReloadableContentManager::ReloadableContentManager(Framework::ContentManager& other)
    : ContentManager(other.RootDirectory(), other.Device(), &other.Readers()), other(&other)
{
}

void* ReloadableContentManager::LoadAsset(std::type_index type, std::string_view assetName)
{
    if (other == this)
        return ContentManager::LoadAsset(type, assetName);
    return LoadAccess::Load(*other, type, assetName);
}

} // namespace Zividuz::Engine
