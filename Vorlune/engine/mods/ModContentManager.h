#pragma once
// Content of a running mod: an asset is read from the mod's folder first, then from the mod's
// "Content" folder (with a warning line), then from the game's content. Each place confines
// its files: a name that leads outside it, links followed, fails.
#include "ContentManager.h"

#include <filesystem>
#include <string>

namespace Zividuz::Engine {

class ModContentManager : public Framework::ContentManager {
public:
    // Shares the parent's root ("Content"), device and readers.
    ModContentManager(Framework::ContentManager& parent, const std::filesystem::path& modDirectory);

    Framework::ContentManager& Parent() const { return parent; }
    const std::filesystem::path& ModDirectory() const { return modDirectory; }
    const std::filesystem::path& ModContentDirectory() const { return modContentDirectory; }
    // A mod's effects include from the mod's folder, then its "Content", then the game's.
    std::vector<std::filesystem::path> IncludeRoots() const override;

protected:
    void* LoadAsset(std::type_index type, std::string_view assetName) override;
    std::filesystem::path ResolveAssetFile(const std::string& normalizedName, const std::string& extension) const override;

private:
    // The file to read; `fromModContent` is set when it lies in the mod's "Content" folder.
    std::filesystem::path Locate(const std::string& normalizedName, const std::string& extension,
                                 std::filesystem::path* modPath, bool* fromModContent) const;

    Framework::ContentManager& parent;
    std::filesystem::path modDirectory;
    std::filesystem::path modContentDirectory;
};

} // namespace Zividuz::Engine
