#pragma once
// A mod's settings ("settings.json" in its folder, written by the upload tool) and where a mod
// lies. The all-zero value is the base game.
#include "Color.h"
#include "Reflection.h"
#include "VorluneModule.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Zividuz::Engine {

enum class ModMenuMode : int32_t { NORMAL = 0, XMAS = 1, CUSTOM = 2 };
enum class ModMenuLayout : int32_t { CENTERED = 0, BOTTOM = 1 };

inline void DescribeType(Reflection::TypeBuilder<ModMenuMode>& type)
{
    type.Name("Zividuz.Engine.ModMenuMode", vorluneModule);
    type.Enumerator("NORMAL", ModMenuMode::NORMAL);
    type.Enumerator("XMAS", ModMenuMode::XMAS);
    type.Enumerator("CUSTOM", ModMenuMode::CUSTOM);
}

inline void DescribeType(Reflection::TypeBuilder<ModMenuLayout>& type)
{
    type.Name("Zividuz.Engine.ModMenuLayout", vorluneModule);
    type.Enumerator("CENTERED", ModMenuLayout::CENTERED);
    type.Enumerator("BOTTOM", ModMenuLayout::BOTTOM);
}

// One colour of 0..1 components.
struct ModColor {
    float R = 0, G = 0, B = 0, A = 0;

    // Each component × 255, truncated toward zero, then clamped to 0..255 (NaN gives 0).
    Framework::Color ToColor() const;
    static ModColor FromColor(Framework::Color colour);

    static void Describe(Reflection::TypeBuilder<ModColor>& type);
};

struct ModColors {
    ModColor normal;
    ModColor click;
    ModColor selected;

    static void Describe(Reflection::TypeBuilder<ModColors>& type);
};

struct ModPath {
    std::string path;
    bool isDLC = false;
};

struct ModConfig {
    uint64_t id = 0;
    std::string title;
    std::string savePrefix;
    std::string firstLevel;
    ModMenuMode menuTheme = ModMenuMode::NORMAL;
    ModMenuLayout menuLayout = ModMenuLayout::CENTERED;
    ModColors menuColors;
    int32_t menuOffset = 0;
    bool isLoaded = false;
    bool isDLC = false;
    std::string directory;

    static ModConfig BaseGame() { return {}; }

    // "settings.json" in the path's folder; isLoaded, isDLC and directory come from the path.
    // An unreadable file fails naming it, and so does a save prefix that is not 1 to 255
    // letters, digits or "_" (it becomes a folder name).
    // The file of that name in a mod's folder, refused (none, with why) when it is a link leading
    // out of the folder: a downloaded mod reaches only its own files.
    static std::optional<std::filesystem::path> FileInMod(const std::filesystem::path& folder, std::string_view name,
                                                          std::string* why = nullptr);
    static ModConfig LoadModData(const ModPath& path);

    static void Describe(Reflection::TypeBuilder<ModConfig>& type);
};

} // namespace Zividuz::Engine
