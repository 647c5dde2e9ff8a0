/*
 * Connects the sprite sheet's binary constructor to the content registry, passing the asset name
 * along as the sheet's file name.
 */
#include "graphics/sprites/SpritesheetFileReader.h"

namespace Zividuz::Graphics {

std::unique_ptr<SpritesheetFile> SpritesheetFileReader::Read(Framework::ContentReader& input)
{
    return std::make_unique<SpritesheetFile>(input, input.AssetName());
}

void SpritesheetFileReader::Register(Framework::ContentReaderRegistry& registry)
{
    registry.Register<SpritesheetFile>(extension, &SpritesheetFileReader::Read);
}

} // namespace Zividuz::Graphics
