#include "animation/AnimationSuiteContentReader.h"

#include "ContentManager.h"

#include <string>

namespace Zividuz::Graphics {

AnimationSuiteContentReader::Payload AnimationSuiteContentReader::ReadPayload(Framework::ContentReader& input)
{
    Payload payload;
    payload.width = input.ReadInt16();
    payload.height = input.ReadInt16();
    if (payload.width < 0 || payload.height < 0)
        input.Fail("negative texture size " + std::to_string(payload.width) + " x " + std::to_string(payload.height));
    // A texture needs at least one pixel; the device would refuse it without naming the suite.
    if (payload.width == 0 || payload.height == 0)
        input.Fail("empty texture size " + std::to_string(payload.width) + " x " + std::to_string(payload.height));
    const int32_t pixelBytes = input.ReadInt32();
    const int64_t expected = int64_t{payload.width} * payload.height * 4;
    if (pixelBytes != expected)
        input.Fail("pixel block of " + std::to_string(pixelBytes) + " bytes for a " + std::to_string(payload.width) +
                   " x " + std::to_string(payload.height) + " texture (" + std::to_string(expected) + " expected)");
    payload.pixels = input.ReadBytes(static_cast<std::size_t>(pixelBytes));

    const std::size_t sheetBytes = input.ReadCount(1);
    // The sheet is read inside the suite's bounds, and its errors name the suite.
    Framework::ContentReader sheetInput(input.ReadBytes(sheetBytes), input.AssetName());
    payload.spritesheet = std::make_unique<SpritesheetFile>(sheetInput, std::string());
    SpritesheetFile::Prepare(*payload.spritesheet);

    // An entry is at least a one-byte name length, the frame rate and the flag.
    const std::size_t entries = input.ReadCount(3);
    payload.entries.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        AnimationSuiteEntry entry;
        entry.name = input.ReadString();
        entry.framerate = input.ReadByte();
        entry.isTransition = input.ReadBoolean();
        payload.entries.push_back(std::move(entry));
    }
    return payload;
}

std::unique_ptr<AnimationSuite> AnimationSuiteContentReader::Read(Framework::ContentReader& input)
{
    Payload payload = ReadPayload(input);
    // Without a device (a host without a window) the suite loads without its page, as sheets do.
    std::unique_ptr<Framework::Texture2D> texture;
    if (Framework::GraphicsDevice* device = input.Content().Device()) {
        texture = std::make_unique<Framework::Texture2D>(*device, payload.width, payload.height, false,
                                                         Framework::SurfaceFormat::Color);
        texture->SetData(payload.pixels);
    }
    return std::make_unique<AnimationSuite>(std::move(texture), std::move(payload.spritesheet),
                                            std::move(payload.entries));
}

void AnimationSuiteContentReader::Register(Framework::ContentReaderRegistry& registry)
{
    registry.Register<AnimationSuite>(extension, &AnimationSuiteContentReader::Read);
}

} // namespace Zividuz::Graphics
