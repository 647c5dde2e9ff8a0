// Look generation of a 1,024 × 1,024-pixel chamber: its 16 blocks (GeneratePart) on the worker
// pool with 16 workers, beside the same blocks one after another on one thread; the main
// thread's uploads of the 16 finished blocks on an offscreen device; and 2-D noise evaluations.
#include <benchmark/benchmark.h>

#include "ContentReader.h"
#include "Game.h"
#include "GraphicsDeviceManager.h"
#include "Texture2D.h"
#include "engine/threads/EngineThreadPool.h"
#include "scene/look/GeneratorTextureFile.h"
#include "scene/Layer.h"
#include "scene/look/LookGenerator.h"
#include "scene/look/OpenSimplexNoise.h"
#include "scene/reader/TiledTileSet.h"

#include <any>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace Zividuz::Scene;

namespace {

constexpr int tiles = 64; // 1,024 pixels
// Four blocks of 256 pixels span the 64 tiles of 16 pixels, so the two constants must change
// together: 4 × 256 = 64 × 16 = 1,024.
constexpr int blocksPerSide = 4;

// Without the variable the working directory must be the source root, because the constructor
// below looks for Content under this path.
std::filesystem::path SourceDir()
{
    if (const char* dir = std::getenv("VORLUNE_SOURCE_DIR"))
        return dir;
    return std::filesystem::current_path();
}

// Members are destroyed in reverse order, so the generator goes before the looks and the layer it
// was built from, and the pool goes last.
struct Chamber {
    Zividuz::Engine::EngineThreadPool pool{16};
    std::unique_ptr<TileSet> tileSet;
    std::vector<std::vector<uint32_t>> data;
    std::unique_ptr<Layer> layer;
    std::unique_ptr<GeneratorTextureFile> looks;
    std::unique_ptr<LookGenerator> generator;
    std::vector<uint8_t> mask;
    std::vector<std::vector<uint32_t>> pixels;
    // One slot per block. Each holds raw pointers into mask and pixels, so neither vector may be
    // resized once the constructor has filled the slots.
    std::vector<Layer::GeneratorThreadData> slots;

    Chamber()
    {
        pool.Start();
        Reader::LevelFiles files;
        files.contentRoot = SourceDir() / "Content";
        const Reader::TiledTileSet description(files, "../TileSets/tiles.json");
        // The shift turns pixels into 16-pixel tiles: an image 256 pixels wide gives 16 columns.
        tileSet = std::make_unique<TileSet>("tiles", description.imageWidth >> 4, description.imageHeight >> 4, 1, nullptr);
        // Ids move up by one, so tile 0 of the description becomes 1, the value the map below
        // writes into its solid cells.
        for (const auto& [id, tile] : description.tiles)
            tileSet->ReadCollisions(static_cast<int32_t>(id + 1), tile);
        tileSet->BuildGluedCache();
        // Rooms of 32 × 16 tiles: thick walls, floors and a platform in each.
        std::vector<uint32_t> main(static_cast<std::size_t>(tiles * tiles), 0);
        // Columns 0 to 2 and 32 to 34 are solid, and so are the first three rows of every 16. Cell
        // (33, 5) is therefore 1 and cell (5, 5) is 0.
        for (int y = 0; y < tiles; ++y)
            for (int x = 0; x < tiles; ++x)
                main[static_cast<std::size_t>(y * tiles + x)] = (x % 32 < 3 || y % 16 < 3) ? 1 : 0;
        data = {std::move(main)};
        layer = std::make_unique<Layer>(nullptr, pool, *tileSet, Framework::Rectangle(0, 0, tiles, tiles), data, true, nullptr);
        std::ifstream in(SourceDir() / "Content/Textures/LevelTextures.lvltex", std::ios::binary);
        // Stream buffer iterators take the bytes unchanged, where formatted reading would skip
        // those that look like white space.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Framework::ContentReader input(bytes, "Textures/LevelTextures");
        looks = GeneratorTextureFile::FromBinary(input);
        generator = std::make_unique<LookGenerator>(looks.get(), *layer, GeneratorConfig{}, std::vector<LevelGeneratorConfig*>{});
        mask.assign(static_cast<std::size_t>(tiles * 16 * tiles * 16), 0);
        layer->PrepareChamber(1, {0, 0}, mask.data(), tiles * 16, tiles * 16);
        layer->ComputeDistances();
        layer->GenerateCollisionMask();
        pixels.assign(blocksPerSide * blocksPerSide, std::vector<uint32_t>(256 * 256));
        slots.resize(blocksPerSide * blocksPerSide);
        for (int b = 0; b < blocksPerSide * blocksPerSide; ++b) {
            Layer::GeneratorThreadData& s = slots[static_cast<std::size_t>(b)];
            s.state.resize(Layer::tilesPerTexture);
            // The seed 1 only fills the slots; Reset hands these generators to
            // GenerateThreadRandom before each pass.
            s.randoms.assign(Layer::maxRandomGeneratorsPerChamber, Zividuz::Engine::EngineRandom(1));
            s.generator = generator.get();
            s.subRect = Framework::Rectangle(0, 0, 256, 256);
            s.textureData = pixels[static_cast<std::size_t>(b)].data();
            s.collisionMask = mask.data();
            s.collisionWidth = s.collisionHeight = tiles * 16;
            // Blocks are numbered row by row: block 6 is at column 2, row 1.
            s.textureX = b % blocksPerSide;
            s.textureY = b / blocksPerSide;
        }
    }
    // Runs before each generation pass with the clock stopped, so a pass starts from a newly
    // generated mask and not from what the previous one left.
    void Reset()
    {
        layer->GenerateCollisionMask();
        for (auto& s : slots)
            generator->GenerateThreadRandom(s.textureX, s.textureY, s.randoms);
    }
};

// Built on first use and then kept, since the library may call a benchmark function several times.
// The callers fetch it before their loops, which keeps loading out of the timings.
Chamber& Shared()
{
    static Chamber chamber;
    return chamber;
}

void BM_LookGenBlocksOnPool(benchmark::State& state)
{
    Chamber& c = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        c.Reset();
        state.ResumeTiming();
        // The any_cast must name exactly the pointer type that &s has, or it throws.
        for (auto& s : c.slots)
            c.pool.AsyncDo([](const std::any& d) { Layer::GeneratePart(*std::any_cast<Layer::GeneratorThreadData*>(d)); }, &s);
        // The wait belongs to the timed part. Without it only the queueing would be measured, and
        // the next Reset would touch slots still in use.
        c.pool.WaitForAll();
    }
    state.counters["workers"] = c.pool.PoolSize();
}
// Wall time is what counts here, as the main thread's CPU time leaves out the work of the pool.
BENCHMARK(BM_LookGenBlocksOnPool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LookGenBlocksOneThread(benchmark::State& state)
{
    Chamber& c = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        c.Reset();
        state.ResumeTiming();
        for (auto& s : c.slots)
            Layer::GeneratePart(s);
    }
}
BENCHMARK(BM_LookGenBlocksOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 16 finished blocks written into a 256 × 256 texture, as FlushResult does on the main thread.
void BM_LookGenUploads(benchmark::State& state)
{
    struct Device : Framework::Game {
        Device() : graphics(*this) { graphics.ApplyChanges(); }
        Framework::GraphicsDeviceManager graphics;
    };
    // The final 0 keeps a driver already chosen in the environment. The variable has to be set
    // before the device starts SDL's video.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Never deleted, so the device still exists when the static texture is destroyed at exit.
    static Device* device = new Device();
    static Framework::Texture2D scratch(*device->graphics.GraphicsDevice(), 256, 256);
    Chamber& c = Shared();
    for (auto _ : state)
        for (const auto& block : c.pixels)
            scratch.SetData(0, Framework::Rectangle(0, 0, 256, 256), std::span<const uint32_t>(block));
}
BENCHMARK(BM_LookGenUploads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Noise2D(benchmark::State& state)
{
    const OpenSimplexNoise noise(1234);
    float sum = 0;
    int64_t count = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4096; ++i)
            sum += noise.Evaluate(static_cast<float>(i) * 0.37f, static_cast<float>(count & 1023) * 0.11f);
        count += 4096;
    }
    // Uses the sum, so that the compiler cannot drop the evaluations.
    benchmark::DoNotOptimize(sum);
    // A rate is divided by seconds, hence the 1,000: 4,096,000 evaluations in 2 s give 4,096 / 2 =
    // 2,048 per millisecond.
    state.counters["evaluations_per_ms"] = benchmark::Counter(static_cast<double>(count) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Noise2D);

} // namespace
