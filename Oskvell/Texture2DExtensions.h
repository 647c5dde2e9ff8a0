#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>

namespace Framework {
class Texture2D;
}

namespace Oskvell {

// Pictures decoded into an existing texture: anchored at its top-left corner, cut off where
// the picture is larger, transparent black where it is smaller.
class Texture2DExtensions {
public:
    // Throws std::runtime_error naming the picture when it cannot be read or decoded.
    static void LoadFromFile(Framework::Texture2D& tex, const std::filesystem::path& filename);
    // A missing resource leaves the texture as it is and answers false.
    static bool LoadFromResource(Framework::Texture2D& tex, std::string_view resource);
    // The widest and highest picture decoded: eight times the largest preview slot's side.
    static constexpr int MaxPictureSide = 4096;
    static void LoadFromStream(Framework::Texture2D& tex, std::istream& stream, std::string_view what = "the picture");
};

} // namespace Oskvell
