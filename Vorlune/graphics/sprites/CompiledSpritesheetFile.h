#pragma once
#include "graphics/sprites/SpritesheetFile.h"

namespace Zividuz::Graphics {

// A sheet kept as its binary form.
class CompiledSpritesheetFile {
public:
    std::vector<uint8_t> data;

    explicit CompiledSpritesheetFile(const SpritesheetFile& sheet) : data(sheet.SaveToMemory()) {}
    std::unique_ptr<SpritesheetFile> Read() const { return SpritesheetFile::LoadFromMemory(data); }
};

} // namespace Zividuz::Graphics
