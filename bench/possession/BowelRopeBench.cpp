// The possession's bowel rope at its longest (512 points): one Draw with the bulge running
// halfway along it, beside the same number of quads appended straight to the sprite batch, apart
// and paired in each iteration; one Update that rewinds a point, lays it again and runs the loop
// test over every segment, apart and paired with the Draw; and the two together, as in a frame
// whose step moved the rope's end.
// Allocations per iteration are counted after a warm-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../../tests/Vorlune/creature/CreatureWorld.h"
#include "../../tests/Vorlune/graphics/BatchTestDoubles.h"
#include "gameplay/objects/creature/MonsterUtilityBowel.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"

namespace TestSupport {
std::filesystem::path SourceDir()
{
    const char* dir = std::getenv("VORLUNE_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}
} // namespace TestSupport

#include "../support/CountingAllocator.h"

using BenchSupport::allocations;

namespace {

using namespace CreatureTesting;
using Objects::CreatureBatches;
using Objects::MonsterUtilityBowel;
namespace Graphics = Zividuz::Graphics;

// The batches hand their queues to nothing: only the appending is measured. A full queue is
// handed over in the middle of a draw, so its quads are counted here.
struct NullRenderer final : Graphics::BatchRenderer {
    void DrawSheet(const Graphics::FastSpriteBatch::SpriteSheet& sheet) override { handedQuads += sheet.BuffCount() / 4; }
    void DrawLines(const Graphics::PixelBatch&) override {}
    int handedQuads = 0;
};

constexpr int ropePoints = 512;
constexpr float segment = 32.0f;

struct Rope {
    CreatureWorld world;
    NullRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{64, 32};
    Graphics::FastSpriteBatch::SpriteSheet& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    Graphics::SpriteCollection frames;
    std::unique_ptr<MonsterUtilityBowel> bowel;
    CreatureBatches batches;
    // The far end, half a segment past the last point; the near target takes one point back.
    const Framework::Vector2 far{ropePoints * segment + segment * 0.5f, 0};
    const Framework::Vector2 near{ropePoints * segment - segment * 0.5f, 0};

    Rope()
    {
        world.recordSounds = false;
        for (int f = 0; f < 8; ++f)
            frames.AddSprite({static_cast<float>(8 * f), 0, 8, 4}, Zividuz::Scene::MaterialType::CONCRETE,
                             Graphics::SpriteAttachment::Default(), Framework::Vector2(0, 0.5f));
        frames.SetSpriteSheet(&sheet);
        bowel = std::make_unique<MonsterUtilityBowel>(world, frames);
        bowel->origin = Framework::Vector2(0, 0);
        bowel->Update(Framework::Vector2(0, 0), far, true);
        if (bowel->points.size() != static_cast<size_t>(ropePoints))
            std::abort();
        layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
        batches.lerp = 1;
        batches.deltaSeconds = 1.0 / 60;
    }

    // The bulge halfway along, every time. As in a game frame, the time moves on and the anchor
    // (the creature) moves a little; the rope's points stay as the last Update left them, so the
    // curves laid by the draw before are taken again. Returns the quads drawn.
    int Draw()
    {
        bowel->TransformIntoVictim();
        bowel->retraction->current = 0.5f;
        batches.time += 1.0 / 60;
        wobble = !wobble;
        fastSprites.Begin(Framework::Matrix::Identity());
        renderer.handedQuads = 0;
        bowel->Draw(wobble ? Framework::Vector2(1.5f, -1.0f) : Framework::Vector2(0, 0), far, batches, 0);
        const int quads = renderer.handedQuads + static_cast<int>(sheet.QueuedVertices().size() / 4);
        fastSprites.End();
        return quads;
    }
    bool wobble = false;
};

void Report(benchmark::State& state, long allocationsInLoop, int quads)
{
    state.counters["quads"] = quads;
    state.counters["allocs_per_iter"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(state.iterations());
}

void BM_BowelDraw(benchmark::State& state)
{
    Rope rope;
    int quads = 0;
    for (int i = 0; i < 10; ++i)
        quads = rope.Draw();
    const long before = allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(rope.Draw());
    Report(state, allocations - before, quads);
}
BENCHMARK(BM_BowelDraw);

// The reference: as many quads of the same sprite appended straight to the same sheet, their
// corners computed beforehand.
struct RawAppends {
    explicit RawAppends(Rope& rope) : rope(rope), quads(rope.Draw()), corners(static_cast<size_t>(quads))
    {
        for (int i = 0; i < quads; ++i) {
            const float x = static_cast<float>(i) * 8.0f;
            corners[static_cast<size_t>(i)] = {Framework::Vector2(x, -4), Framework::Vector2(x + 8, -4),
                                               Framework::Vector2(x + 8, 4), Framework::Vector2(x, 4)};
        }
    }
    void operator()() const
    {
        const Graphics::Sprite& sprite = rope.frames[0];
        rope.fastSprites.Begin(Framework::Matrix::Identity());
        for (const auto& c : corners)
            sprite.DrawQuad(c[0], c[1], c[2], c[3], Framework::Color::White());
        rope.fastSprites.End();
    }
    Rope& rope;
    const int quads;
    std::vector<std::array<Framework::Vector2, 4>> corners;
};

void BM_RawQuadAppends(benchmark::State& state)
{
    Rope rope;
    const RawAppends append(rope);
    for (int i = 0; i < 10; ++i)
        append();
    const long before = allocations;
    for (auto _ : state)
        append();
    Report(state, allocations - before, append.quads);
}
BENCHMARK(BM_RawQuadAppends);

// The monotonic clock: read without a system call, it adds tens of nanoseconds to a timing of
// one or more microseconds, where the thread's CPU clock adds far more. A timing the scheduler
// cut into is one of the outliers the median leaves out.
double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Two parts run one right after the other in every iteration, each timed apart, so the load of
// the shared machine falls on both alike. Reports each part's mean time in microseconds and the
// median of the iterations' ratios, first over second.
template <typename First, typename Second>
void Paired(benchmark::State& state, const char* firstName, const char* secondName, First first, Second second)
{
    std::vector<double> ratios;
    ratios.reserve(1 << 16);
    double firstTotal = 0, secondTotal = 0;
    for (auto _ : state) {
        const double t0 = Seconds();
        first();
        const double t1 = Seconds();
        second();
        const double t2 = Seconds();
        firstTotal += t1 - t0;
        secondTotal += t2 - t1;
        if (t2 > t1 && ratios.size() < ratios.capacity())
            ratios.push_back((t1 - t0) / (t2 - t1));
    }
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    const double iterations = static_cast<double>(state.iterations());
    state.counters[std::string(firstName) + "_us"] = firstTotal * 1e6 / iterations;
    state.counters[std::string(secondName) + "_us"] = secondTotal * 1e6 / iterations;
    state.counters[std::string(firstName) + "/" + secondName] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

// The draw, then the bare appends of as many quads.
void BM_BowelDrawPaired(benchmark::State& state)
{
    Rope rope;
    const RawAppends append(rope);
    for (int i = 0; i < 10; ++i) {
        rope.Draw();
        append();
    }
    Paired(state, "draw", "appends", [&] { benchmark::DoNotOptimize(rope.Draw()); }, append);
}
BENCHMARK(BM_BowelDrawPaired);

// One step back and one forward per iteration, each a whole Update.
void BM_BowelUpdate(benchmark::State& state)
{
    Rope rope;
    MonsterUtilityBowel& bowel = *rope.bowel;
    bool back = true;
    for (int i = 0; i < 10; ++i, back = !back)
        bowel.Update(Framework::Vector2(0, 0), back ? rope.near : rope.far, true);
    const long before = allocations;
    for (auto _ : state) {
        bowel.Update(Framework::Vector2(0, 0), back ? rope.near : rope.far, true);
        back = !back;
    }
    if (bowel.points.size() < static_cast<size_t>(ropePoints - 1))
        state.SkipWithError("the rope lost points");
    Report(state, allocations - before, 0);
}
BENCHMARK(BM_BowelUpdate);

// The Update above on one rope, then the Draw of the first benchmark on another.
void BM_BowelUpdatePaired(benchmark::State& state)
{
    Rope updated, drawn;
    bool back = true;
    const auto update = [&] {
        updated.bowel->Update(Framework::Vector2(0, 0), back ? updated.near : updated.far, true);
        back = !back;
    };
    for (int i = 0; i < 10; ++i) {
        update();
        drawn.Draw();
    }
    Paired(state, "update", "draw", update, [&] { benchmark::DoNotOptimize(drawn.Draw()); });
}
BENCHMARK(BM_BowelUpdatePaired);

// A frame whose step changed the rope: the Update above (its last point taken back or laid
// again), then the Draw, which lays that end's curve anew.
void BM_BowelUpdateThenDraw(benchmark::State& state)
{
    Rope rope;
    MonsterUtilityBowel& bowel = *rope.bowel;
    bool back = true;
    int quads = 0;
    for (int i = 0; i < 10; ++i, back = !back) {
        bowel.Update(Framework::Vector2(0, 0), back ? rope.near : rope.far, true);
        quads = rope.Draw();
    }
    const long before = allocations;
    for (auto _ : state) {
        bowel.Update(Framework::Vector2(0, 0), back ? rope.near : rope.far, true);
        back = !back;
        benchmark::DoNotOptimize(rope.Draw());
    }
    Report(state, allocations - before, quads);
}
BENCHMARK(BM_BowelUpdateThenDraw);

} // namespace
