#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Framework {
class GraphicsDevice;
class Texture2D;
} // namespace Framework

namespace Glue {

class ImGuiRenderer;
class InnerPool;

// A texture of a pool, bound to the renderer while it is handed out.
class Slot {
public:
    Slot(InnerPool& parentPool, std::unique_ptr<Framework::Texture2D> texture);
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    Framework::Texture2D& Texture() const { return *texture; }
    // The Dear ImGui identifier while handed out, 0 while free.
    std::intptr_t ImGuiTexture() const { return imGuiTexture; }
    // Back to the pool: unbound, free for the next request of its size.
    void Free();
    void Dispose();

private:
    friend class InnerPool;
    InnerPool* parentPool;
    std::unique_ptr<Framework::Texture2D> texture;
    std::intptr_t imGuiTexture = 0;
};

// The textures of one size.
class InnerPool {
public:
    InnerPool(ImGuiRenderer& renderer, Framework::GraphicsDevice& device, int width, int height);
    Slot& GetFree(bool pixelArt);
    void Release(Slot& slot);
    void Dispose();
    std::size_t FreeCount() const { return freeTextures.size(); }
    std::size_t UsedCount() const { return usedTextures.size(); }

private:
    ImGuiRenderer& renderer;
    Framework::GraphicsDevice& device;
    int width;
    int height;
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Slot*> freeTextures;
    std::vector<Slot*> usedTextures;
};

// Preview textures recycled by size instead of made and destroyed at every reload.
class TexturePool {
public:
    TexturePool(ImGuiRenderer& renderer, Framework::GraphicsDevice& device);
    ~TexturePool();
    TexturePool(const TexturePool&) = delete;
    TexturePool& operator=(const TexturePool&) = delete;

    // A bound texture of exactly that size; it keeps whatever it showed before.
    Slot& GetFree(int width, int height, bool pixelArt);
    void Dispose();

private:
    struct TextureResolution {
        int width;
        int height;
        bool operator==(const TextureResolution&) const = default;
    };
    struct ResolutionHash {
        std::size_t operator()(const TextureResolution& r) const
        {
            return std::hash<std::int64_t>()((static_cast<std::int64_t>(r.width) << 32) ^ static_cast<std::uint32_t>(r.height));
        }
    };

    ImGuiRenderer& renderer;
    Framework::GraphicsDevice& device;
    std::unordered_map<TextureResolution, std::unique_ptr<InnerPool>, ResolutionHash> texturePool;
};

} // namespace Glue
