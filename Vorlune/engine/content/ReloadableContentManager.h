#pragma once
// The one content manager the engine loads reloadable assets through: it forwards every load
// to the manager in force (its own cache, or a mod's manager once one overrides it), and can
// read an asset anew from its own root.
#include "ContentManager.h"

namespace Zividuz::Engine {

class ReloadableContentManager : public Framework::ContentManager {
public:
    // Loads through itself.
    explicit ReloadableContentManager(std::string rootDirectory = "Content", Framework::GraphicsDevice* device = nullptr,
                                      Framework::ContentReaderRegistry* readers = nullptr);
    // Loads through `other`, with its root, device and readers.
    explicit ReloadableContentManager(Framework::ContentManager& other);

    // Later loads go to `manager` (a mod's lookup order), including those of wrappers made before.
    void OverrideContentManager(Framework::ContentManager& manager) { other = &manager; }
    Framework::ContentManager& Other() const { return *other; }

protected:
    void* LoadAsset(std::type_index type, std::string_view assetName) override;

private:
    Framework::ContentManager* other;
};

} // namespace Zividuz::Engine
