// fontbaker OUTPUT_ROOT: bakes the game's fonts into OUTPUT_ROOT/Fonts/*.png and *.font
// (OUTPUT_ROOT is normally the checkout's Content folder).
#include "FontBaker.h"

#include <SpriteFont.h>

#include <fstream>
#include <iostream>

namespace {

// Makes the missing folders first, since opening a stream does not create them. Binary mode keeps
// line-ending translation from changing the bytes, and truncation leaves no tail of a longer older
// file.
void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

// Each font is baked and written before the next is read, so a failure in the second leaves the
// first one's files in place. Returns 2 for wrong arguments and 1 for any exception, such as a
// font missing from the system.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fontbaker OUTPUT_ROOT\n";
        return 2;
    }
    try {
        const std::filesystem::path root = argv[1];
        const auto characters = FontBaker::GameCharacters();
        for (const FontBaker::FontRecipe& recipe : FontBaker::GameFonts()) {
            const auto ttf = FontBaker::ReadFile(recipe.ttf);
            const FontBaker::BakedFont baked = FontBaker::Bake(ttf, recipe.pixelHeight, characters);
            Write(root / (recipe.assetName + ".png"), baked.png);
            // The extension comes from SpriteFont, so the written name follows the class that
            // defines the format.
            Write(root / (recipe.assetName + "." + Framework::SpriteFont::FileExtension), baked.table);
            std::cout << recipe.assetName << ": " << baked.pageWidth << "x" << baked.pageHeight << " page\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "fontbaker: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
