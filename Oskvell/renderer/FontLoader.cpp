/*
 * Copies the embedded Roboto font into memory from Dear ImGui's allocator, makes it the sole font
 * of the renderer's atlas at 16 pixels, and has the renderer turn that atlas into a texture.
 */
#include "renderer/FontLoader.h"

#include "ResourceLoader.h"
#include "renderer/ImGuiRenderer.h"

#include <cstring>
#include <stdexcept>

namespace Glue {

void FontLoader::LoadFonts(ImGuiRenderer& guiRenderer)
{
    const auto font = Oskvell::ResourceLoader::ReadResource("Roboto-Medium.ttf");
    if (!font || font->empty())
        throw std::runtime_error("The built-in font \"Roboto-Medium.ttf\" is missing.");
    // GetIO below answers for the current context, so the renderer's own must be made current
    // first.
    ImGui::SetCurrentContext(guiRenderer.Context());
    // The atlas frees the font data with Dear ImGui's allocator, so it is copied into memory of it.
    void* data = ImGui::MemAlloc(font->size());
    std::memcpy(data, font->data(), font->size());

    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 2;
    config.PixelSnapH = true;
    config.MergeMode = false;
    config.GlyphExtraSpacing = ImVec2(0.0f, 0.0f);
    config.FontDataOwnedByAtlas = true;

    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // Drops the font SetupInput added, so this one comes first in the atlas and is therefore the
    // default.
    atlas.Clear();
    if (!atlas.AddFontFromMemoryTTF(data, static_cast<int>(font->size()), 16.0f, &config, codepages))
        throw std::runtime_error("Dear ImGui could not read the built-in font \"Roboto-Medium.ttf\".");
    guiRenderer.RebuildFontAtlas();
}

} // namespace Glue
