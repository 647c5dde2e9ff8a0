// The construction walk of a 1,024 × 1,024-tile foreground layer (bucket grid, tile records and
// walls) on the worker pool with 16 workers, beside the same walk on one worker; the whole
// load of a generated infinite map of that size, with its start-up log printed once; and the
// load and peak memory of a 1,000 × 300-tile map cut into 375 chambers beside the same map as
// one chamber.
#include <benchmark/benchmark.h>

#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"
#include "engine/threads/EngineThreadPool.h"
#include "physics/IPhysicsHost.h"
#include "physics/PhysicsSystem.h"
#include "scene/ILevelWorld.h"
#include "scene/Level.h"
#include "scene/reader/TiledTileSet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Zividuz::Scene;

namespace {

// Three Google Benchmark cases run over map data built in code, with collisions and content taken
// from the source tree. The layer case feeds a flat id array straight into a Layer and takes its
// time from the message the layer logs, so a Quiet display must be attached before the layer is
// built. The two load cases write Tiled-style JSON into the temp directory once per process, then
// build a World and a Level on each pass. Within a pass the order is Initialize, Load, Dispose,
// with the World outliving the Level that uses it.
constexpr int side = 1024;

// An environment variable wins over the working directory, so without it the benchmark has to be
// started from the folder that holds Content.
std::filesystem::path SourceDir()
{
    if (const char* dir = std::getenv("VORLUNE_SOURCE_DIR"))
        return dir;
    return std::filesystem::current_path();
}

Reader::LevelFiles Files(const std::filesystem::path& root)
{
    Reader::LevelFiles files;
    files.contentRoot = root;
    return files;
}

std::unique_ptr<TileSet> ContentTileSet()
{
    // The tile set path is given relative to the Levels folder, the same "../TileSets" form that
    // the generated maps use in their tilesets entry.
    const Reader::TiledTileSet description(Files(SourceDir() / "Content"), "../TileSets/tiles.json");
    // Shifting right by 4 divides by the 16-pixel tile size, so an image 256 pixels wide gives 16
    // columns.
    auto set = std::make_unique<TileSet>("tiles", description.imageWidth >> 4, description.imageHeight >> 4, 1, nullptr);
    // Ids in the description count from 0, while map data keeps 0 for an empty cell and starts
    // this set at 1. Hence the + 1: tile 30 of the description is id 31 in the map.
    for (const auto& [id, tile] : description.tiles)
        set->ReadCollisions(static_cast<int32_t>(id + 1), tile);
    // Runs once, after the loop has handed over the collisions of every described tile.
    set->BuildGluedCache();
    return set;
}

// Rooms of 32 × 16 tiles with solid walls, floors and some slopes inside.
std::vector<uint32_t> Rooms()
{
    std::vector<uint32_t> data(static_cast<std::size_t>(side) * side, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Each room has two wall columns on its left and two wall rows on top; the next room's
            // walls close the other sides. The last term adds a stub in column 10, rows 13 to 15.
            // For example x = 42, y = 14 gives 42 % 32 = 10 and 14 > 12, so it is wall.
            const bool wall = x % 32 < 2 || y % 16 < 2 || (x % 32 == 10 && y % 16 > 12);
            uint32_t id = wall ? 1u : 0u;
            // Slopes go only into the bottom row of a room and only where no wall stands: x = 7, y
            // = 15 becomes 31, but x = 42, y = 15 is also a multiple of 7 and stays 1 because of
            // the stub.
            if (!wall && y % 16 == 15 && x % 7 == 0)
                id = 31; // a slope
            data[static_cast<std::size_t>(x + y * side)] = id;
        }
    return data;
}

// Ties the console attachment to the object's lifetime. The constructor attaches after the members
// are initialized and the destructor detaches before they are destroyed, so Parse finds a usable
// list between the two. With keep false, messages are dropped and no strings pile up during a
// measured load.
class Quiet : public Zividuz::Engine::IConsoleDisplay {
public:
    explicit Quiet(bool keep) : keep(keep) { Zividuz::Engine::Out::AttachConsoleDisplay(this); }
    ~Quiet() override { Zividuz::Engine::Out::DetachConsoleDisplay(this); }
    void Parse(std::string_view text, bool) override
    {
        // The view is copied into an owned string, since the lines are read after the call has
        // returned.
        if (keep)
            lines.emplace_back(text);
    }
    bool keep;
    std::vector<std::string> lines;
};

// The walk's own time, as the layer logs it ("Tile gen. threads: <seconds> s"); the rest of the
// construction (zeroing the tile records, the look generator's slots) is not the walk.
double WalkSeconds(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (const auto at = line.find("Tile gen. threads: "); at != std::string::npos) {
            // The label itself holds no digit, so searching from its start lands on the first
            // digit after it. strtod then stops at the first character that can't belong to a
            // number, which leaves the unit out. A missing line or number yields 0, which the
            // caller treats as failure.
            const auto number = line.find_first_of("0123456789", at); // past the colour switch
            return number == std::string::npos ? 0 : std::strtod(line.c_str() + number, nullptr);
        }
    return 0;
}

void BM_LayerWalk(benchmark::State& state)
{
    Zividuz::Engine::EngineThreadPool pool(static_cast<int>(state.range(0)));
    pool.Start();
    auto tileSet = ContentTileSet();
    std::vector<std::vector<uint32_t>> data = {Rooms()};
    for (auto _ : state) {
        // Declared before the layer so that it is attached while the constructor logs, and fresh
        // on each pass so that WalkSeconds can't pick up an earlier pass's line.
        Quiet log(true);
        Layer layer(nullptr, pool, *tileSet, Framework::Rectangle(0, 0, side, side), data, true, nullptr);
        benchmark::DoNotOptimize(layer.GetBucketByIndex(0));
        const double seconds = WalkSeconds(log.lines);
        if (seconds <= 0) {
            state.SkipWithError("the walk logged no time");
            // SkipWithError doesn't leave the loop by itself, so the break is needed to keep a
            // zero time from being recorded.
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetLabel(std::to_string(pool.PoolSize()) + " workers");
}
// UseManualTime makes the library report the values given to SetIterationTime, so building and
// destroying the layer don't count. The arguments become the pool's worker count.
BENCHMARK(BM_LayerWalk)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime();

struct PhysicsHost : Zividuz::Physics::IPhysicsHost {
    double Time() const override { return 0; }
    std::uint64_t CurrentPhysicsFrame() const override { return 0; }
};

// The smallest world a Level can be loaded in: real files, worker pool and physics, with the game,
// textures and progress answered by null, defaults or empty bodies.
class World : public ILevelWorld {
public:
    // The leading :: is needed because inside the class the name Files finds the member function
    // instead of the free one.
    explicit World(const std::filesystem::path& root) : files(::Files(root)), physics(host) { pool.Start(); }
    ~World() override { physics.Dispose(); }
    Zividuz::Engine::GameSystem* Game() override { return nullptr; }
    const Reader::LevelFiles& Files() override { return files; }
    Zividuz::Engine::EngineThreadPool& ThreadPool() override { return pool; }
    Zividuz::Physics::PhysicsSystem* Physics() override { return &physics; }
    Framework::Texture2D* LoadTexture(std::string_view) override { return nullptr; }
    OverworldLevelInfo GetLevelInfo(const std::string&) override { return {}; }
    bool IsContinuingFromPreviousLevel() override { return false; }
    void SetLastLevel(Level&, uint32_t, bool) override {}
    void SetCurrentLevelBeaten(Level&, uint32_t, bool) override {}
    Zividuz::Engine::Owned<LevelManager> CreateManager(LevelManager::Kind, Level&) override
    {
        return Zividuz::Engine::MakeOwned<LevelManager>();
    }
    void ReadLevelSkills(LevelManager*, Reader::TiledLevel&) override {}
    void SetLightingColors(Framework::Color, Framework::Color) override {}
    void LoadTo(ILevelProgress&, Level&, LevelObjectSaveMode) override {}

    Reader::LevelFiles files;
    Zividuz::Engine::EngineThreadPool pool;
    // Must stay declared above physics, which is constructed from it; members are built in
    // declaration order and destroyed in reverse.
    PhysicsHost host;
    Zividuz::Physics::PhysicsSystem physics;
};

// A content tree holding the game's tile set and object types and an infinite map of rooms.
std::filesystem::path GeneratedContent()
{
    const auto root = std::filesystem::temp_directory_path() / "vorlune_bench_level";
    const auto content = SourceDir() / "Content";
    // Also creates root itself, which the folder copies below need as an existing parent.
    // Overwriting lets a later run reuse the directory.
    std::filesystem::create_directories(root / "Levels");
    for (const char* folder : {"ObjectTypes", "TileSets", "Templates"})
        std::filesystem::copy(content / folder, root / folder,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::vector<uint32_t> rooms = Rooms();
    std::string chunks;
    // Cuts the map into 64 × 64 = 4,096 chunks of 256 ids. The side must stay a multiple of 16, or
    // the inner loops would read past the rooms array.
    for (int cy = 0; cy < side; cy += 16)
        for (int cx = 0; cx < side; cx += 16) {
            std::string ids;
            for (int y = cy; y < cy + 16; ++y)
                for (int x = cx; x < cx + 16; ++x)
                    ids += (ids.empty() ? "" : ",") + std::to_string(rooms[static_cast<std::size_t>(x + y * side)]);
            chunks += std::string(chunks.empty() ? "" : ",") + R"({"x":)" + std::to_string(cx) + R"(,"y":)" +
                      std::to_string(cy) + R"(,"width":16,"height":16,"data":[)" + ids + "]}";
        }
    std::string layers;
    for (const char* name : {"Foreground", "Background"})
        layers += std::string(layers.empty() ? "" : ",") + R"({"name":")" + name +
                  R"(","type":"tilelayer","width":16,"height":16,"chunks":[)" + chunks + "]}";
    for (const char* name : {"Foreground_Details", "Background_Details"})
        layers += std::string(",") + R"({"name":")" + name + R"(","type":"tilelayer","width":0,"height":0,"chunks":[]})";
    for (const char* name : {"Chambers", "Parallax", "Lights", "Water", "Verlets", "Fog", "Objects"})
        layers += std::string(",") + R"({"name":")" + name + R"(","type":"objectgroup","objects":[]})";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any caller loads it.
    std::ofstream(root / "Levels/big.json")
        << R"({"infinite":true,"width":16,"height":16,"tilewidth":16,"tileheight":16,)"
        << R"("tilesets":[{"firstgid":1,"source":"../TileSets/tiles.json"}],"layers":[)" << layers << "]}";
    return root;
}

void BM_LoadGeneratedMap(benchmark::State& state)
{
    // A static local, so the content is generated on the first call only and before the timed loop
    // starts.
    static const std::filesystem::path root = GeneratedContent();
    bool printed = false;
    for (auto _ : state) {
        Quiet log(!printed);
        World world(root);
        Level level;
        level.Initialize(world, false);
        if (!level.Load("big", nullptr))
            state.SkipWithError("the generated map did not load");
        level.Dispose();
        if (!printed) {
            for (const std::string& line : log.lines)
                std::fprintf(stderr, "%s\n", line.c_str());
            printed = true;
        }
    }
}
// Wall-clock time is used because work done on pool threads doesn't show in the main thread's CPU
// time.
BENCHMARK(BM_LoadGeneratedMap)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 1,000 × 300 tiles of rooms, as one chamber or as a 25 × 15 grid of 40 × 20-tile chambers.
std::filesystem::path ChamberedContent()
{
    constexpr int w = 1000, h = 300;
    const auto root = std::filesystem::temp_directory_path() / "vorlune_bench_chambers";
    const auto content = SourceDir() / "Content";
    std::filesystem::create_directories(root / "Levels");
    for (const char* folder : {"ObjectTypes", "TileSets", "Templates"})
        std::filesystem::copy(content / folder, root / folder,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::string chunks;
    // Chunks of 20 × 20 divide both 1,000 and 300 exactly, giving 50 × 15 = 750 of them with
    // nothing beyond the map's edge.
    for (int cy = 0; cy < h; cy += 20)
        for (int cx = 0; cx < w; cx += 20) {
            std::string ids;
            for (int y = cy; y < cy + 20; ++y)
                for (int x = cx; x < cx + 20; ++x)
                    ids += std::string(ids.empty() ? "" : ",") + (x % 40 < 2 || y % 20 < 2 ? "1" : "0");
            chunks += std::string(chunks.empty() ? "" : ",") + R"({"x":)" + std::to_string(cx) + R"(,"y":)" +
                      std::to_string(cy) + R"(,"width":20,"height":20,"data":[)" + ids + "]}";
        }
    // Both maps share the same chunks text, so they differ only in the Chambers group and a
    // difference in load or memory comes from the chamber split.
    const auto map = [&](const std::string& name, int cols, int rows) {
        std::string layers;
        for (const char* layer : {"Foreground", "Background"})
            layers += std::string(layers.empty() ? "" : ",") + R"({"name":")" + layer +
                      R"(","type":"tilelayer","chunks":[)" + chunks + "]}";
        for (const char* layer : {"Foreground_Details", "Background_Details"})
            layers += std::string(",") + R"({"name":")" + layer + R"(","type":"tilelayer","chunks":[]})";
        std::string rooms;
        // Chamber sizes are in pixels. With 25 columns and 15 rows they are 16,000 / 25 = 640 by
        // 4,800 / 15 = 320, or 40 × 20 tiles, matching the wall spacing above. Other counts should
        // divide evenly, or the integer division leaves a strip uncovered. Ids run row by row from
        // 1 to 1 + 24 + 14 × 25 = 375.
        const int rw = w * 16 / cols, rh = h * 16 / rows;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                rooms += std::string(rooms.empty() ? "" : ",") + R"({"id":)" + std::to_string(1 + c + r * cols) +
                         R"(,"type":"Chamber","x":)" + std::to_string(c * rw) + R"(,"y":)" + std::to_string(r * rh) +
                         R"(,"width":)" + std::to_string(rw) + R"(,"height":)" + std::to_string(rh) + "}";
        layers += R"(,{"name":"Chambers","type":"objectgroup","objects":[)" + rooms + "]}";
        for (const char* layer : {"Parallax", "Lights", "Water", "Verlets", "Fog", "Objects"})
            layers += std::string(",") + R"({"name":")" + layer + R"(","type":"objectgroup","objects":[]})";
        std::ofstream(root / "Levels" / (name + ".json"))
            << R"({"infinite":true,"width":16,"height":16,"tilewidth":16,"tileheight":16,)"
            << R"("tilesets":[{"firstgid":1,"source":"../TileSets/tiles.json"}],"layers":[)" << layers << "]}";
    };
    map("one_chamber", 1, 1);
    map("chambers_375", 25, 15);
    return root;
}

// The process's peak resident memory since the last reset, in MB.
double PeakMegabytes(bool reset)
{
    if (reset) {
        // On Linux, writing 5 here sets the peak back to the current resident size, so memory
        // already held still counts in the next reading.
        std::ofstream("/proc/self/clear_refs") << "5";
        return 0;
    }
    std::ifstream status("/proc/self/status");
    std::string line;
    // The kernel gives this value in kB: a line with 204800 kB returns 200. Where the file or the
    // line is absent, the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// Load, then show the first chamber: what a player meets before the first frame.
void BM_LoadChamberedMap(benchmark::State& state)
{
    static const std::filesystem::path root = ChamberedContent();
    // The argument only selects the map: 1 means the single chamber, and any other value the
    // divided one.
    const std::string name = state.range(0) == 1 ? "one_chamber" : "chambers_375";
    double peak = 0;
    for (auto _ : state) {
        Quiet log(false);
        // Reset before the World exists, so the peak takes in its construction as well as the
        // load.
        PeakMegabytes(true);
        {
            World world(root);
            Level level;
            level.Initialize(world, false);
            // The empty check guards the front() call below.
            if (!level.Load(name, nullptr) || level.chambers.empty()) {
                state.SkipWithError("the generated map did not load");
                break;
            }
            level.PrepareChamber(level.chambers.front().get());
            // Read after the first chamber is prepared, so that step's memory is included; the
            // counter keeps the highest of the passes, not their average.
            peak = std::max(peak, PeakMegabytes(false));
            level.Dispose();
        }
    }
    state.counters["peak_MB"] = peak;
    state.SetLabel(name);
}
BENCHMARK(BM_LoadChamberedMap)->Arg(1)->Arg(375)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
