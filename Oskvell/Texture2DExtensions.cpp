/*
 * Decodes pictures with stb_image into textures the caller already made. LoadFromFile and
 * LoadFromResource only find the bytes and a label for error messages; LoadFromStream then checks
 * the size, decodes and uploads. The texture is written in the last step, so a picture that is
 * refused leaves it as it was.
 */
#include "Texture2DExtensions.h"

#include "ResourceLoader.h"
#include "Texture2D.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Oskvell {

void Texture2DExtensions::LoadFromFile(Framework::Texture2D& tex, const std::filesystem::path& filename)
{
    // Quoted piece by piece: GCC 12 warns (-Wrestrict) about "\"" + std::string&& at -O3.
    std::string quoted = "\"";
    quoted += filename.string();
    quoted += '"';
    std::ifstream file(filename, std::ios::binary);
    if (!file)
        throw std::runtime_error("Could not open the picture " + quoted + ".");
    LoadFromStream(tex, file, quoted);
}

// Only absence answers false; a resource that exists but cannot be decoded throws, as a file does.
bool Texture2DExtensions::LoadFromResource(Framework::Texture2D& tex, std::string_view resource)
{
    const std::unique_ptr<std::istream> stream = ResourceLoader::OpenResourceStream(resource);
    if (!stream)
        return false;
    LoadFromStream(tex, *stream, "the built-in picture \"" + std::string(resource) + "\"");
    return true;
}

void Texture2DExtensions::LoadFromStream(Framework::Texture2D& tex, std::istream& stream, std::string_view what)
{
    const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    int width = 0;
    int height = 0;
    int channels = 0;
    // A picture's header may claim any size; a preview slot shows at most its own, so a
    // picture far larger is refused before it is decoded.
    if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                              &height, &channels) &&
        (width > MaxPictureSide || height > MaxPictureSide))
        throw std::runtime_error("Could not decode " + std::string(what) + ": it is " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels; a preview may be at most " +
                                 std::to_string(MaxPictureSide) + " x " + std::to_string(MaxPictureSide) + ".");
    // The final 4 asks for four bytes per pixel whatever the picture holds, which the row
    // arithmetic below relies on. The deleter frees the pixels on each way out.
    std::unique_ptr<stbi_uc, void (*)(void*)> image(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                              &height, &channels, 4),
        stbi_image_free);
    if (!image)
        throw std::runtime_error("Could not decode " + std::string(what) + ": " +
                                 (stbi_failure_reason() ? stbi_failure_reason() : "unknown format") + ".");
    const int texWidth = tex.Width();
    const int texHeight = tex.Height();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(texWidth) * texHeight * 4, 0);
    const int rows = std::min(height, texHeight);
    const std::size_t rowBytes = static_cast<std::size_t>(std::min(width, texWidth)) * 4;
    // Rows are copied singly because the strides differ: a 300 x 200 picture in a 512 x 512
    // texture copies 200 rows of 1200 bytes, each landing 2048 bytes after the last.
    for (int y = 0; y < rows; ++y)
        std::memcpy(buffer.data() + static_cast<std::size_t>(y) * texWidth * 4,
                    image.get() + static_cast<std::size_t>(y) * width * 4, rowBytes);
    tex.SetBytes(0, std::nullopt, buffer.data(), buffer.size(), 4);
}

} // namespace Oskvell
