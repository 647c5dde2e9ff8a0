// Quads per second written by the fast sprite batch, against a plain loop that writes the same
// vertices into a preallocated array (the bound). The batch's queues go to a renderer that does
// nothing (the CPU side of batching alone) or that uploads each queue into a vertex buffer on
// an offscreen device without drawing it (generation and upload, no rasteriser in the figure);
// the upload bound sends the plain loop's vertices in the same 2,048-vertex pieces.
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchRenderer.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/TextureAsset.h"
#include "Game.h"
#include "GraphicsDeviceManager.h"
#include "VertexBuffer.h"
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Zividuz::Graphics;
using Framework::Color;
using Framework::Vector2;
using Zividuz::Engine::FloatRect;

class NullRenderer : public BatchRenderer {
public:
    void DrawSheet(const FastSpriteBatch::SpriteSheet& sheet) override
    {
        benchmark::DoNotOptimize(sheet.QueuedVertices().data());
        ++draws;
    }
    void DrawLines(const PixelBatch&) override { ++draws; }
    long draws = 0;
};

// A vertex buffer of one sheet queue on an offscreen device, made once for the whole run.
Framework::VertexBuffer& UploadBuffer()
{
    struct Device : Framework::Game {
        Device() : graphics(*this) { graphics.ApplyChanges(); }
        Framework::GraphicsDeviceManager graphics;
    };
    static Device* device = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return new Device();
    }();
    static Framework::VertexBuffer buffer(*device->graphics.GraphicsDevice(),
                                          Framework::VertexPositionColorTexture::Declaration(),
                                          FastSpriteBatch::totalPoints);
    return buffer;
}

class UploadRenderer : public BatchRenderer {
public:
    void DrawSheet(const FastSpriteBatch::SpriteSheet& sheet) override
    {
        buffer.SetData(sheet.QueuedVertices());
        ++draws;
    }
    void DrawLines(const PixelBatch&) override { ++draws; }
    Framework::VertexBuffer& buffer = UploadBuffer();
    long draws = 0;
};

class Page : public TextureAsset {
public:
    Framework::Texture2D* Asset() override { return nullptr; }
    Framework::Point Size() override { return {256, 256}; }
    void SubscribeHotReload(std::function<void(TextureAsset&)>) override {}
};

constexpr int quadsPerFrame = 10000;

Vector2 PositionOf(int i)
{
    return {static_cast<float>(i % 640), static_cast<float>((i / 640) % 360)};
}

template <class Renderer>
void BM_FastSpriteBatch(benchmark::State& state)
{
    const int textures = static_cast<int>(state.range(0));
    Renderer renderer;
    BatchLayerManager layers;
    FastSpriteBatch batch(renderer, layers);
    std::vector<Page> pages(static_cast<size_t>(textures));
    std::vector<FastSpriteBatch::SpriteSheet*> sheets;
    for (auto& page : pages)
        sheets.push_back(&batch.GetSpriteSheet(page, BatchSpriteUse::DISPLAYED));
    const FloatRect source(32, 48, 16, 24);
    const Vector2 pivot(0.5f, 1.0f);
    const Color color(255, 255, 255, 255);

    long allocationsInFrames = 0;
    for (auto _ : state) {
        const long before = allocations.load(std::memory_order_relaxed);
        layers.CleanUp();
        layers.BeginLayer(BatchLayer::FOREGROUND_0);
        batch.Begin(Framework::Matrix::Identity());
        for (int i = 0; i < quadsPerFrame; ++i)
            FastSpriteBatch::DrawSprite(*sheets[static_cast<size_t>(i % textures)], source, PositionOf(i), pivot, color);
        batch.End();
        layers.EndLayer();
        allocationsInFrames += allocations.load(std::memory_order_relaxed) - before;
    }
    state.SetItemsProcessed(state.iterations() * quadsPerFrame);
    state.counters["draws_per_frame"] = static_cast<double>(renderer.draws) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocationsInFrames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FastSpriteBatch<NullRenderer>)->Arg(1)->Arg(4);
BENCHMARK(BM_FastSpriteBatch<UploadRenderer>)->Arg(1)->Arg(4);

// The bound: the same vertices (position, depth, colour, texture coordinates) computed from the
// same inputs and written into one preallocated array, with nothing else.
template <bool upload>
void BM_PlainVertexLoop(benchmark::State& state)
{
    Framework::VertexBuffer* buffer = upload ? &UploadBuffer() : nullptr;
    std::vector<FastSpriteBatch::Vertex> vertices(4 * quadsPerFrame);
    const FloatRect source(32, 48, 16, 24);
    const Vector2 pivot(0.5f, 1.0f);
    const Color color(255, 255, 255, 255);
    const float texel = 1.0f / 256.0f;
    for (auto _ : state) {
        FastSpriteBatch::Vertex* v = vertices.data();
        for (int i = 0; i < quadsPerFrame; ++i, v += 4) {
            const Vector2 p = PositionOf(i);
            const float x = p.X - pivot.X * source.size.X;
            const float y = p.Y - pivot.Y * source.size.Y;
            const float uL = source.position.X * texel;
            const float vT = source.position.Y * texel;
            const float uR = source.size.X * texel + uL;
            const float vB = source.size.Y * texel + vT;
            const float z = 0.0f;
            v[0] = {{x, y, z}, color, {uL, vT}};
            v[1] = {{x + source.size.X, y, z}, color, {uR, vT}};
            v[2] = {{x + source.size.X, y + source.size.Y, z}, color, {uR, vB}};
            v[3] = {{x, y + source.size.Y, z}, color, {uL, vB}};
        }
        if constexpr (upload) {
            for (size_t first = 0; first < vertices.size(); first += FastSpriteBatch::totalPoints) {
                const size_t count = std::min<size_t>(FastSpriteBatch::totalPoints, vertices.size() - first);
                buffer->SetData(std::span<const FastSpriteBatch::Vertex>(vertices.data() + first, count));
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * quadsPerFrame);
}
BENCHMARK(BM_PlainVertexLoop<false>);
BENCHMARK(BM_PlainVertexLoop<true>);

} // namespace
