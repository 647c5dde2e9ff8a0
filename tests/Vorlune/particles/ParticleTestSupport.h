#pragma once
// A pool's world for tests: a settable engine clock, a seeded generator, a ray caster that
// records segments and answers from a script, and real fast sprite and pixel batches whose
// queues go to a recording renderer.
#include "../engine/ManualEngineTime.h"
#include "../graphics/BatchTestDoubles.h"
#include "engine/errors/ArgumentException.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/Segment.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/PixelBatch.h"
#include "graphics/sprites/SpriteCollection.h"
#include "particles/CPUParticleSystem.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Zividuz::Particles::Testing {

using Framework::Color;
using Framework::Vector2;
using Physics::RaycastResult;

class ScriptedRaycaster : public IParticleRaycaster {
public:
    struct Cast {
        Engine::Segment ray;
        Physics::CollisionMask mask;
        Physics::RaycastMode mode;
        bool stopImmediately;
        std::size_t resultsBefore;
    };
    bool ProcessRaycast(const Engine::Segment& ray, Physics::CollisionMask mask, Physics::RaycastMode mode,
                        std::vector<RaycastResult>& results, bool stopImmediately) override
    {
        casts.push_back({ray, mask, mode, stopImmediately, results.size()});
        if (!hitWhen || !hitWhen(ray))
            return false;
        RaycastResult hit;
        hit.point = ray.end;
        hit.normal = Vector2(0, -1);
        results.push_back(hit);
        return true;
    }
    std::vector<Cast> casts;
    std::function<bool(const Engine::Segment&)> hitWhen;
};

// A curve that notes its calls and writes a fixed value (or the particle's index).
template <class T>
class RecordingCurve : public ParticleCurve<T> {
public:
    explicit RecordingCurve(T value) : value(value) {}
    void SetupBuffers(int32_t maxParticles) override { setups.push_back(maxParticles); }
    void ComputeForAll(CPUParticleSystem&, std::span<T> property, std::span<const float> random,
                       std::span<const float> normalizedTime, int32_t count) override
    {
        counts.push_back(count);
        lastRandom.assign(random.begin(), random.begin() + count);
        lastTime.assign(normalizedTime.begin(), normalizedTime.begin() + count);
        for (int32_t i = 0; i < count; ++i)
            property[static_cast<std::size_t>(i)] = value;
    }
    T value;
    std::vector<int32_t> setups;
    std::vector<int32_t> counts;
    std::vector<float> lastRandom;
    std::vector<float> lastTime;
};

struct ParticleWorld : ::testing::Test {
    static constexpr int64_t step = 166'666;

    ParticleWorld()
    {
        Engine::EngineMath::InitLookupTables();
        layers.CleanUp();
        layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
        fastSprites.Begin(Framework::Matrix::Identity());
        pixels.Begin(Framework::Matrix::Identity());
    }

    std::unique_ptr<CPUParticleSystem> Pool(int32_t max)
    {
        return std::make_unique<CPUParticleSystem>(ParticleGame(clock, random, raycaster), raycastResults, max);
    }
    // A particle at rest at (x, 0), white, life in seconds.
    static void Spawn(CPUParticleSystem& pool, float x, float life = 1.0f, Vector2 velocity = Vector2(0, 0))
    {
        pool.AddParticle(Vector2(x, 0), velocity, 0.0f, nullptr, life);
    }
    // One frame of the given scaled duration.
    void Frame(CPUParticleSystem& pool, int64_t ticks = step)
    {
        clock.scaledDeltaTimeTicks = ticks;
        pool.Draw(Batches());
    }
    // Draws what is queued and starts the queues afresh.
    void NextFrame()
    {
        fastSprites.End();
        pixels.End();
        fastSprites.Begin(Framework::Matrix::Identity());
        pixels.Begin(Framework::Matrix::Identity());
    }
    ParticleBatches Batches() { return {lerp, &pixels}; }
    std::span<const Graphics::FastSpriteBatch::Vertex> QueuedQuads() const { return sheet.QueuedVertices(); }
    std::span<const Graphics::PixelBatch::Vertex> QueuedLines() const { return pixels.QueuedVertices(); }

    TestSupport::ManualEngineTime clock;
    Engine::EngineRandom random{1234};
    ScriptedRaycaster raycaster;
    std::vector<RaycastResult> raycastResults;
    float lerp = 1.0f;

    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::PixelBatch pixels{renderer, nullptr, layers};
    Graphics::Testing::FakeTextureAsset page{64, 32};
    Graphics::FastSpriteBatch::SpriteSheet& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
};

// A collection of n frames, 8 × 4 pixels each, side by side on the page; pivot at the centre.
inline std::unique_ptr<Graphics::SpriteCollection> Frames(int n, Graphics::FastSpriteBatch::SpriteSheet* sheet)
{
    auto frames = std::make_unique<Graphics::SpriteCollection>();
    for (int f = 0; f < n; ++f)
        frames->AddSprite({static_cast<float>(8 * f), 0, 8, 4}, Scene::MaterialType::CONCRETE,
                          Graphics::SpriteAttachment::Default(), std::nullopt);
    frames->SetSpriteSheet(sheet);
    return frames;
}

} // namespace Zividuz::Particles::Testing
