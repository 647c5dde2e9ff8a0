/*
 * Turns a file name and its kind into a path under the mod root, if one is set, or else under the
 * content root. The name is tested as written, with its ".." parts folded, and an existing file
 * once more with links followed; a name that fails throws LevelException instead of counting as
 * not found. Find and Resolve part only when the content root lacks the file: the first returns
 * nothing, the second the path anyway.
 */
#include "scene/reader/LevelFiles.h"

#include "scene/LevelException.h"

#include "PathInside.h"

#include <system_error>

namespace Zividuz::Scene::Reader {

namespace fs = std::filesystem;

namespace {

fs::path FolderOf(const fs::path& root, LevelFiles::Kind kind)
{
    switch (kind) {
    case LevelFiles::Kind::LEVEL: return root / "Levels";
    case LevelFiles::Kind::TEMPLATE: return root / "Templates";
    case LevelFiles::Kind::SCRIPT: return root / "Scripts";
    case LevelFiles::Kind::GENERAL: return root / "General";
    default: return root;
    }
}

[[noreturn]] void Refuse(std::string_view name, std::string_view namedBy, const fs::path& folder)
{
    throw LevelException("The file name \"" + std::string(name) + "\" named by " + std::string(namedBy) +
                         " must stay inside " + folder.generic_string() + ".");
}

} // namespace

std::optional<fs::path> LevelFiles::Candidate(const fs::path& root, std::string_view name, Kind kind,
                                              std::string_view namedBy, bool mustExist) const
{
    const fs::path folder = FolderOf(root, kind).lexically_normal();
    if (!NameStaysInside(root, name, kind))
        Refuse(name, namedBy, folder);
    const fs::path path = (BaseOf(root, kind) / fs::path(std::string{name})).lexically_normal();
    std::error_code error;
    if (!fs::exists(path, error))
        return mustExist ? std::nullopt : std::optional<fs::path>(path);
    // Links are followed: the file itself must be inside the folder too.
    const fs::path real = fs::weakly_canonical(path, error);
    const fs::path realFolder = fs::weakly_canonical(folder, error);
    if (error || !Framework::IsInsideFolder(real, realFolder))
        Refuse(name, namedBy, folder);
    return path;
}

bool LevelFiles::NameStaysInside(const fs::path& root, std::string_view name, Kind kind)
{
    const fs::path relative(std::string{name});
    // A rooted name would replace the base folder when joined to it, so it is refused beforehand.
    if (name.empty() || name.find('\0') != std::string_view::npos || relative.has_root_path())
        return false;
    return Framework::IsInsideFolder((BaseOf(root, kind) / relative).lexically_normal(), FolderOf(root, kind).lexically_normal());
}

// The base is where a name starts, FolderOf where it must end up. For TEMPLATE,
// "../Templates/x.json" folds to Templates/x.json and passes; plain "x.json" lands in Levels and
// is refused.
fs::path LevelFiles::BaseOf(const fs::path& root, Kind kind)
{
    if (kind == Kind::SCRIPT || kind == Kind::GENERAL)
        return FolderOf(root, kind);
    return root / "Levels";
}

std::optional<fs::path> LevelFiles::Find(std::string_view name, Kind kind, std::string_view namedBy) const
{
    if (modRoot)
        if (auto found = Candidate(*modRoot, name, kind, namedBy, true))
            return found;
    return Candidate(contentRoot, name, kind, namedBy, true);
}

fs::path LevelFiles::Resolve(std::string_view name, Kind kind, std::string_view namedBy) const
{
    if (modRoot)
        if (auto found = Candidate(*modRoot, name, kind, namedBy, true))
            return *found;
    // With mustExist false, Candidate either throws or returns a path, so there is a value to
    // dereference.
    return *Candidate(contentRoot, name, kind, namedBy, false);
}

} // namespace Zividuz::Scene::Reader
