#pragma once
#include "GraphicsResource.h"
#include "Rectangle.h"
#include "SurfaceFormat.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>

namespace Framework {

// A 2-D texture. Row 0 of its data is the top row of the picture; texture coordinate (0, 0)
// is its top-left corner.
class Texture2D : public GraphicsResource {
public:
    Texture2D(GraphicsDevice& device, int width, int height, bool mipmap = false,
              SurfaceFormat format = SurfaceFormat::Color);
    ~Texture2D() override;

    // The most pixels a decoded picture may hold (64 MB of RGBA): content and mods' pictures are far smaller.
    static constexpr int64_t maxPixels = int64_t{1} << 24;

    // Decodes a PNG into an 8-bit RGBA texture. Throws GraphicsException when the data is no PNG,
    // claims more than the device or maxPixels allow, or does not decode. With premultiplyAlpha, each colour channel is scaled by the texel's alpha (rounded), as
    // AlphaBlend expects; otherwise the texels are kept as stored.
    static std::unique_ptr<Texture2D> FromStream(GraphicsDevice& device, std::istream& stream,
                                                 bool premultiplyAlpha = false);
    static std::unique_ptr<Texture2D> FromFile(GraphicsDevice& device, const std::filesystem::path& path);

    int Width() const { return width; }
    int Height() const { return height; }
    Rectangle Bounds() const { return {0, 0, width, height}; }
    SurfaceFormat Format() const { return format; }
    int LevelCount() const { return levelCount; }
    uint32_t Handle() const { return texture; }

    // The element type must match the format's pixel size (Color for Color, HalfVector4 for
    // HalfVector4, float for Single, ...), or be bytes; the data must cover the rectangle
    // (the whole level when none is given) exactly.
    template <typename T>
    void SetData(std::span<const T> data) { SetBytes(0, std::nullopt, data.data(), data.size_bytes(), sizeof(T)); }
    template <typename T>
    void SetData(int level, std::optional<Rectangle> rect, std::span<const T> data)
    {
        SetBytes(level, rect, data.data(), data.size_bytes(), sizeof(T));
    }
    template <typename T>
    void GetData(std::span<T> data) const { GetBytes(0, std::nullopt, data.data(), data.size_bytes(), sizeof(T)); }
    template <typename T>
    void GetData(int level, std::optional<Rectangle> rect, std::span<T> data) const
    {
        GetBytes(level, rect, data.data(), data.size_bytes(), sizeof(T));
    }

    void SetBytes(int level, std::optional<Rectangle> rect, const void* data, std::size_t bytes, std::size_t elementSize);
    void GetBytes(int level, std::optional<Rectangle> rect, void* data, std::size_t bytes, std::size_t elementSize) const;

protected:
    void ReleaseGL() override;
    // Rectangle of the level checked against the level's size and the data's size.
    Rectangle CheckedRegion(int level, std::optional<Rectangle> rect, std::size_t bytes, std::size_t elementSize) const;

private:
    int width;
    int height;
    SurfaceFormat format;
    int levelCount;
    uint32_t texture = 0;
};

} // namespace Framework
