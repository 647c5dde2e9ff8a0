#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace Zividuz::Scene::Reader {

// Where a level's files come from: the running mod's folder first, then the game's content.
// Names come from downloaded maps, scripts and the command line, so each one must stay inside
// the folder its kind belongs to once ".." parts and links are resolved.
class LevelFiles {
public:
    enum class Kind {
        LEVEL,    // under Levels/
        TEMPLATE, // under Templates/ (named relative to Levels/, as Tiled writes "../Templates/x.json")
        TILE_SET, // anywhere under the root (named relative to Levels/)
        SCRIPT,   // under Scripts/ (named relative to Scripts/): graph scripts and Lua sources
        GENERAL,  // under General/ (named relative to General/): the engine's scripts
    };

    std::filesystem::path contentRoot = "Content";
    std::optional<std::filesystem::path> modRoot;

    bool IsModLoaded() const { return modRoot.has_value(); }

    // The file a name (relative to its kind's base folder) stands for, the mod's when it has one. `namedBy`
    // says who named it, for the error when the name leaves its folder.
    std::filesystem::path Resolve(std::string_view name, Kind kind, std::string_view namedBy) const;

    // Whether the name, as written, stays in its kind's folder (a link may still lead out).
    static bool NameStaysInside(const std::filesystem::path& root, std::string_view name, Kind kind);
    // The mod's file when it exists, else the content's; nothing when neither exists.
    std::optional<std::filesystem::path> Find(std::string_view name, Kind kind, std::string_view namedBy) const;
    // The folder a kind's names are relative to, under a root.
    static std::filesystem::path BaseOf(const std::filesystem::path& root, Kind kind);

private:
    std::optional<std::filesystem::path> Candidate(const std::filesystem::path& root, std::string_view name, Kind kind,
                                                   std::string_view namedBy, bool mustExist) const;
};

} // namespace Zividuz::Scene::Reader
