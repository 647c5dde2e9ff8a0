// The draw pass of a 20-node creature unfolded in the demo level on the real host (offscreen
// driver): its bodies, connections, mouths, tentacles and adhesives queued into the host's fast
// sprite and pixel batches (argument 0), or with its Monsters sheet in a fast sprite batch whose
// renderer does nothing (argument 1: no GL upload at a flush). Timed from the batches' Begin to
// the end of the creature's Draw; the End (the GL draw of what is left queued) is outside.
// Beside it, the bound: a plain loop writing the same number of quads and line vertices into
// preallocated arrays.
#include "../../tests/Vorlune/host/HostDoubles.h"
#include "../../tests/Vorlune/creature/gl/CreatureGame.h"

#include "engine/configuration/HostSettings.h"
#include "TestSupport.h"
#include "CLIParser.h"
#include "gameplay/objects/creature/GameMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchManager.h"
#include "graphics/BatchRenderer.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/PixelBatch.h"
#include "graphics/sprites/TextureAsset.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/Spritesheet.h"
#include "physics/IPhysicsHost.h"
#include "physics/PhysicsSystem.h"
#include "engine/math/EngineRandom.h"
#include "engine/input/Controller.h"
#include "scene/ILevelWorld.h"
#include "scene/Level.h"
#include "scene/reader/TiledLevel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>
#include <vector>

#include "../support/BenchHost.h"
#include "../support/CountingAllocator.h"

using BenchSupport::allocations;

namespace {

using namespace HostTest;
namespace Scene = Zividuz::Scene;
namespace Objects = Zividuz::Gameplay::Objects;
using Creature = Objects::Zividuz;
using Zividuz::Graphics::FastSpriteBatch;
using Zividuz::Graphics::PixelBatch;

using CreatureHostTesting::CreatureGame;

// Sums the vertices of every queue it is handed, flushed mid-draw or at the end.
struct CountingRenderer : Zividuz::Graphics::BatchRenderer {
    void DrawSheet(const FastSpriteBatch::SpriteSheet& sheet) override { vertices += static_cast<int>(sheet.QueuedVertices().size()); }
    void DrawLines(const PixelBatch& batch) override { lines += static_cast<int>(batch.QueuedVertices().size()); }
    int vertices = 0, lines = 0;
};

struct Page : Zividuz::Graphics::TextureAsset {
    Framework::Texture2D* Asset() override { return nullptr; }
    Framework::Point Size() override { return {1024, 1024}; }
    void SubscribeHotReload(std::function<void(TextureAsset&)>) override {}
};

// The quads and line vertices one draw of the creature queues, measured in its first drawn frame.
int quadsPerFrame = 0;
int lineVerticesPerFrame = 0;

void BM_CreatureDrawPass(benchmark::State& state)
{
    BenchSupport::BenchHost bench("drawbench");
    if (!bench.loaded) {
        state.SkipWithError("the host did not load");
        return;
    }
    {
        EngineSystem* host = bench.host.get();
        Calls& calls = bench.calls;
        {
            CreatureGame game(*host, calls);
            game.level.Initialize(game, false);
            if (!game.level.Load("demo", nullptr)) {
                state.SkipWithError("the demo level did not load");
                return;
            }
            Creature& player = *(*game.players)[0];
            // Far enough from the demo's player that the two do not join.
            Creature& creature = game.players->SpawnMonster(20, player.CurrentPosition() + Framework::Vector2(400, 0), false);
            creature.squeezing->current = creature.squeezing->target = 0;
            for (int i = 0; i < 60; ++i)
                game.Step();
            // Every movement tentacle thrown, spread around its node, and given time to land.
            game.physics.SynchronizeWithMainThread();
            for (Objects::MonsterNode* node : creature.allNodes) {
                int k = 0;
                for (Objects::MovementTentacle& t : node->movementTentacles) {
                    const float angle = 6.2831853f * static_cast<float>(k++) / static_cast<float>(node->movementTentacles.size());
                    t.Shoot(Framework::Vector2(std::cos(angle), std::sin(angle)), 1, 1, true);
                }
            }
            game.physics.Update();
            for (int i = 0; i < 10; ++i)
                game.Step();
            game.physics.SynchronizeWithMainThread();

            Zividuz::Graphics::BatchManager& batches = *host->Batches();
            batches.lerp = 1;
            batches.deltaTime = Framework::TimeSpan(166'667);
            // A second after the throws: every tentacle drawn at its full reach.
            batches.time = game.Time() + 1.0;
            const Framework::Color white(255, 255, 255, 255);
            for (int i = 0; i < 30; ++i) {
                batches.BeginFastSpritePixel();
                creature.Draw(batches, white);
                creature.DrawAdditive(batches);
                batches.EndFastSpritePixel();
            }
            // The Monsters sheet sent to a batch of its own whose renderer counts what each flush
            // hands it: the quads of one frame, and with argument 1 the timed frames too (the
            // batches' work without the GL uploads of the host's sheet). The lines stay in the
            // host's pixel batch, below its 500-line flush.
            Zividuz::Graphics::Spritesheet& monsters = (*host->Sprites()).GetSpritesheet("Monsters");
            FastSpriteBatch::SpriteSheet* own = monsters.GetSpriteSheet();
            CountingRenderer counting;
            Zividuz::Graphics::BatchLayerManager layers;
            FastSpriteBatch countingBatch(counting, layers);
            Page page;
            monsters.SetSpriteSheet(&countingBatch.GetSpriteSheet(page, Zividuz::Graphics::BatchSpriteUse::DISPLAYED));
            const auto frame = [&] {
                layers.CleanUp();
                layers.BeginLayer(Zividuz::Graphics::BatchLayer::FOREGROUND_0);
                countingBatch.Begin(Framework::Matrix::Identity());
                batches.BeginFastSpritePixel();
                creature.Draw(batches, white);
                creature.DrawAdditive(batches);
            };
            const auto endFrame = [&] {
                batches.EndFastSpritePixel();
                countingBatch.End();
                layers.EndLayer();
            };
            frame();
            lineVerticesPerFrame = static_cast<int>(batches.Pixels().QueuedVertices().size());
            endFrame();
            quadsPerFrame = counting.vertices / 4;
            const bool hostSheet = state.range(0) == 0;
            if (hostSheet)
                monsters.SetSpriteSheet(own);
            long allocationsInFrames = 0;
            for (auto _ : state) {
                const long before = allocations;
                const auto start = std::chrono::steady_clock::now();
                frame();
                const auto end = std::chrono::steady_clock::now();
                allocationsInFrames += allocations - before;
                endFrame();
                state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            }
            monsters.SetSpriteSheet(own);
            state.counters["quads"] = static_cast<double>(quadsPerFrame);
            state.counters["line_vertices"] = static_cast<double>(lineVerticesPerFrame);
            state.counters["allocs_per_frame"] =
                static_cast<double>(allocationsInFrames) / static_cast<double>(state.iterations());
            state.counters["nodes"] = static_cast<double>(creature.NodeCount());
            int tentaclesOut = 0, adhesives = 0;
            for (const Objects::MonsterNode* node : creature.allNodes) {
                for (const Objects::MovementTentacle& t : node->movementTentacles)
                    tentaclesOut += t.IsActive() ? 1 : 0;
                adhesives += static_cast<int>(node->adhesives.size());
            }
            state.counters["tentacles_out"] = tentaclesOut;
            state.counters["adhesives"] = adhesives;
        }
    }
}

// The bound: the same number of quads (position, depth, colour, texture coordinates) and line
// vertices written into preallocated arrays, as the batches' bench's plain vertex loop writes them.
void BM_CreatureDrawBound(benchmark::State& state)
{
    if (quadsPerFrame == 0) {
        state.SkipWithError("runs after BM_CreatureDrawPass, which counts the quads");
        return;
    }
    std::vector<FastSpriteBatch::Vertex> vertices(static_cast<size_t>(4 * quadsPerFrame));
    std::vector<PixelBatch::Vertex> lines(static_cast<size_t>(lineVerticesPerFrame));
    const Framework::Vector2 size(16, 24), pivot(0.5f, 1.0f);
    const Framework::Color color(255, 255, 255, 255);
    const float texel = 1.0f / 256.0f;
    for (auto _ : state) {
        FastSpriteBatch::Vertex* v = vertices.data();
        for (int i = 0; i < quadsPerFrame; ++i, v += 4) {
            const float x = static_cast<float>(i % 640) - pivot.X * size.X;
            const float y = static_cast<float>((i / 640) % 360) - pivot.Y * size.Y;
            const float uL = 32 * texel, vT = 48 * texel, uR = size.X * texel + uL, vB = size.Y * texel + vT;
            v[0] = {{x, y, 0.0f}, color, {uL, vT}};
            v[1] = {{x + size.X, y, 0.0f}, color, {uR, vT}};
            v[2] = {{x + size.X, y + size.Y, 0.0f}, color, {uR, vB}};
            v[3] = {{x, y + size.Y, 0.0f}, color, {uL, vB}};
        }
        PixelBatch::Vertex* l = lines.data();
        for (int i = 0; i < lineVerticesPerFrame; ++i)
            l[i] = {{static_cast<float>(i % 640), static_cast<float>((i / 640) % 360), 0.0f}, color};
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(lines.data());
        benchmark::ClobberMemory();
    }
    state.counters["quads"] = static_cast<double>(quadsPerFrame);
    state.counters["line_vertices"] = static_cast<double>(lineVerticesPerFrame);
}

} // namespace

BENCHMARK(BM_CreatureDrawPass)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreatureDrawBound)->Unit(benchmark::kMicrosecond);
