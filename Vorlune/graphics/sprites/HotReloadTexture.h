#pragma once
// A texture of the reloadable content as the batches see it: the page of a sprite sheet, which
// follows each replacement announced on its wrapper.
#include "Point.h"
#include "Texture2D.h"
#include "engine/content/HotReloadManager.h"
#include "graphics/sprites/TextureAsset.h"

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace Zividuz::Engine {

class HotReloadTexture : public Graphics::TextureAsset {
public:
    HotReloadTexture(HotReloadManager& manager, std::string_view assetPath)
        : watched(manager.LoadWatched<Framework::Texture2D>(assetPath))
    {
    }

    Framework::Texture2D* Asset() override { return &watched->Asset(); }
    Framework::Point Size() override { return {watched->Asset().Width(), watched->Asset().Height()}; }
    void SubscribeHotReload(std::function<void(Graphics::TextureAsset&)> callback) override
    {
        watched->SubscribeOnHotReload(
            [this, callback = std::move(callback)](HotReloadMonoAsset<Framework::Texture2D>&) { callback(*this); });
    }
    // The wrapper that announces a new texture (SetAsset, then RaiseHotReload).
    HotReloadMonoAsset<Framework::Texture2D>& Watched() const { return *watched; }

private:
    std::unique_ptr<HotReloadMonoAsset<Framework::Texture2D>> watched;
};

} // namespace Zividuz::Engine
