// The per-step and per-frame cost of animated objects: 500 graphs shaped like a human's (a system
// holding three nested systems of four sprite nodes each, every node with five skins of eight
// frames and a fade), each updated once per step and drawn once per frame with each of its five
// skins into a fast sprite batch whose queues go nowhere. The bound advances the same three
// clocks per object and computes the same frame indices over flat arrays, and queues the same
// sprites through the same batch.
#include "../../tests/Vorlune/engine/ManualEngineTime.h"
#include "animation/AnimationCurve.h"
#include "animation/AnimationNode.h"
#include "animation/AnimationStates.h"
#include "animation/AnimationSystem.h"
#include "engine/math/EngineRandom.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchRenderer.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/TextureAsset.h"
#include <algorithm>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "../support/ProcessAllocationCount.h"

namespace {

using namespace Zividuz::Animation;
using namespace Zividuz::Graphics;
using Framework::Color;
using Framework::Vector2;

constexpr int humans = 500;
constexpr int skinCount = 5;
constexpr int framesPerSkin = 8;
// Also sizes the clock arrays of FlatHuman, whose three clocks are the root, the part and the
// node, so changing it changes the bound as well as the graphs.
constexpr int parts = 3;
constexpr int nodesPerPart = 4;

class NullRenderer : public BatchRenderer {
public:
    void DrawSheet(const FastSpriteBatch::SpriteSheet& sheet) override
    {
        // Makes the queued vertices count as used, so the compiler cannot drop the work of writing
        // them.
        benchmark::DoNotOptimize(sheet.QueuedVertices().data());
    }
    void DrawLines(const PixelBatch&) override {}
};

class Page : public TextureAsset {
public:
    Framework::Texture2D* Asset() override { return nullptr; }
    // Large enough for every frame the scene cuts from it: 8 frames of 16 pixels make 128 across,
    // 5 skins of 24 make 120 down.
    Framework::Point Size() override { return {256, 256}; }
    void SubscribeHotReload(std::function<void(TextureAsset&)>) override {}
};

// The world, the sheet and the skins' frames every object shares.
struct Scene {
    // Members are built in the order they are declared, and later ones take earlier ones: game
    // needs clock and random, batch needs renderer and layers, sheet needs batch and page. Keep
    // that order when adding or moving one.
    TestSupport::ManualEngineTime clock;
    Zividuz::Engine::EngineRandom random{99};
    AnimationGame game{clock, random};
    NullRenderer renderer;
    BatchLayerManager layers;
    FastSpriteBatch batch{renderer, layers};
    Page page;
    FastSpriteBatch::SpriteSheet& sheet = batch.GetSpriteSheet(page, BatchSpriteUse::DISPLAYED);
    std::array<SpriteCollection, skinCount> skins;
    std::shared_ptr<const Curves::StateCurve<Vector2>> sway =
        std::make_shared<Curves::LerpVector2>(Vector2(0, 0), Vector2(2, -1));
    AnimationBatches batches{0.5f, 0.0};

    // Lays the skins out as rows of the page and the frames as columns, so skin 1, frame 3 starts
    // at (48, 24). All skins share the one sheet, and so the same queue.
    Scene()
    {
        for (int s = 0; s < skinCount; ++s) {
            for (int f = 0; f < framesPerSkin; ++f)
                skins[static_cast<size_t>(s)].AddSprite({static_cast<float>(16 * f), static_cast<float>(24 * s), 16, 24},
                                                        Zividuz::Scene::MaterialType::CONCRETE,
                                                        SpriteAttachment::Default(), std::nullopt);
            skins[static_cast<size_t>(s)].SetSpriteSheet(&sheet);
        }
    }
    // Moves the clock one sixtieth of a second before the graphs update, and hands the same time
    // to the draw calls. The layer is opened before the batch begins, and EndFrame closes them in
    // the opposite order.
    void BeginFrame()
    {
        clock.time += 1.0 / 60.0;
        batches.time = clock.time;
        layers.CleanUp();
        layers.BeginLayer(BatchLayer::FOREGROUND_0);
        batch.Begin(Framework::Matrix::Identity());
    }
    void EndFrame()
    {
        batch.End();
        layers.EndLayer();
    }
};

// The nodes and systems live in states; root only points at one of them and is valid as long as
// this object is.
struct Human {
    AnimationStates states;
    AnimationSystem* root = nullptr;
};

// Builds from the inside out, because each system is given its first state when it is made: the
// nodes of a part, then the part's system around node 0, and last the root around system 0.
std::unique_ptr<Human> BuildHuman(Scene& scene)
{
    auto human = std::make_unique<Human>();
    std::array<AnimationSystem*, parts> systems{};
    for (int p = 0; p < parts; ++p) {
        std::array<AnimationNode*, nodesPerPart> nodes{};
        for (int k = 0; k < nodesPerPart; ++k) {
            // Nodes run 0.3, 0.4, 0.5 and 0.6 seconds; BM_FlatBound uses the same lengths in
            // ticks.
            auto& node = human->states.Add<AnimationNode>(scene.game, Color::White(), 0.3f + 0.1f * static_cast<float>(k));
            node.fadeTime = 0.15f;
            // Skins 0, 2 and 4 get the sway curve and 1 and 3 none, so both ways of drawing are
            // measured.
            for (int s = 0; s < skinCount; ++s)
                node.AddSkin(&scene.skins[static_cast<size_t>(s)], nullptr, s % 2 == 0 ? scene.sway : nullptr);
            nodes[static_cast<size_t>(k)] = &node;
        }
        // Connected in a second pass, since a connection needs its target to exist. The modulo
        // closes the ring: node 3 leads back to node 0, so the graph never runs out of states.
        for (int k = 0; k < nodesPerPart; ++k)
            nodes[static_cast<size_t>(k)]->AddConnection(
                AnimationConnection::ProceedTo(*nodes[static_cast<size_t>((k + 1) % nodesPerPart)]));
        systems[static_cast<size_t>(p)] =
            &human->states.Add<AnimationSystem>(scene.game, *nodes[0], 1.0f + 0.25f * static_cast<float>(p));
    }
    for (int p = 0; p < parts; ++p)
        systems[static_cast<size_t>(p)]->AddConnection(
            AnimationConnection::ProceedTo(*systems[static_cast<size_t>((p + 1) % parts)]));
    human->root = &human->states.Add<AnimationSystem>(scene.game, *systems[0], 2.0f);
    return human;
}

// Fixed positions, the same for both benchmarks. As 37 and 640 share no factor, the 500 objects
// all get different x values; object 20 lands on (100, 220).
Vector2 PositionOf(int i)
{
    return {static_cast<float>((i * 37) % 640), static_cast<float>((i * 11) % 360)};
}

void BM_AnimationGraphs(benchmark::State& state)
{
    const bool draw = state.range(0) != 0;
    Scene scene;
    std::vector<std::unique_ptr<Human>> graphs;
    for (int i = 0; i < humans; ++i) {
        graphs.push_back(BuildHuman(scene));
        // Object 100 runs 100 % 97 = 3 steps ahead of the measurement. The clock is shared, so it
        // keeps moving forward from one object's warm-up to the next.
        for (int k = 0; k < i % 97; ++k) { // objects at different points of their graphs
            scene.clock.time += 1.0 / 60.0;
            graphs.back()->root->Update();
        }
    }
    long allocationsInFrames = 0;
    for (auto _ : state) {
        // Counted around each frame only, which keeps the building of the graphs out of
        // allocs_per_frame.
        const long before = AllocationCount();
        scene.BeginFrame();
        for (auto& human : graphs)
            human->root->Update();
        // With draw at 0 the batch still begins and ends, so the difference between the two runs
        // is the cost of the 500 * 5 = 2,500 draws.
        if (draw) {
            for (int i = 0; i < humans; ++i) {
                AnimationSystem& root = *graphs[static_cast<size_t>(i)]->root;
                for (int s = 0; s < skinCount; ++s)
                    root.Draw(s, scene.batches, PositionOf(i), Vector2(1, 0), 1.0f, 1.0f);
            }
        }
        scene.EndFrame();
        allocationsInFrames += AllocationCount() - before;
    }
    // An item is one object's frame, not one sprite, so the rates of both benchmarks compare
    // directly.
    state.SetItemsProcessed(state.iterations() * humans);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationsInFrames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AnimationGraphs)->ArgName("draw")->Arg(0)->Arg(1);

// The bound: three clocks per object (the root, the current part, the current node), each a
// REPEAT cycle in flat arrays, and per skin the frame index of the node's drawn progress.
struct FlatHuman {
    // Counted in ticks of 100 nanoseconds: 20'000'000 is two seconds.
    std::array<int64_t, parts> ticks{};
    std::array<int64_t, parts> duration{};
    std::array<int32_t, parts> cycles{};
    double previous = 0.0;
    double progress = 0.0;
};

void BM_FlatBound(benchmark::State& state)
{
    const bool draw = state.range(0) != 0;
    Scene scene;
    std::vector<FlatHuman> flat(humans);
    for (int i = 0; i < humans; ++i) {
        FlatHuman& h = flat[static_cast<size_t>(i)];
        // Root 2 s, part 1 s, node 0.3 to 0.6 s by i % 4. Each object repeats a single node length
        // instead of passing through all four.
        h.duration = {20'000'000, 10'000'000, 3'000'000 + 1'000'000 * (i % nodesPerPart)};
        // Only the node clock is staggered, as only it picks the frame: object 100 starts at
        // 16,666,600 % 3,000,000 = 1,666,600.
        h.ticks[2] = (i * 166'666) % h.duration[2];
    }
    long allocationsInFrames = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        scene.BeginFrame();
        for (FlatHuman& h : flat) {
            for (size_t c = 0; c < parts; ++c) {
                h.ticks[c] += 166'666;
                // One subtraction is enough, because a step of 166,666 ticks is far below the
                // shortest duration of 3,000,000. Keeping the remainder, rather than setting zero,
                // stops the cycle from drifting.
                if (h.ticks[c] >= h.duration[c]) {
                    h.ticks[c] -= h.duration[c];
                    ++h.cycles[c];
                }
            }
            h.previous = h.progress;
            h.progress = std::clamp(static_cast<double>(h.ticks[2]) / static_cast<double>(h.duration[2]), 0.0, 1.0);
        }
        if (draw) {
            for (int i = 0; i < humans; ++i) {
                const FlatHuman& h = flat[static_cast<size_t>(i)];
                // Blends the last two steps with the same lerp the graphs are drawn with.
                const float t = std::clamp(static_cast<float>(h.previous + (h.progress - h.previous) * scene.batches.lerp),
                                           0.0f, 1.0f);
                for (int s = 0; s < skinCount; ++s) {
                    // At t = 1 the product is 8, one past the last frame, so it is cut to 7; t =
                    // 0.5 gives 4. GetUnchecked relies on this and on the clamp of t for an index
                    // in range.
                    const int frame = std::min(static_cast<int>(framesPerSkin * t), framesPerSkin - 1);
                    scene.skins[static_cast<size_t>(s)]
                        .GetUnchecked(static_cast<size_t>(frame))
                        .DrawRotated(PositionOf(i), Vector2(1, 0), Color::White(), 1.0f, 1.0f);
                }
            }
        }
        scene.EndFrame();
        // Without drawing nothing else reads the clocks, and the compiler could remove their
        // updates.
        benchmark::DoNotOptimize(flat.data());
        allocationsInFrames += AllocationCount() - before;
    }
    state.SetItemsProcessed(state.iterations() * humans);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationsInFrames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FlatBound)->ArgName("draw")->Arg(0)->Arg(1);

} // namespace
