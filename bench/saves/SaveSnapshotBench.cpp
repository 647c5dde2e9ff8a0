// The main-thread part of a checkpoint save: 5,000 bound objects copied into their records
// through the binding beside the same fields copied by hand-written code, and the run-length
// encoding of a 1,024 × 1,024-tile level's two raw layers beside liblz4's default compressor
// (and the decoders: ours against LZ4's safe decoder).
#include <benchmark/benchmark.h>

#include "saves/CopiedData.h"
#include "saves/DataInstances.h"
#include "scene/TileLayerCodec.h"

#include "engine/objects/GameObject.h"

#include <lz4.h>

#include <cstdint>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

using namespace Zividuz;
using namespace Zividuz::Saves;

namespace {

// A layer has 1,024 × 1,024 = 1,048,576 tiles, which is 4 MB at four bytes each.
constexpr int side = 1024;
constexpr int objectCount = 5000;

// The live object that gets saved. The same ten fields appear in the class, its record, both
// descriptions and the hand-written copy below, so a change to one must be made in all of them or
// the two snapshot benches stop doing equal work.
class Crate : public Engine::GameObject {
public:
    int32_t health = 0, kind = 0;
    float angle = 0, spin = 0;
    bool broken = false;
    std::string label;
    Framework::Vector2 position, velocity;
    // Does not own its target; World::crates keeps every crate alive.
    Crate* neighbour = nullptr;
    std::vector<int32_t> loot;

    struct Data : DataModel<Crate> {
        int32_t health = 0, kind = 0;
        float angle = 0, spin = 0;
        bool broken = false;
        std::string label;
        Framework::Vector2 position, velocity;
        // The record holds a reference by number where the live object holds a pointer, so saving
        // has to translate one into the other.
        Ref neighbour;
        std::vector<int32_t> loot;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SaveBench.Crate+Data", vorluneModule).Base<DataModel<>>();
            BoundMembers<Data> bound(type);
            bound.Field("health", &Data::health);
            bound.Field("kind", &Data::kind);
            bound.Field("angle", &Data::angle);
            bound.Field("spin", &Data::spin);
            bound.Field("broken", &Data::broken);
            bound.Field("label", &Data::label);
            bound.Field("position", &Data::position);
            bound.Field("velocity", &Data::velocity);
            bound.Field("neighbour", &Data::neighbour);
            bound.Field("loot", &Data::loot);
        }
    };
    static void Describe(Reflection::TypeBuilder<Crate>& type)
    {
        type.Name("SaveBench.Crate", vorluneModule).Base<Engine::GameObject>();
        type.Field("health", &Crate::health);
        type.Field("kind", &Crate::kind);
        type.Field("angle", &Crate::angle);
        type.Field("spin", &Crate::spin);
        type.Field("broken", &Crate::broken);
        type.Field("label", &Crate::label);
        type.Field("position", &Crate::position);
        type.Field("velocity", &Crate::velocity);
        type.Field("neighbour", &Crate::neighbour);
        type.Field("loot", &Crate::loot);
    }
};

// Builds the inputs once for every bench in this program part: a cache that knows the crate
// record, the crates, and two tile layers. The benches only read them.
struct World {
    World()
    {
        const Reflection::Type* records[] = {Reflection::TypeOf<Crate::Data>()};
        cache.Initialize(records);
        // Crate 8, for example, gets kind 1, an angle of about 0.8, the label "crate_8" and the
        // loot 8, 9, 10. Fields not set here, such as spin and velocity, keep their defaults but
        // are still copied by both snapshots.
        for (int i = 0; i < objectCount; ++i) {
            auto crate = std::make_unique<Crate>();
            crate->health = i;
            crate->kind = i % 7;
            crate->angle = static_cast<float>(i) * 0.1f;
            crate->label = "crate_" + std::to_string(i);
            crate->position = {static_cast<float>(i), 2.0f};
            crate->loot = {i, i + 1, i + 2};
            crates.push_back(std::move(crate));
        }
        // Each refers back to the one before it, which the save has met already.
        for (int i = 1; i < objectCount; ++i)
            crates[static_cast<size_t>(i)]->neighbour = crates[static_cast<size_t>(i - 1)].get();
        // A level's raw layers: open rows, walls and floors of a few kinds, varied decoration.
        uint32_t seed = 12345;
        // The seed carries on from the first layer into the second, so both have the same walls
        // and floors but differently placed decoration.
        for (auto* layer : {&foreground, &background}) {
            layer->resize(static_cast<size_t>(side) * side);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    // Advances for open tiles too, so the sequence does not depend on the shape of
                    // the level.
                    seed = seed * 1664525u + 1013904223u;
                    // Solid where the 48-wide column and the 32-high row add up to a multiple of
                    // 3, and in the last five rows of every 64. At x = 100, y = 40 that is 2 + 1 =
                    // 3, so the tile is solid.
                    const bool solid = ((x / 48 + y / 32) % 3 == 0) || y % 64 > 58;
                    // Solid tiles take kinds 1 to 4 in runs 16 wide, and open ones are 0. At x =
                    // 100 the kind is 1 + 6 % 4 = 3. Such long runs are what a run-length encoder
                    // profits from.
                    uint32_t tile = solid ? 1 + ((x / 16) % 4) : 0;
                    // The top byte is below 20 for about 8% of solid tiles, and these break up the
                    // runs. With the top byte that small, its upper four bits are 0 or 1, so the
                    // decoration is 40 or 41.
                    if (solid && (seed >> 24) < 20)
                        tile = 40 + (seed >> 28);
                    (*layer)[static_cast<size_t>(y) * side + static_cast<size_t>(x)] = tile;
                }
        }
    }
    // Tables take a pointer to this cache, so it must outlive them; the static World sees to that.
    DataModelCache cache;
    // Held by pointer so that a crate keeps its address, which neighbours point to and the
    // identity table uses as its key.
    std::vector<std::unique_ptr<Crate>> crates;
    std::vector<uint32_t> foreground, background;
};

// Built on first use, ahead of the caller's timed loop, and then shared by all benches here.
World& TheWorld()
{
    static World world;
    return world;
}

void BM_BindingSnapshot(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state) {
        // A new table for each pass, so no identities carry over from the pass before. Its setup
        // and teardown count towards the time.
        DataInstances table(&world.cache);
        for (const auto& crate : world.crates)
            table.Save(crate.get());
        benchmark::DoNotOptimize(table.data.data());
    }
}
BENCHMARK(BM_BindingSnapshot)->Unit(benchmark::kMillisecond);

// The bound: the same records filled by hand, with the same identity table for references.
void BM_HandWrittenSnapshot(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state) {
        std::vector<std::unique_ptr<DataModel<>>> data;
        std::unordered_map<const void*, int32_t> ids;
        std::vector<Crate*> pending;
        // A lambda with a deduced type cannot name itself, so it is handed itself as a second
        // argument in order to recurse into the neighbour.
        auto save = [&](Crate* crate, auto& self) -> int32_t {
            if (crate == nullptr)
                return -1;
            // A crate met before gives back its first number, so it is recorded once however many
            // others refer to it.
            if (auto found = ids.find(crate); found != ids.end())
                return found->second;
            // Numbers start at 1, one above the record's place in data, and a null reference is
            // -1.
            const int32_t index = static_cast<int32_t>(data.size()) + 1;
            // Entered before the neighbour is followed, so a ring of crates would find itself here
            // and end rather than recurse forever.
            ids.emplace(crate, index);
            auto record = std::make_unique<Crate::Data>();
            // The reference stays good after the pointer is moved into data, and while recursion
            // grows data, because the record itself does not move.
            Crate::Data& r = *record;
            data.push_back(std::move(record));
            r.health = crate->health;
            r.kind = crate->kind;
            r.angle = crate->angle;
            r.spin = crate->spin;
            r.broken = crate->broken;
            r.label = crate->label;
            r.position = crate->position;
            r.velocity = crate->velocity;
            // Crates are saved in order and each refers to the previous one, so this call returns
            // at once: the sixth crate gets number 6 and the reference 5. Crate 0 has no neighbour
            // and gets -1. Forward references would instead nest one call per crate.
            r.neighbour = Ref{self(crate->neighbour, self)};
            r.loot = crate->loot;
            return index;
        };
        for (const auto& crate : world.crates)
            save(crate.get(), save);
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(BM_HandWrittenSnapshot)->Unit(benchmark::kMillisecond);

void BM_PreCompress(benchmark::State& state)
{
    World& world = TheWorld();
    size_t bytes = 0;
    for (auto _ : state) {
        auto fg = Scene::TileLayerCodec::PreCompress(world.foreground);
        auto bg = Scene::TileLayerCodec::PreCompress(world.background);
        // Overwritten on each pass, so the counter shows the size of one encoded pair of layers
        // for comparison with LZ4.
        bytes = fg.size() + bg.size();
        benchmark::DoNotOptimize(fg.data());
        benchmark::DoNotOptimize(bg.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PreCompress)->Unit(benchmark::kMillisecond);

void BM_Lz4Compress(benchmark::State& state)
{
    World& world = TheWorld();
    const int sourceSize = static_cast<int>(world.foreground.size() * sizeof(uint32_t));
    // LZ4_compressBound gives the largest size the result can have, so compression cannot fail for
    // lack of room. Both layers go to the same buffer, the second over the first, as only their
    // sizes are kept.
    std::vector<char> out(static_cast<size_t>(LZ4_compressBound(sourceSize)));
    size_t bytes = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports one pass and not the sum over all iterations.
        bytes = 0;
        for (const auto* layer : {&world.foreground, &world.background})
            bytes += static_cast<size_t>(LZ4_compress_default(reinterpret_cast<const char*>(layer->data()), out.data(),
                                                              sourceSize, static_cast<int>(out.size())));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Lz4Compress)->Unit(benchmark::kMillisecond);

void BM_PostDecompress(benchmark::State& state)
{
    World& world = TheWorld();
    // Encoded ahead of the loop, so only decoding is timed. The decoder is also given the number
    // of tiles to produce.
    const auto fg = Scene::TileLayerCodec::PreCompress(world.foreground);
    const auto bg = Scene::TileLayerCodec::PreCompress(world.background);
    for (auto _ : state) {
        auto a = Scene::TileLayerCodec::PostDecompress(fg, world.foreground.size());
        auto b = Scene::TileLayerCodec::PostDecompress(bg, world.background.size());
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_PostDecompress)->Unit(benchmark::kMillisecond);

void BM_Lz4Decompress(benchmark::State& state)
{
    World& world = TheWorld();
    const int sourceSize = static_cast<int>(world.foreground.size() * sizeof(uint32_t));
    std::vector<std::vector<char>> packed;
    for (const auto* layer : {&world.foreground, &world.background}) {
        std::vector<char> out(static_cast<size_t>(LZ4_compressBound(sourceSize)));
        // The call runs with the full buffer before resize trims it to the length actually
        // written. The trim is needed because LZ4_decompress_safe must be given the exact
        // compressed size.
        out.resize(static_cast<size_t>(LZ4_compress_default(reinterpret_cast<const char*>(layer->data()), out.data(),
                                                            sourceSize, static_cast<int>(out.size()))));
        packed.push_back(std::move(out));
    }
    for (auto _ : state) {
        // A fresh output per layer, as PostDecompress makes.
        for (const auto& source : packed) {
            // The vector zero-fills its tiles before LZ4 writes over them, and that is part of the
            // measured time.
            std::vector<uint32_t> tiles(world.foreground.size());
            LZ4_decompress_safe(source.data(), reinterpret_cast<char*>(tiles.data()), static_cast<int>(source.size()),
                                sourceSize);
            benchmark::DoNotOptimize(tiles.data());
        }
    }
}
BENCHMARK(BM_Lz4Decompress)->Unit(benchmark::kMillisecond);

// The whole snapshot: the objects through the binding and both layers encoded.
void BM_WholeSnapshot(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state) {
        // Does the work of BM_BindingSnapshot and BM_PreCompress in one pass, so its time should
        // come close to the sum of theirs.
        DataInstances table(&world.cache);
        for (const auto& crate : world.crates)
            table.Save(crate.get());
        auto fg = Scene::TileLayerCodec::PreCompress(world.foreground);
        auto bg = Scene::TileLayerCodec::PreCompress(world.background);
        benchmark::DoNotOptimize(fg.data());
        benchmark::DoNotOptimize(bg.data());
    }
}
BENCHMARK(BM_WholeSnapshot)->Unit(benchmark::kMillisecond);

} // namespace
