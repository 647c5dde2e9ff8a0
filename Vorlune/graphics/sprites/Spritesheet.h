#pragma once
#include "engine/objects/DisposableResource.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetFile.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Framework {
class ContentManager;
}

namespace Zividuz::Graphics {

// The runtime form of one sheet file: its animations by name, every sprite cut from one page.
class Spritesheet : public Engine::DisposableResource {
public:
    using CollectionMap = std::unordered_map<std::string, SpriteCollection*>;

    // Loads the sheet file of the asset (Content/<assetPath>.sprites) through the content manager.
    static std::unique_ptr<Spritesheet> Create(Framework::ContentManager& content, const std::string& assetPath);
    // Fails with the duplicate-key error when two entries of the file share a name; the message
    // names the sheet by `source` (an asset name), else by the file's name.
    static std::unique_ptr<Spritesheet> Create(Framework::ContentManager* content, const SpritesheetFile& file,
                                               const std::string& source = {});

    static void ConfigureSpriteCollection(const ArrangedSpritesFile& block, SpriteCollection& collection);
    static void ConfigureIrregularSpriteCollection(const SpritesFile& list, SpriteCollection& collection);

    int32_t Count() const { return static_cast<int32_t>(entries.size()); }
    // Name and collection, in the order they were added.
    const std::vector<std::pair<std::string, std::unique_ptr<SpriteCollection>>>& Sprites() const { return entries; }
    // "Couldn't find sprite: " + name when there is none.
    SpriteCollection& operator[](const std::string& name) const;
    bool ContainsTexture(const std::string& name) const { return byName.contains(name); }
    SpriteCollection& Add(const std::string& name, std::unique_ptr<SpriteCollection> collection);

    // Each collection under its plain name (unless the target has that name already) and
    // under key + "/" + name.
    void AddTo(const std::string& key, CollectionMap& target) const;
    // Each collection under key + "/" + name only.
    void AddToNoAlias(const std::string& key, CollectionMap& target) const;

    const std::string& AssetName() const { return assetName; }
    // The content file the sheet came from.
    std::string GetAssetFileName() const;
    Framework::ContentManager* ParentContent() const { return parentContent; }
    // The queue of the sheet's texture page; until it is set the sprites cannot be drawn.
    FastSpriteBatch::SpriteSheet* GetSpriteSheet() const { return spriteSheet; }
    void SetSpriteSheet(FastSpriteBatch::SpriteSheet* sheet);
    void Reload() {}

private:
    std::string assetName;
    Framework::ContentManager* parentContent = nullptr;
    FastSpriteBatch::SpriteSheet* spriteSheet = nullptr;
    std::vector<std::pair<std::string, std::unique_ptr<SpriteCollection>>> entries;
    std::unordered_map<std::string, SpriteCollection*> byName;
};

} // namespace Zividuz::Graphics
