#include "ContentManager.h"
#include "Effect.h"
#include "SpriteFont.h"
#include "Texture2D.h"

#include <sstream>

namespace Framework {

namespace {

GraphicsDevice& DeviceOf(ContentReader& input)
{
    GraphicsDevice* device = input.Content().Device();
    if (!device)
        input.Fail("the content manager has no graphics device");
    return *device;
}

} // namespace

std::unique_ptr<SpriteFont> SpriteFont::Read(ContentReader& input)
{
    // The page is the texture asset of the same name.
    Texture2D& page = input.Content().Load<Texture2D>(input.AssetName());
    return ReadTable(input, &page, page.Width(), page.Height());
}

// The framework's own asset types and their files.
void RegisterFrameworkContentReaders(ContentReaderRegistry& registry)
{
    registry.Register<Texture2D>("png", [](ContentReader& input) {
        const auto bytes = input.ReadBytes(input.Remaining());
        std::istringstream stream(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        // PNG stores straight alpha; every page is premultiplied once, here, as the sprite
        // effects and AlphaBlend expect.
        return Texture2D::FromStream(DeviceOf(input), stream, true);
    });
    // Read from the file itself, so that Effect::Reload can read it again.
    registry.Register<Effect>("glsl",
                              [](ContentReader& input) {
        return Effect::FromFile(DeviceOf(input), input.FilePath(), input.Content().IncludeRoots());
    });
    registry.Register<SpriteFont>(SpriteFont::FileExtension, [](ContentReader& input) { return SpriteFont::Read(input); });
}

} // namespace Framework
