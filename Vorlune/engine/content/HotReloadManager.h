#pragma once
// Hands out wrappers of assets that may be replaced while the game runs. This build watches no
// files: reloads happen only when a caller asks for them.
#include "engine/content/HotReloadMonoAsset.h"
#include "engine/content/IHotReloadable.h"
#include "engine/content/ReloadableContentManager.h"

#include <memory>
#include <string>
#include <string_view>

namespace Zividuz::Engine {

class HotReloadManager {
public:
    explicit HotReloadManager(ReloadableContentManager& content) : content(content) {}

    ReloadableContentManager& Content() const { return content; }

    template <class T>
    std::unique_ptr<HotReloadMonoAsset<T>> LoadWatched(std::string_view assetPath)
    {
        return std::make_unique<HotReloadMonoAsset<T>>(*this, assetPath);
    }

    // Watching is not built: these do nothing.
    void Watch(IHotReloadable&) {}
    void Unwatch(IHotReloadable&) {}
    void Update() {}
    void DebugWatchFiles() {}
    void DebugLogState() {}

    // Every "\" becomes "/".
    static std::string SanitizeAssetName(std::string_view name) { return EnsureUnifiedSeparator(name); }
    static std::string EnsureUnifiedSeparator(std::string_view path);

private:
    ReloadableContentManager& content;
};

template <class T>
HotReloadMonoAsset<T>::HotReloadMonoAsset(HotReloadManager& manager, std::string_view assetPath)
    : parentManager(&manager), assetPath(assetPath),
      builtAssetFileName(
          HotReloadManager::EnsureUnifiedSeparator(manager.Content().template AssetFile<T>(assetPath).generic_string())),
      asset(&manager.Content().template Load<T>(assetPath))
{
}

} // namespace Zividuz::Engine
