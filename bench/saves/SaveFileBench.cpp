// The file side of a save with a 4 MB binary payload: the wrap and checksum of a snapshot for
// writing beside LZ4_compress_HC and EVP_Digest on the same bytes, and a snapshot's checksum,
// unwrap and binary read into the root beside the two library calls plus the JSON library's
// binary read alone.
#include <benchmark/benchmark.h>

#include "../../tests/support/play/TestSaveRoot.h"

#include "saves/DataModelCache.h"
#include "saves/SaveSerializer.h"
#include "saves/SavedGame.h"
#include "saves/SavedTypes.h"
#include "scene/look/LookGenerator.h"

#include "JsonSerializer.h"

#include <lz4.h>
#include <lz4hc.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace Zividuz;
using namespace Zividuz::Saves;

namespace {

using Root = std::unique_ptr<SaveRoot>;
using GameRoot = std::unique_ptr<Gameplay::GameWorldData>;

// Holds one set of inputs that all four benches read, so the encode pair and the decode pair work
// on identical bytes. The saved types are registered before the cache is initialized, because the
// cache is built from the list that SavedTypes::Types() returns at that moment.
struct Payload {
    Payload()
    {
        SaveTesting::TestSaveRoot::Register();
        Scene::RegisterSavedTypes();
        // The game's cache is shared by the process, so it is only initialized if nothing has done
        // so yet.
        if (!DataModelCache::Game().IsInitialized())
            DataModelCache::Game().Initialize(SavedTypes::Types());
        serializer = std::make_unique<SaveSerializer>();
        root = SaveTesting::TestSaveRoot::Make(1);
        auto& kept = static_cast<SaveTesting::TestSaveRoot&>(*root).kept;
        // Counts and indices as a level holds them: mostly small, some repeats.
        uint32_t state = 12345;
        // A million four-byte integers make the 4 MB payload.
        kept.resize(1'000'000);
        for (auto& value : kept) {
            // The unsigned multiply wraps modulo 2^32, so every run gets the same sequence. The
            // first step takes 12345 to 87628868; shifted right by 16 that is 1337, which is below
            // 5000 and becomes the first value.
            state = state * 1664525u + 1013904223u;
            value = static_cast<int32_t>((state >> 16) % 5000);
        }
        bytes = serializer->Json().SerializeValueToBinary(Reflection::Slot<Root>::Get(root),
                                                          Reflection::TypeOf<Gameplay::GameWorldData>());
        // The encoding keeps a plain pointer into the serializer, so the serializer must live as
        // long as the encoding is used.
        encoding.serializer = &serializer->Json();
        encoding.saveCompressed = true;
        // Packing the root once here gives the decode benches their input, and the checksum is
        // taken from the same snapshot so that the two match.
        const SavedGame game(SaveDate{}, encoding, root);
        stored = game.SavedData();
        checksum = game.Checksum();
    }
    std::unique_ptr<SaveSerializer> serializer;
    Root root;
    SaveEncoding encoding;
    std::vector<uint8_t> bytes;  // the binary form
    std::vector<uint8_t> stored; // wrapped
    SaveChecksum checksum{};
};

// The payload is built on the first call, which each bench makes before its timed loop. A filtered
// run of any single bench therefore still finds it ready, and its cost is never timed.
Payload& ThePayload()
{
    static Payload payload;
    return payload;
}

void BM_EncodeSnapshot(benchmark::State& state)
{
    Payload& p = ThePayload();
    for (auto _ : state) {
        std::vector<uint8_t> wrapped = SaveWrap::Wrap(p.bytes);
        // The checksum covers the wrapped bytes, not the binary form, so wrapping has to come
        // first.
        SaveChecksum sum = SavedGame::Sha1(wrapped);
        benchmark::DoNotOptimize(sum);
    }
    // Throughput is counted in uncompressed bytes in all four benches, which keeps their rates
    // comparable whatever the compressed size is.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes.size()));
    state.counters["payload_bytes"] = static_cast<double>(p.bytes.size());
    state.counters["stored_bytes"] = static_cast<double>(p.stored.size());
}
BENCHMARK(BM_EncodeSnapshot)->Unit(benchmark::kMillisecond);

void BM_EncodeLibraries(benchmark::State& state)
{
    Payload& p = ThePayload();
    // The buffer is allocated once outside the loop and is only as large as the input. That relies
    // on the payload shrinking, since LZ4_compress_HC returns 0 when its result does not fit.
    std::vector<uint8_t> out(p.bytes.size());
    for (auto _ : state) {
        const int m = LZ4_compress_HC(reinterpret_cast<const char*>(p.bytes.data()), reinterpret_cast<char*>(out.data()),
                                      static_cast<int>(p.bytes.size()), static_cast<int>(out.size()), LZ4HC_CLEVEL_DEFAULT);
        std::array<unsigned char, 20> sum{};
        unsigned int length = 0;
        // Only the m bytes that LZ4 wrote are hashed, not the whole buffer. SHA-1 fills exactly
        // the 20 bytes of sum.
        EVP_Digest(out.data(), static_cast<size_t>(m), sum.data(), &length, EVP_sha1(), nullptr);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes.size()));
}
BENCHMARK(BM_EncodeLibraries)->Unit(benchmark::kMillisecond);

void BM_DecodeSnapshot(benchmark::State& state)
{
    Payload& p = ThePayload();
    for (auto _ : state) {
        // The mode flags have to describe how the stored bytes were made: binary, and compressed
        // as the encoding asked in Payload.
        const SavedGame game(SaveFileMode::BINARY | SaveFileMode::COMPRESSED, SaveDate{}, p.stored, p.checksum);
        Root root = game.Decode(p.encoding);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes.size()));
}
BENCHMARK(BM_DecodeSnapshot)->Unit(benchmark::kMillisecond);

void BM_DecodeLibraries(benchmark::State& state)
{
    Payload& p = ThePayload();
    for (auto _ : state) {
        std::vector<uint8_t> copy = p.stored; // the snapshot's own copy of what was read
        std::array<unsigned char, 20> sum{};
        unsigned int length = 0;
        EVP_Digest(copy.data(), copy.size(), sum.data(), &length, EVP_sha1(), nullptr);
        std::vector<uint8_t> data(p.bytes.size());
        // The LZ4 block starts 8 bytes into the wrapped data, so both the pointer and the length
        // skip them: 1,000 stored bytes would hold a block of 992. The output size comes from the
        // fixture, which still has the original bytes.
        LZ4_decompress_safe(reinterpret_cast<const char*>(copy.data() + 8), reinterpret_cast<char*>(data.data()),
                            static_cast<int>(copy.size() - 8), static_cast<int>(data.size()));
        GameRoot root = p.serializer->Json().DeserializeFromBinary<GameRoot>(data);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes.size()));
}
BENCHMARK(BM_DecodeLibraries)->Unit(benchmark::kMillisecond);

} // namespace
