#pragma once
// Small locale fixtures: token files written to a temporary folder, locale entries built from
// sources, and a content manager whose fonts are stand-ins (no graphics device needed).
#include "ContentManager.h"
#include "ContentReaderRegistry.h"
#include "engine/localization/LocaleEntry.h"
#include "engine/localization/LocalizationTokens.h"
#include "SpriteFont.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// Every character is 6 pixels wide and a line is 10 pixels high.
inline std::unique_ptr<Framework::SpriteFont> MakeFixedFont()
{
    std::vector<Framework::Glyph> glyphs;
    for (char32_t c = 32; c < 127; ++c) {
        Framework::Glyph g;
        g.Character = c;
        g.BoundsInTexture = Framework::Rectangle(0, 0, 6, 10);
        g.Cropping = Framework::Rectangle(0, 0, 6, 10);
        g.Width = 6;
        glyphs.push_back(g);
    }
    return std::make_unique<Framework::SpriteFont>(nullptr, std::move(glyphs), 10, 0.0f, U'?');
}

inline void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A content folder in a temporary directory whose ".font" assets load as fixed fonts.
class LocaleContent {
public:
    LocaleContent()
    {
        readers.Register<Framework::SpriteFont>(Framework::SpriteFont::FileExtension,
                                                [](Framework::ContentReader&) { return MakeFixedFont(); });
        content = std::make_unique<Framework::ContentManager>(Root().string(), nullptr, &readers);
    }
    std::filesystem::path Root() const { return dir.Path() / "Content"; }
    void AddFont(const std::string& name) { WriteFile(Root() / (name + ".font"), {0}); }

    // Saves and loads a token table with these names.
    void UseTokens(const std::vector<std::string>& names, int32_t firstFontIndex, int32_t fontsCount)
    {
        Zividuz::Engine::LocalizationTokens::SaveTokens(Root(), names, firstFontIndex, fontsCount);
        Zividuz::Engine::LocalizationTokens::Load(Root() / Zividuz::Engine::LocalizationTokens::tokenFile);
    }

    Framework::ContentManager& Content() { return *content; }
    Framework::ContentReaderRegistry readers;

private:
    TempDir dir;
    std::unique_ptr<Framework::ContentManager> content;
};

// One source per token; a text without parameters is one piece.
using Sources = std::vector<std::vector<std::string>>;

} // namespace TestSupport
