/*
 * Loads a mod's settings and describes the settings types for reflection. LoadModData has
 * FileInMod confirm that the settings file lies in the mod's folder, reads it, checks the save
 * prefix, and then fills in the members that come from the path. Each refusal is thrown as an
 * EngineException that names the file. ModColor also converts between 0..1 floats and byte
 * colours.
 */
#include "engine/mods/ModConfig.h"

#include "engine/content/JsonUtils.h"
#include "engine/errors/EngineException.h"
#include "NumericCast.h"
#include "PathInside.h"
#include "Storage.h"

#include <algorithm>

namespace Zividuz::Engine {

namespace {

uint8_t ComponentByte(float value)
{
    // The cast to integer comes before the clamp, so the fraction is already gone: 0.5 gives 127.5
    // and then 127.
    return static_cast<uint8_t>(std::clamp(Framework::SaturatingCast<int32_t>(static_cast<double>(value) * 255.0), 0, 255));
}

} // namespace

Framework::Color ModColor::ToColor() const
{
    return Framework::Color(ComponentByte(R), ComponentByte(G), ComponentByte(B), ComponentByte(A));
}

ModColor ModColor::FromColor(Framework::Color colour)
{
    return {colour.R / 255.0f, colour.G / 255.0f, colour.B / 255.0f, colour.A / 255.0f};
}

void ModColor::Describe(Reflection::TypeBuilder<ModColor>& type)
{
    type.Name("Zividuz.Engine.ModColor", vorluneModule);
    type.Field("R", &ModColor::R);
    type.Field("G", &ModColor::G);
    type.Field("B", &ModColor::B);
    type.Field("A", &ModColor::A);
}

void ModColors::Describe(Reflection::TypeBuilder<ModColors>& type)
{
    type.Name("Zividuz.Engine.ModColors", vorluneModule);
    type.Field("normal", &ModColors::normal);
    type.Field("click", &ModColors::click);
    type.Field("selected", &ModColors::selected);
}

void ModConfig::Describe(Reflection::TypeBuilder<ModConfig>& type)
{
    // A member added to ModConfig needs a line here as well to be part of the description.
    type.Name("Zividuz.Engine.ModConfig", vorluneModule);
    type.Field("id", &ModConfig::id);
    type.Field("title", &ModConfig::title);
    type.Field("savePrefix", &ModConfig::savePrefix);
    type.Field("firstLevel", &ModConfig::firstLevel);
    type.Field("menuTheme", &ModConfig::menuTheme);
    type.Field("menuLayout", &ModConfig::menuLayout);
    type.Field("menuColors", &ModConfig::menuColors);
    type.Field("menuOffset", &ModConfig::menuOffset);
    type.Field("isLoaded", &ModConfig::isLoaded);
    type.Field("isDLC", &ModConfig::isDLC);
    type.Field("directory", &ModConfig::directory);
}

std::optional<std::filesystem::path> ModConfig::FileInMod(const std::filesystem::path& folder, std::string_view name,
                                                          std::string* why)
{
    // An absolute name would replace the folder in this join, and ".." could climb out of it; the
    // check below covers both as well as links.
    const std::filesystem::path file = folder / name;
    std::error_code error;
    // Both sides are resolved, since the folder itself may be reached through a link. The weak
    // form also accepts a file that doesn't exist yet.
    const std::filesystem::path realFolder = std::filesystem::weakly_canonical(folder, error);
    // Skipped after a failure, because a second call that succeeded would clear the error and hide
    // the first one.
    const std::filesystem::path real = error ? std::filesystem::path() : std::filesystem::weakly_canonical(file, error);
    if (error || !Framework::IsInsideFolder(real, realFolder)) {
        if (why)
            *why = file.generic_string() + " leads outside the mod folder " + folder.generic_string();
        return std::nullopt;
    }
    // Returns the path as joined, not the resolved one, so it still reads as lying under the given
    // folder.
    return file;
}

ModConfig ModConfig::LoadModData(const ModPath& path)
{
    std::string why;
    const auto inside = FileInMod(std::filesystem::path(path.path), "settings.json", &why);
    if (!inside)
        throw EngineException("Mod settings refused: " + why + ".");
    const std::filesystem::path& file = *inside;
    JsonUtils json;
    ModConfig mod;
    try {
        // Replaces the whole of mod, so the members taken from the path can only be set after it.
        mod = json.ReadJsonFromFile<ModConfig>(file);
    } catch (const std::exception& failure) {
        throw EngineException("Mod settings " + file.generic_string() + " can't be read: " + failure.what());
    }
    // The prefix names the mod's save folder; a downloaded file must not point it elsewhere.
    if (!mod.savePrefix.empty() && !PlatformAPI::Storage::IsModSaveFolderName(mod.savePrefix))
        throw EngineException("Mod settings " + file.generic_string() +
                              ": \"savePrefix\" must be 1 to 255 letters, digits or '_'.");
    // Set last, so the path's values win over whatever the read left in these members. An empty
    // save prefix gets this far, since only a non-empty one is checked.
    mod.isLoaded = true;
    mod.directory = path.path;
    mod.isDLC = path.isDLC;
    return mod;
}

} // namespace Zividuz::Engine
