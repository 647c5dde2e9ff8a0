/*
 * Recycles textures by size: TexturePool keeps one InnerPool per width and height, and the
 * InnerPool owns its Slots in slots, while freeTextures and usedTextures hold plain pointers
 * telling which are handed out. GetFree binds a slot to the renderer and Free unbinds it again.
 * Disposing of a pool destroys its slots, so references from GetFree must not be used afterwards.
 */
#include "renderer/TexturePool.h"

#include "Texture2D.h"
#include "renderer/ImGuiRenderer.h"

#include <algorithm>

namespace Glue {

Slot::Slot(InnerPool& parentPool, std::unique_ptr<Framework::Texture2D> texture)
    : parentPool(&parentPool), texture(std::move(texture))
{
}

Slot::~Slot() = default;

void Slot::Free()
{
    parentPool->Release(*this);
}

void Slot::Dispose()
{
    texture.reset();
}

InnerPool::InnerPool(ImGuiRenderer& renderer, Framework::GraphicsDevice& device, int width, int height)
    : renderer(renderer), device(device), width(width), height(height)
{
}

Slot& InnerPool::GetFree(bool pixelArt)
{
    Slot* slot = nullptr;
    if (!freeTextures.empty()) {
        // Takes the slot freed last; a texture is created only when none is free.
        slot = freeTextures.back();
        freeTextures.pop_back();
    } else {
        slots.push_back(std::make_unique<Slot>(
            *this, std::make_unique<Framework::Texture2D>(device, width, height, false, Framework::SurfaceFormat::Color)));
        slot = slots.back().get();
    }
    slot->imGuiTexture = renderer.BindTexture(*slot->texture, pixelArt);
    usedTextures.push_back(slot);
    return *slot;
}

void InnerPool::Release(Slot& slot)
{
    const auto used = std::find(usedTextures.begin(), usedTextures.end(), &slot);
    if (used == usedTextures.end())
        return; // free already
    // Unbinding needs the identifier, so it comes before the reset to 0.
    renderer.UnbindTexture(slot.imGuiTexture);
    slot.imGuiTexture = 0;
    usedTextures.erase(used);
    freeTextures.push_back(&slot);
}

void InnerPool::Dispose()
{
    // Release has already unbound the free slots. The used ones are unbound before their textures
    // are destroyed, as the renderer keeps plain pointers to them.
    for (Slot* slot : usedTextures)
        renderer.UnbindTexture(slot->imGuiTexture);
    for (auto& slot : slots)
        slot->Dispose();
    freeTextures.clear();
    usedTextures.clear();
    slots.clear();
}

TexturePool::TexturePool(ImGuiRenderer& renderer, Framework::GraphicsDevice& device) : renderer(renderer), device(device)
{
}

TexturePool::~TexturePool()
{
    Dispose();
}

Slot& TexturePool::GetFree(int width, int height, bool pixelArt)
{
    // A size not seen before gets a null entry here, filled just below.
    auto& inner = texturePool[TextureResolution{width, height}];
    if (!inner)
        inner = std::make_unique<InnerPool>(renderer, device, width, height);
    return inner->GetFree(pixelArt);
}

void TexturePool::Dispose()
{
    for (auto& [resolution, inner] : texturePool)
        inner->Dispose();
    texturePool.clear();
}

} // namespace Glue
