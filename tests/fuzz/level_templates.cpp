// An object template and an object-type file as a map names them (a mod may ship both beside its
// levels): read through the template cache and the type table, every property of the object
// looked up: only the reader's own errors may come out.
#include "JsonException.h"
#include "engine/content/JsonUtils.h"
#include "scene/LevelException.h"
#include "scene/reader/TiledObject.h"

#include "FixtureContentCopy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {


void Write(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Zividuz::Scene;
    using namespace Zividuz::Scene::Reader;
    LevelFiles files;
    files.contentRoot = FixtureContentCopy("level_templates");
    Zividuz::Engine::JsonUtils json;
    // The bytes as a template (it may name the fixtures' templates, or itself).
    Write(files.contentRoot / "Templates/fuzz.json", data, size);
    try {
        ObjectTypes types(files);
        types.ReadObjectTypes(json);
        TiledTemplates templates(files, json, types);
        const auto object = templates.LoadTemplate("../Templates/fuzz.json");
        for (const auto& [name, property] : object->properties) {
            TiledObjectProperty found;
            (void)object->TryGetProperty(name, found);
        }
        (void)object->GetProperty("Locked");
        (void)object->Center();
    } catch (const LevelException&) {
    } catch (const VorluneJson::JsonException&) {
    } catch (const std::filesystem::filesystem_error&) {
    }
    // The same bytes as the object-type file, which every level reads first.
    const auto typesFile = files.contentRoot / "ObjectTypes/object_types.json";
    const auto kept = files.contentRoot / "ObjectTypes/kept.json";
    std::error_code error;
    if (!std::filesystem::exists(kept, error))
        std::filesystem::copy_file(typesFile, kept, error);
    Write(typesFile, data, size);
    try {
        ObjectTypes types(files);
        types.ReadObjectTypes(json);
        (void)types.GetType("Door");
    } catch (const LevelException&) {
    } catch (const VorluneJson::JsonException&) {
    } catch (const std::filesystem::filesystem_error&) {
    }
    std::filesystem::copy_file(kept, typesFile, std::filesystem::copy_options::overwrite_existing, error);
    return 0;
}
