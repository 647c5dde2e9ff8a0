/*
 * Turns a loaded sheet file into named sprite collections. Create makes one collection for each
 * grid block and then one for each frame list, and Add puts it into both the ordered entries,
 * which own it, and the name index, which only points to it. Grids and frame lists therefore share
 * one set of names. AddTo and AddToNoAlias hand the same plain pointers to an outside map, so the
 * sheet must outlive the use of that map.
 */
#include "graphics/sprites/Spritesheet.h"

#include "ContentManager.h"
#include "TextExcerpt.h"
#include "engine/errors/ArgumentException.h"
#include "graphics/sprites/ArrangedSingleSpriteInfoEnumerator.h"
#include "graphics/sprites/SpritesheetFileReader.h"

#include <algorithm>

namespace Zividuz::Graphics {

namespace {

// A direction of exactly (0, 0) means "none" in files and becomes (1, 0).
SpriteAttachment AttachmentOf(const SingleSpriteFile& frame)
{
    const SpriteAttachmentFile& a = frame.attachment;
    // Both parts must be exactly zero: (0, 0.5) is still a direction and is normalised to (0, 1).
    const bool none = a.nx == 0.0f && a.ny == 0.0f;
    return SpriteAttachment(a.x, a.y, none ? 1.0f : a.nx, none ? 0.0f : a.ny);
}

// The pivot is always handed over in pixels, so a frame with pivot (0, 0) keeps it and the centre
// default of AddSprite doesn't apply.
void AddFrame(const SingleSpriteFile& frame, SpriteCollection& collection)
{
    const SpriteRect& r = frame.rect;
    collection.AddSprite(Engine::FloatRect(r.x, r.y, r.w, r.h), static_cast<Scene::MaterialType>(frame.material),
                         AttachmentOf(frame), Framework::Vector2(frame.pivotPixels.x, frame.pivotPixels.y));
}

void AddUnique(Spritesheet::CollectionMap& target, const std::string& key, SpriteCollection* collection)
{
    // emplace leaves an existing entry as it was, so a failure doesn't change the map.
    if (!target.emplace(key, collection).second)
        throw Engine::ArgumentException("key", "An item with the same key has already been added. Key: " + Framework::TextExcerpt(key));
}

} // namespace

std::unique_ptr<Spritesheet> Spritesheet::Create(Framework::ContentManager& content, const std::string& assetPath)
{
    return Create(&content, content.Load<SpritesheetFile>(assetPath), assetPath);
}

std::unique_ptr<Spritesheet> Spritesheet::Create(Framework::ContentManager* content, const SpritesheetFile& file,
                                                 const std::string& source)
{
    auto sheet = std::make_unique<Spritesheet>();
    sheet->parentContent = content;
    sheet->assetName = file.FileName();
    // Makes the name independent of the separator used: "Maps\Objects" becomes "Maps/Objects".
    std::replace(sheet->assetName.begin(), sheet->assetName.end(), '\\', '/');
    try {
        for (const auto& block : file.sprites) {
            auto collection = std::make_unique<SpriteCollection>();
            ConfigureSpriteCollection(*block, *collection);
            sheet->Add(block->name, std::move(collection));
        }
        for (const auto& list : file.irregularSprites) {
            auto collection = std::make_unique<SpriteCollection>();
            ConfigureIrregularSpriteCollection(*list, *collection);
            sheet->Add(list->name, std::move(collection));
        }
    } catch (const Engine::ArgumentException& e) {
        // A mod author needs to know which of the sheets holds the repeated name.
        const std::string& name = !source.empty() ? source : sheet->assetName;
        throw Engine::ArgumentException(e.ParamName(), std::string(e.what()) + " (sprite sheet " +
                                                           (name.empty() ? std::string("without a name") : name) + ")");
    }
    return sheet;
}

void Spritesheet::ConfigureSpriteCollection(const ArrangedSpritesFile& block, SpriteCollection& collection)
{
    collection.duration = block.duration;
    // MoveNext comes before the first Current; the enumerator's order becomes the frame order.
    for (auto cell = block.GetEnumerator(); cell.MoveNext();)
        AddFrame(cell.Current(), collection);
}

void Spritesheet::ConfigureIrregularSpriteCollection(const SpritesFile& list, SpriteCollection& collection)
{
    collection.duration = list.duration;
    const SingleSpriteFile* previous = nullptr;
    for (const auto& entry : list.sprites) {
        // Repeats are found by pointer, not by value. For entries A, A, B with A one shared
        // record, the collection has three frames but only two sprites; two equal but separate
        // records get a sprite each.
        if (entry.get() == previous) {
            collection.CloneLastFrame();
            continue;
        }
        AddFrame(*entry, collection);
        previous = entry.get();
    }
}

SpriteCollection& Spritesheet::operator[](const std::string& name) const
{
    const auto found = byName.find(name);
    if (found == byName.end())
        throw Engine::EngineException("Couldn't find sprite: " + Framework::TextExcerpt(name));
    return *found->second;
}

SpriteCollection& Spritesheet::Add(const std::string& name, std::unique_ptr<SpriteCollection> collection)
{
    // The index goes first, so a repeated name throws before the entries change. Its pointer stays
    // good when the vector grows, because only the unique_ptr moves, not the collection.
    AddUnique(byName, name, collection.get());
    entries.emplace_back(name, std::move(collection));
    return *entries.back().second;
}

void Spritesheet::AddTo(const std::string& key, CollectionMap& target) const
{
    for (const auto& [name, collection] : entries) {
        // The plain name goes to whoever came first, without an error, while the prefixed one must
        // be new. For key "Objects", lamp is entered as "lamp" if that is free, and as
        // "Objects/lamp".
        target.try_emplace(name, collection.get());
        AddUnique(target, key + "/" + name, collection.get());
    }
}

void Spritesheet::AddToNoAlias(const std::string& key, CollectionMap& target) const
{
    for (const auto& [name, collection] : entries)
        AddUnique(target, key + "/" + name, collection.get());
}

std::string Spritesheet::GetAssetFileName() const
{
    return assetName + "." + SpritesheetFileReader::extension;
}

void Spritesheet::SetSpriteSheet(FastSpriteBatch::SpriteSheet* sheet)
{
    spriteSheet = sheet;
    // Reaches the collections present now; one added afterwards needs another call.
    for (auto& entry : entries)
        entry.second->SetSpriteSheet(sheet);
}

} // namespace Zividuz::Graphics
