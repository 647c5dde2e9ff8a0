#pragma once
#include "graphics/sprites/Spritesheet.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Zividuz::Graphics {

// The engine's registry of loaded sheets and of every animation by name: "Objects/lamp" finds
// the animation lamp of the sheet registered as Objects; a plain "lamp" finds the first
// texture sheet's.
class SpritesheetContainer {
public:
    // The container owns the sheet. A key already used fails with the duplicate-key error,
    // as does a prefixed animation name already registered (the registration stops there).
    Spritesheet& AddSpritesheet(const std::string& key, std::unique_ptr<Spritesheet> sheet);
    Spritesheet& AddSpritesheetWithoutAlias(const std::string& key, std::unique_ptr<Spritesheet> sheet);

    // A missing key fails with KeyNotFoundException.
    SpriteCollection& operator[](const std::string& key) const;
    bool TryGetSpritesheet(const std::string& key, Spritesheet*& sheet) const;
    Spritesheet& GetSpritesheet(const std::string& key) const;
    SpriteCollection& Get(const std::string& sheetKey, const std::string& spriteName) const;

    const Spritesheet::CollectionMap& Collections() const { return collections; }

private:
    Spritesheet& Register(const std::string& key, std::unique_ptr<Spritesheet> sheet);

    std::unordered_map<std::string, std::unique_ptr<Spritesheet>> nameToSpritesheet;
    Spritesheet::CollectionMap collections;
};

} // namespace Zividuz::Graphics
