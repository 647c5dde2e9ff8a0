/*
 * Creates OpenGL textures, fills them from raw bytes or PNG data, and reads them back. FromFile
 * opens a stream and passes it to FromStream, which checks the chunks, the signature and the
 * header's size before it decodes, then uploads through SetBytes. SetBytes and GetBytes both go
 * through CheckedRegion first, so the level, rectangle and byte count are settled before a
 * transfer starts. Failures are reported as GraphicsException.
 */
#include "Texture2D.h"

#include "GLFormats.h"
#include "GraphicsDevice.h"
#include "GraphicsException.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <istream>
#include <iterator>
#include <string>
#include <vector>

namespace Framework {

namespace {

// Counts the halvings of the longer side down to 1, plus the full-size level: 256 x 64 gives 9
// levels, 5 x 3 gives 3 (5, 2, 1).
int LevelsFor(int width, int height)
{
    int levels = 1;
    for (int size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

// The decoder reserves a PNG chunk's stated length (up to 2 GiB) before it finds the bytes
// missing, so a file of a few bytes could claim that much: every chunk must end within the
// data. Other formats are left to the decoder.
bool PngChunksFit(const std::vector<unsigned char>& bytes)
{
    static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < sizeof signature || !std::equal(std::begin(signature), std::end(signature), bytes.begin()))
        return true;
    // Each chunk: a big-endian length, the type, the data and a CRC.
    for (std::size_t at = sizeof signature; bytes.size() - at >= 12;) {
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | std::size_t{bytes[at + 3]};
        // The 12 bytes are the length, type and CRC fields around the data. Subtracting them from
        // what is left avoids overflow, and the test keeps `at` within the data, so the unsigned
        // subtraction in the loop condition cannot wrap. With 33 bytes and `at` 8, a length of 13
        // just fits.
        if (length > bytes.size() - at - 12)
            return false;
        // IEND closes a PNG, so bytes after it are not examined.
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                       bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8, "IEND"))
            break;
        at += 12 + length;
    }
    return true;
}

} // namespace

Texture2D::Texture2D(GraphicsDevice& device, int w, int h, bool mipmap, SurfaceFormat f)
    : GraphicsResource(device), width(w), height(h), format(f), levelCount(mipmap ? LevelsFor(w, h) : 1)
{
    // Checked before a texture name is generated: a constructor that throws does not run its own
    // destructor, so the name would not be released.
    if (w < 1 || h < 1 || w > device.MaxTextureSize() || h > device.MaxTextureSize())
        throw GraphicsException("Texture size " + std::to_string(w) + "x" + std::to_string(h) + " is not supported.");
    const GL::PixelFormat pf = GL::PixelFormatOf(format);
    glGenTextures(1, &texture);
    device.BindTextureForEdit(texture);
    // Start from transparent black rather than whatever the driver leaves.
    std::vector<std::byte> zeros(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * BytesPerPixel(format));
    // Each side halves, rounding down but not below 1, in step with LevelsFor: 5 x 3, 2 x 1, 1 x
    // 1. The one zero buffer, sized for level 0, serves the smaller levels too.
    for (int level = 0, lw = w, lh = h; level < levelCount; ++level, lw = std::max(1, lw / 2), lh = std::max(1, lh / 2))
        glTexImage2D(GL_TEXTURE_2D, level, pf.internalFormat, lw, lh, 0, pf.format, pf.type, zeros.data());
    // Mipmapped sampling of a single-level texture stays complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levelCount - 1);
    if (format == SurfaceFormat::Alpha8) {
        // Shaders read the stored red channel as alpha, and black for the colour.
        const GLint swizzle[] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
}

Texture2D::~Texture2D()
{
    // Disposal belongs here: once the base destructor runs, a virtual call no longer reaches this
    // class's ReleaseGL.
    Dispose();
}

void Texture2D::ReleaseGL()
{
    // The device is told while the handle still names a live texture; afterwards the name is
    // deleted and may be handed out again by OpenGL.
    Device().ForgetTexture(this);
    glDeleteTextures(1, &texture);
    texture = 0;
}

std::unique_ptr<Texture2D> Texture2D::FromStream(GraphicsDevice& device, std::istream& stream, bool premultiplyAlpha)
{
    // Reads from the stream's current position to its end. The extra parentheses keep this from
    // being parsed as a function declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // The decoder takes the length as an int, so this limit makes the casts below lossless.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        throw GraphicsException("The image data is empty or too large.");
    if (!PngChunksFit(bytes))
        throw GraphicsException("The image cannot be decoded: a PNG chunk runs past the end of the data.");
    // The header is read first: a small file in another format, or one claiming a huge picture,
    // would otherwise be decoded in full before its size is seen.
    static constexpr unsigned char pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PngChunksFit lets data without the signature through, so other formats are turned away here.
    if (bytes.size() < sizeof pngSignature || !std::equal(std::begin(pngSignature), std::end(pngSignature), bytes.begin()))
        throw GraphicsException("The image is no PNG file.");
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
        throw GraphicsException(std::string("The image cannot be decoded: ") + stbi_failure_reason());
    // The product is taken in 64 bits, since two int sides could overflow. 4096 x 4096 is exactly
    // maxPixels and passes this limit; one more row does not.
    if (w < 1 || h < 1 || w > device.MaxTextureSize() || h > device.MaxTextureSize() ||
        static_cast<int64_t>(w) * h > maxPixels)
        throw GraphicsException("The image of " + std::to_string(w) + " x " + std::to_string(h) +
                                " pixels is larger than a texture may be (" + std::to_string(device.MaxTextureSize()) +
                                " pixels a side, " + std::to_string(maxPixels) + " in all).");
    // The final 4 asks for RGBA output whatever the file holds; `channels` still receives the
    // file's own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels)
        throw GraphicsException(std::string("The image cannot be decoded: ") + stbi_failure_reason());
    // Frees the pixels on every way out, including a throw from the texture's constructor or
    // SetBytes.
    std::unique_ptr<stbi_uc, void (*)(void*)> owned(pixels, stbi_image_free);
    if (premultiplyAlpha) {
        // Adding 127 before dividing by 255 rounds to nearest: colour 100 with alpha 127 gives
        // 12827 / 255 = 50, where plain truncation would give 49. Alpha itself is left unchanged.
        const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        for (std::size_t i = 0; i < size; i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                pixels[i + c] = static_cast<stbi_uc>((pixels[i + c] * pixels[i + 3] + 127) / 255);
    }
    auto result = std::make_unique<Texture2D>(device, w, h, false, SurfaceFormat::Color);
    result->SetBytes(0, std::nullopt, pixels, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 4);
    return result;
}

std::unique_ptr<Texture2D> Texture2D::FromFile(GraphicsDevice& device, const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw GraphicsException("Cannot open the image " + path.string() + ".");
    return FromStream(device, file);
}

// Resolves a missing rectangle to the whole level and throws on a mismatch, so callers can use the
// result as it is.
Rectangle Texture2D::CheckedRegion(int level, std::optional<Rectangle> rect, std::size_t bytes, std::size_t elementSize) const
{
    if (IsDisposed())
        throw GraphicsException("The texture is disposed.");
    if (level < 0 || level >= levelCount)
        throw GraphicsException("Texture level " + std::to_string(level) + " does not exist.");
    const std::size_t pixelSize = BytesPerPixel(format);
    // An element size of 1 means raw bytes and suits any format; the total is still checked below.
    if (elementSize != 1 && elementSize != pixelSize)
        throw GraphicsException("The data's element size does not match the texture's pixel format.");
    // Level sizes are derived as in the constructor: a width of 100 at level 3 is 12. The level
    // check above must come first, as a negative shift is undefined.
    const Rectangle levelBounds{0, 0, std::max(1, width >> level), std::max(1, height >> level)};
    const Rectangle r = rect.value_or(levelBounds);
    if (r.Width <= 0 || r.Height <= 0 || !levelBounds.Contains(r))
        throw GraphicsException("The rectangle lies outside the texture.");
    // Too much data is refused as well as too little: a 2 x 3 rectangle of 4-byte pixels takes
    // exactly 24 bytes.
    if (bytes != static_cast<std::size_t>(r.Width) * static_cast<std::size_t>(r.Height) * pixelSize)
        throw GraphicsException("The data does not match the rectangle's size.");
    return r;
}

void Texture2D::SetBytes(int level, std::optional<Rectangle> rect, const void* data, std::size_t bytes, std::size_t elementSize)
{
    const Rectangle r = CheckedRegion(level, rect, bytes, elementSize);
    const GL::PixelFormat pf = GL::PixelFormatOf(format);
    Device().BindTextureForEdit(texture);
    glTexSubImage2D(GL_TEXTURE_2D, level, r.X, r.Y, r.Width, r.Height, pf.format, pf.type, data);
}

void Texture2D::GetBytes(int level, std::optional<Rectangle> rect, void* data, std::size_t bytes, std::size_t elementSize) const
{
    const Rectangle r = CheckedRegion(level, rect, bytes, elementSize);
    Device().ReadTexture(*this, level, r, data);
}

} // namespace Framework
