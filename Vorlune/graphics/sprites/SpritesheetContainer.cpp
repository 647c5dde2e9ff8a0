/*
 * Keeps loaded sheets by key and a flat map of their animations. Adding a sheet first stores it
 * through Register and then lets the sheet enter its collections in the flat map. That map only
 * holds pointers into the sheets owned here, so a sheet must stay registered as long as its
 * entries do.
 */
#include "graphics/sprites/SpritesheetContainer.h"

#include "TextExcerpt.h"
#include "engine/errors/ArgumentException.h"
#include "engine/errors/KeyNotFoundException.h"

namespace Zividuz::Graphics {

Spritesheet& SpritesheetContainer::Register(const std::string& key, std::unique_ptr<Spritesheet> sheet)
{
    // try_emplace never overwrites, so the sheet registered first stays under its key.
    const auto [at, added] = nameToSpritesheet.try_emplace(key, std::move(sheet));
    if (!added)
        throw Engine::ArgumentException("key", "An item with the same key has already been added. Key: " + Framework::TextExcerpt(key));
    return *at->second;
}

Spritesheet& SpritesheetContainer::AddSpritesheet(const std::string& key, std::unique_ptr<Spritesheet> sheet)
{
    // Ownership comes first: if AddTo throws halfway, the pointers it has already entered still
    // belong to a sheet the container keeps.
    Spritesheet& added = Register(key, std::move(sheet));
    added.AddTo(key, collections);
    return added;
}

Spritesheet& SpritesheetContainer::AddSpritesheetWithoutAlias(const std::string& key,
                                                              std::unique_ptr<Spritesheet> sheet)
{
    Spritesheet& added = Register(key, std::move(sheet));
    added.AddToNoAlias(key, collections);
    return added;
}

SpriteCollection& SpritesheetContainer::operator[](const std::string& key) const
{
    const auto found = collections.find(key);
    if (found == collections.end())
        throw Engine::KeyNotFoundException(key);
    return *found->second;
}

bool SpritesheetContainer::TryGetSpritesheet(const std::string& key, Spritesheet*& sheet) const
{
    const auto found = nameToSpritesheet.find(key);
    // A miss also clears the caller's pointer, so no earlier value remains in it.
    sheet = found == nameToSpritesheet.end() ? nullptr : found->second.get();
    return sheet != nullptr;
}

Spritesheet& SpritesheetContainer::GetSpritesheet(const std::string& key) const
{
    Spritesheet* sheet = nullptr;
    if (!TryGetSpritesheet(key, sheet))
        throw Engine::KeyNotFoundException(key);
    return *sheet;
}

SpriteCollection& SpritesheetContainer::Get(const std::string& sheetKey, const std::string& spriteName) const
{
    // An unknown sheet fails with KeyNotFoundException, an unknown animation with the sheet's own
    // "Couldn't find sprite" error.
    return GetSpritesheet(sheetKey)[spriteName];
}

} // namespace Zividuz::Graphics
