#pragma once
// Bakes the look generator's texture file ("Textures/LevelTextures"): placeholder sprites drawn
// from code are packed into one page with its sprite-sheet description, then cut into the
// "fg_Whitebox" and "bg_Whitebox" entries. The same run always gives the same bytes.
#include "SheetPacker.h"
#include "scene/look/GeneratorTextureFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace LevelTextureBaker {

// The placeholder sprites of both fill keywords, named as the texture file collects them.
std::vector<SheetPacker::Animation> WhiteboxSprites();

struct Baked {
    SheetPacker::PackedSheet packed;
    std::unique_ptr<Zividuz::Scene::GeneratorTextureFile> file;
    std::vector<uint8_t> bytes;
};

Baked Bake();

} // namespace LevelTextureBaker
