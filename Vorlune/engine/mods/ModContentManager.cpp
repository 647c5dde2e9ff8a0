/*
 * Resolves an asset name to one file by trying three roots in turn, then loads it through the base
 * class's cache. LoadAsset and the ResolveAssetFile override both go through Locate, so they
 * settle on the same file; LoadAsset also asks whether the second root matched, to log the
 * fallback. ExistsUnder tells a missing file, where the search goes on, from one that escapes its
 * root, where it throws.
 */
#include "engine/mods/ModContentManager.h"

#include "engine/output/Out.h"

#include "PathInside.h"

#include <algorithm>

namespace Zividuz::Engine {

namespace {

// The file under `root` exists and, with its links followed, stays there; one that leads out
// fails (a mod is downloaded data).
bool ExistsUnder(const std::filesystem::path& root, const std::filesystem::path& file, const std::string& assetName)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    const std::filesystem::path base = std::filesystem::weakly_canonical(root, error);
    // Skipped once the first call has failed: a successful second call would clear the error and
    // hide it. The empty path is never compared, as the check below throws first.
    const std::filesystem::path resolved = error ? std::filesystem::path() : std::filesystem::weakly_canonical(file, error);
    if (error)
        throw Framework::ContentLoadException("Content asset \"" + assetName + "\": " + file.generic_string() +
                                              " can't be resolved.");
    if (!Framework::IsInsideFolder(resolved, base))
        throw Framework::ContentLoadException("Content asset \"" + assetName + "\": " + file.generic_string() +
                                              " leads outside " + root.generic_string() + ".");
    return true;
}

} // namespace

// Keeps a reference to the parent, which must outlive this manager. The folder is read through
// `this` because the parameter of the same name may still be relative, and modDirectory must stay
// declared before modContentDirectory, which is built from it.
ModContentManager::ModContentManager(Framework::ContentManager& parent, const std::filesystem::path& modDirectory)
    : Framework::ContentManager(parent.RootDirectory(), parent.Device(), &parent.Readers()),
      parent(parent),
      modDirectory(std::filesystem::absolute(modDirectory)),
      modContentDirectory(this->modDirectory / parent.RootDirectory())
{
}

std::filesystem::path ModContentManager::Locate(const std::string& normalizedName, const std::string& extension,
                                                std::filesystem::path* modPath, bool* fromModContent) const
{
    const std::string file = normalizedName + "." + extension;
    const std::filesystem::path p1 = modDirectory / file;
    if (ExistsUnder(modDirectory, p1, normalizedName))
        return p1;
    const std::filesystem::path p2 = modContentDirectory / file;
    // Set only after the mod's own folder has missed, and without the extension, as it serves the
    // warning text alone.
    if (modPath)
        *modPath = modDirectory / normalizedName;
    if (ExistsUnder(modContentDirectory, p2, normalizedName)) {
        if (fromModContent)
            *fromModContent = true;
        return p2;
    }
    const std::filesystem::path gameRoot = std::filesystem::absolute(std::filesystem::path(RootDirectory()));
    const std::filesystem::path game = gameRoot / file;
    // Called for its throw alone: a missing game file is still returned as the last candidate.
    ExistsUnder(gameRoot, game, normalizedName);
    return game;
}

std::filesystem::path ModContentManager::ResolveAssetFile(const std::string& normalizedName,
                                                          const std::string& extension) const
{
    return Locate(normalizedName, extension, nullptr, nullptr);
}

std::vector<std::filesystem::path> ModContentManager::IncludeRoots() const
{
    return {modDirectory, modContentDirectory, std::filesystem::absolute(std::filesystem::path(RootDirectory()))};
}

void* ModContentManager::LoadAsset(std::type_index type, std::string_view assetName)
{
    const std::string name = NormalizeAssetName(assetName);
    std::filesystem::path p1;
    bool fromModContent = false;
    const std::filesystem::path file = Locate(name, ReaderFor(type, name).extension, &p1, &fromModContent);
    if (fromModContent)
        Out::Log("Warning: path " + p1.generic_string() + " not found, trying " +
                 (modContentDirectory / name).generic_string());
    return LoadCached(type, name, file);
}

} // namespace Zividuz::Engine
