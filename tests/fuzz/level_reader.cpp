// A map read through the level reader (with the test content's object types, tile set and
// templates), then the same bytes as a tile set: only the reader's own errors may come out.
#include "JsonException.h"
#include "engine/content/JsonUtils.h"
#include "scene/LevelException.h"
#include "scene/TileSet.h"
#include "scene/reader/TiledLevel.h"
#include "scene/reader/TiledTileSet.h"

#include "FixtureContentCopy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

// Writes the input as Levels/fuzz.json in a copy of the fixture content, then loads it as a level:
// construction first, then tile layers, then object layers. The same bytes are afterwards parsed
// in memory as a tile set, whose collisions are read before the glued cache is built and queried.
// Each half has its own try block, so a rejected level does not stop the tile set pass.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Zividuz::Scene;
    using namespace Zividuz::Scene::Reader;
    LevelFiles files;
    files.contentRoot = FixtureContentCopy("level_reader");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // level opens it.
    std::ofstream(files.contentRoot / "Levels/fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        LayerProcessorConfig processors;
        // The layer pointer is checked before use, and each object only has one property looked
        // up.
        processors.objects = [](Level*, TiledObjectLayer* layer, LevelObjectSaveMode) {
            if (layer)
                for (const TiledObject& o : layer->objects)
                    (void)o.GetProperty("Locked");
        };
        TiledLevel level(files, nullptr, "fuzz", processors, [](const std::string& name) { return name == "intro"; });
        Framework::Rectangle fg, bg;
        level.ReadTileLayers(fg, bg);
        level.ReadObjectLayers(LevelObjectSaveMode::SAVE_ALL);
    } catch (const LevelException&) {
    } catch (const VorluneJson::JsonException&) {
    } catch (const std::filesystem::filesystem_error&) {
    }
    try {
        Zividuz::Engine::JsonUtils json;
        const TiledTileSet tiled(json.ReadJson<RawTiledTileSet>(
            std::string_view(reinterpret_cast<const char*>(data), size)));
        TileSet set("fuzz", 16, 16, 1, nullptr);
        // Ids are shifted up by one, so tile 0 is stored as 1.
        for (const auto& [id, tile] : tiled.tiles)
            set.ReadCollisions(static_cast<int32_t>(id + 1), tile);
        set.BuildGluedCache();
        (void)set.IsGlued(1, 2, 3, 4, 5, 0);
    } catch (const LevelException&) {
    } catch (const VorluneJson::JsonException&) {
    }
    return 0;
}
