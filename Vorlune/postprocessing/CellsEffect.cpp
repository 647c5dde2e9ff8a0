/*
 * Moves six layers of eight points about the unit square and turns them into a Voronoi pattern,
 * which a second shader uses to break up the picture. Both render entry points first run Step,
 * which fits the buffers to the host's size, moves the points, and only then advances the two
 * sweeps and sends them to the shader. DrawCells then accumulates the layers by drawing back and
 * forth between two buffers and composes the result with the source picture. The randomizing and
 * fading calls only change state that the next Step picks up.
 */
#include "postprocessing/CellsEffect.h"
#include "postprocessing/IPostprocessingHost.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"

#include "BlendState.h"
#include "GraphicsDevice.h"
#include "NumericCast.h"
#include "SpriteBatch.h"

#include <algorithm>
#include <numbers>
#include <span>

namespace Zividuz::Postprocessing {

namespace {

constexpr double invMaxSample = 4.656612875245797e-10; // 1 / 2,147,483,647

Framework::Vector2 RandomPoint(Engine::EngineRandom& r)
{
    // Separate statements fix the draw order, x before y, so a given random sequence yields the
    // same point.
    const auto u = static_cast<float>(r.InternalSample() * invMaxSample);
    const auto v = static_cast<float>(r.InternalSample() * invMaxSample);
    return {u, v};
}

// The 256-entry tables at an angle in radians; NaN or infinite angles read entry 0.
std::size_t TableIndex(double angle)
{
    // Adding 0.5 rounds positive angles to the nearest entry, and the wrap closes the circle: a
    // full turn gives 256.5, which becomes 256 and then entry 0.
    return Framework::WrappingCast<uint8_t>(angle * Engine::EngineMath::RadTo256 + 0.5);
}

} // namespace

CellsEffect::CellsEffect(IPostprocessingHost& engine)
    : level(engine, 0.0f, 0.2f), cellsAnimation(engine, 0.0f, 0.2f), engine(engine)
{
    order = Engine::PostprocessingOrder::PRE_UI;
    effect = ScreenPass::LoadShader(engine, effectPath);
    effectPost = ScreenPass::LoadShader(engine, effectPostPath);
    // The lookups come before the first UpdateRenderTargetResolutions, which sends the aspect
    // ratios through the pointers found here and later returns early while the size is unchanged.
    LookUpEffect();
    LookUpEffectPost();
    if (Engine::ISoundSystem* sound = engine.SoundSystem())
        cellsFadeSound = sound->FindSoundDescription(fadeSoundName);
    effectToken = effect->SubscribeOnHotReload([this](EffectAsset&) { LookUpEffect(); });
    effectPostToken = effectPost->SubscribeOnHotReload([this](EffectAsset&) { LookUpEffectPost(); });
    UpdateRenderTargetResolutions();
}

// Runs at construction and after each reload of the shader, because the cached pointers belong to
// the parameters of the loaded asset. Users of the pointers test them for null.
void CellsEffect::LookUpEffect()
{
    const Framework::EffectParameterCollection& parameters = effect->Asset().Parameters();
    initColorParameter = parameters["InitColor"];
    ratioParameter = parameters["Ratio"];
    cellsParameter = parameters["Cells"];
}

void CellsEffect::LookUpEffectPost()
{
    const Framework::EffectParameterCollection& parameters = effectPost->Asset().Parameters();
    postRatioParameter = parameters["Ratio"];
    levelParameter = parameters["Level"];
    animationParameter = parameters["Animation"];
    voronoiTextureParameter = parameters["VoronoiTexture"];
}

void CellsEffect::FadeTo(float target, float speed)
{
    // Compared before the target is overwritten; a repeated call with the same target changes the
    // speed silently.
    if (target != level.target)
        if (Engine::ISoundSystem* sound = engine.SoundSystem())
            sound->PlayOneShot(Framework::Vector2(0.0f, 0.0f), 1.0f, cellsFadeSound);
    level.target = target;
    level.sweepSpeed = speed;
}

void CellsEffect::AnimateCells(float target, float speed)
{
    cellsAnimation.target = target;
    cellsAnimation.sweepSpeed = speed;
}

// Clears the target flag, so ProcessCells stops pulling the points to their targets. Velocities
// start at length 0.1, the same speed the steering there aims for. The loop nesting sets the order
// of the random draws: six positions, then six velocities, for each point index.
void CellsEffect::RandomizeCells(Engine::EngineRandom& random)
{
    areTargetsSet = false;
    for (std::size_t i = 0; i < maxCells; ++i) {
        for (Points& layer : positions)
            layer[i] = RandomPoint(random);
        for (Points& layer : velocities)
            layer[i] = Engine::RandomExtensions::OnUnitCircle(random) * 0.1f;
    }
}

void CellsEffect::RandomizeTargets(Engine::EngineRandom& random)
{
    areTargetsSet = true;
    for (std::size_t i = 0; i < maxCells; ++i)
        for (Points& layer : targets)
            layer[i] = RandomPoint(random);
}

bool CellsEffect::IsActive() const
{
    // The target counts as well, because the level moves only in Step: a fade from 0 towards 1 is
    // active before its first step.
    return (level.current > 0.01f || level.target > 0.01f) && !engine.IsEditor();
}

void CellsEffect::SetIsActive(bool)
{
    level.Set(0.0f);
}

void CellsEffect::UpdateRenderTargetResolutions()
{
    const int w = engine.PixelWidth();
    const int h = engine.PixelHeight();
    // The test of cells1 forces the first allocation even if the host reports 0 by 0, which equals
    // the initial width and height.
    if (w == width && h == height && cells1)
        return;
    width = w;
    height = h;
    // The two shaders take opposite ratios: at 1920 by 1080 this one gets about 1.78 and the final
    // pass 0.5625.
    if (ratioParameter)
        ratioParameter->SetValue(static_cast<float>(w) / static_cast<float>(h));
    if (postRatioParameter)
        postRatioParameter->SetValue(static_cast<float>(h) / static_cast<float>(w));
    // Both old buffers are released before new ones are made, so two sets never exist together.
    cells1.reset();
    cells2.reset();
    auto make = [&] {
        return std::make_unique<Framework::RenderTarget2D>(engine.GraphicsDevice(), std::max(w, 1), std::max(h, 1),
                                                           false, Framework::SurfaceFormat::HalfSingle,
                                                           Framework::DepthFormat::None, 0,
                                                           Framework::RenderTargetUsage::PreserveContents);
    };
    cells1 = make();
    cells2 = make();
}

// Moves one layer: a pull changes the velocity, the point moves, the velocity is damped and
// steered, and the edges reflect it. Targets take precedence over the ring, and with neither in
// force the points just wander. Stored positions end up within 0 to 1 on both axes.
void CellsEffect::ProcessCells(int offset, Points& positions, const Points& targets, Points& velocities, float delta)
{
    using Engine::EngineMath;
    using Engine::VorluneVector2Extensions;
    // Step updates oldFrame only after all six layers, so they share one answer. A second step in
    // the same frame still moves the points but skips the steering, which is not scaled by delta.
    const bool wander = oldFrame != engine.CurrentFrame();
    const double t = engine.Time();
    for (std::size_t i = 0; i < maxCells; ++i) {
        Framework::Vector2 p = positions[i];
        Framework::Vector2 v = velocities[i];
        if (areTargetsSet) {
            // The cap keeps a long frame from adding more than the full distance to the velocity:
            // a delta of 1/60 adds a tenth of it, and from 1/6 second on the factor stays 1.
            v = v + (targets[i] - p) * std::min(1.0f, 6.0f * delta);
        } else if (cellsAnimation.current > 0.0f) {
            // Eight points stand 45 degrees apart. Step passes layer × 8 as offset, so each layer
            // is turned by a further 2.4 places, or 108 degrees.
            const double angle = (static_cast<double>(i) + offset * 0.3) * 2.0 * std::numbers::pi * 0.125;
            const std::size_t k = TableIndex(angle);
            const float c = EngineMath::CosTable()[k];
            const float s = EngineMath::SinTable()[k];
            // The radius grows from 0.47 for layer 0 to 0.57 for layer 5. From layer 2 on (0.51)
            // the ring reaches past the unit square, where the edge checks below hold the points
            // back.
            const float radius = static_cast<float>(offset) * 0.0025f + 0.47f;
            const Framework::Vector2 q(0.5f + radius * c, 0.5f + radius * s);
            v = v + (q - p) * std::min(1.0f, 4.0f * delta);
        }
        p = p + v * delta;
        v = v - v * std::min(1.0f, 2.0f * delta);
        if (wander) {
            // Neighbouring points are 1 radian apart in the first phase and 1.1 in the second, so
            // they turn by different amounts that drift with time.
            const double a = (5.0 * static_cast<double>(i) + t) * static_cast<double>(0.2f);
            const double b = (11.0 * static_cast<double>(i) + t) * static_cast<double>(0.1f);
            const float sa = EngineMath::SinTable()[TableIndex(a)];
            const float sb = EngineMath::SinTable()[TableIndex(b)];
            // The x part is fixed at 0.5 and y stays within ±0.35, so this direction is at most
            // about 35 degrees off the x axis. Multiplying it with the velocity below, as complex
            // numbers, turns the heading by that angle.
            const Framework::Vector2 e = VorluneVector2Extensions::SafeNormalize({0.5f, (sa * 0.1f + 0.25f) * sb});
            const Framework::Vector2 w =
                VorluneVector2Extensions::SafeNormalize({v.X * e.X - v.Y * e.Y, v.X * e.Y + v.Y * e.X});
            // With the animation at 0 the factor is 1 and the velocity becomes exactly the steered
            // one of length 0.1, so a pull survives only in its direction. At 1 the factor is 0.1
            // and the pull dominates.
            const float f = 1.0f - cellsAnimation.current * 0.9f;
            v = v + (w * 0.1f - v) * f;
        }
        // Follows the steering so that the final velocity is the one reversed: a point at 1.02 is
        // put back on 1.0 with its x speed negated.
        if (p.X < 0.0f || p.X > 1.0f) {
            p.X = std::clamp(p.X, 0.0f, 1.0f);
            v.X = -v.X;
        }
        if (p.Y < 0.0f || p.Y > 1.0f) {
            p.Y = std::clamp(p.Y, 0.0f, 1.0f);
            v.Y = -v.Y;
        }
        positions[i] = p;
        velocities[i] = v;
    }
}

// Adds one layer of eight points to the pattern read from source. Source and destination must be
// different buffers. A deferred batch draws at End, so the parameters and the sampler in slot 1
// have to stay set until then.
void CellsEffect::ComputeVoronoi(float initColor, Framework::GraphicsDevice& device,
                                 Framework::SpriteBatch& screenBatch, Framework::RenderTarget2D& source,
                                 Framework::RenderTarget2D& destination, const Points& cells)
{
    if (cellsParameter)
        cellsParameter->SetValue(std::span<const Framework::Vector2>(cells));
    if (initColorParameter)
        initColorParameter->SetValue(initColor);
    device.SamplerStates()[1] = Framework::SamplerState::LinearClamp();
    device.SetRenderTarget(&destination);
    device.Clear(Framework::Color::Black());
    screenBatch.Begin(Framework::SpriteSortMode::Deferred, &Framework::BlendState::AlphaBlend(),
                      &Framework::SamplerState::LinearClamp(), nullptr, nullptr, &effect->Asset());
    screenBatch.Draw(source, Framework::Rectangle(0, 0, destination.Width(), destination.Height()),
                     Framework::Color::White());
    screenBatch.End();
    device.SamplerStates()[1] = Framework::SamplerState::PointClamp();
}

void CellsEffect::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                         Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                         Framework::RenderTarget2D& destination)
{
    Step();
    DrawCells(device, screenBatch, bounds, source, destination);
}

bool CellsEffect::RenderUnlessIdentity(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                                       Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                                       Framework::RenderTarget2D& destination)
{
    // Stepping comes before the early exits, so the points and sweeps keep running even when
    // nothing is drawn. A false result leaves destination untouched.
    Step();
    if (level.current <= 0.0f)
        return false;
    // The final pass covers a pixel wholly where 1.25 × strength − pattern ≥ 0.1, so everywhere
    // once the weakest strength (the ring's clear middle: level × (1 − framed)) reaches 0.9.
    const float t = std::clamp(cellsAnimation.current / 0.3f, 0.0f, 1.0f);
    const float framed = t * t * (3.0f - 2.0f * t);
    // At level 1, an animation of 0.03 gives framed 0.028 and takes this shortcut; 0.06 gives
    // 0.104, leaving 0.896, and the pattern is drawn.
    if (std::min(level.current, 1.0f) * (1.0f - framed) >= 0.9f) {
        device.SetRenderTarget(&destination);
        device.Clear(Framework::Color::Black());
        return true;
    }
    DrawCells(device, screenBatch, bounds, source, destination);
    return true;
}

void CellsEffect::Step()
{
    UpdateRenderTargetResolutions();
    // Ticks are 100 nanoseconds, so 166,667 of them make about 0.0167 seconds.
    const auto delta = static_cast<float>(static_cast<double>(engine.ScaledDeltaTimeTicks()) * 1e-7);
    for (int layer = 0; layer < layers; ++layer)
        ProcessCells(layer * maxCells, Positions(layer), Targets(layer), Velocities(layer), delta);
    oldFrame = engine.CurrentFrame();

    // The sweeps advance after the points, which therefore moved by the previous animation value,
    // while the shader gets the new one.
    level.ProcessLinear();
    if (levelParameter)
        levelParameter->SetValue(level.current);
    cellsAnimation.ProcessLinear();
    if (animationParameter)
        animationParameter->SetValue(cellsAnimation.current);
}

void CellsEffect::DrawCells(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                            Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                            Framework::RenderTarget2D& destination)
{
    device.SetRenderTarget(cells1.get());
    device.Clear(Framework::Color::Black());
    // Only the first pass starts from initColor 1; the others build on the previous result. Six
    // passes, an even number, leave the finished pattern in cells1, which the final pass reads. An
    // odd number would leave it in cells2.
    ComputeVoronoi(1.0f, device, screenBatch, *cells1, *cells2, positions[0]);
    ComputeVoronoi(0.0f, device, screenBatch, *cells2, *cells1, positions[1]);
    ComputeVoronoi(0.0f, device, screenBatch, *cells1, *cells2, positions[2]);
    ComputeVoronoi(0.0f, device, screenBatch, *cells2, *cells1, positions[3]);
    ComputeVoronoi(0.0f, device, screenBatch, *cells1, *cells2, positions[4]);
    ComputeVoronoi(0.0f, device, screenBatch, *cells2, *cells1, positions[5]);

    device.SetRenderTarget(&destination);
    device.Clear(Framework::Color::Transparent());
    if (voronoiTextureParameter)
        voronoiTextureParameter->SetValue(cells1.get());
    screenBatch.Begin(Framework::SpriteSortMode::Deferred, &Framework::BlendState::AlphaBlend(),
                      &Framework::SamplerState::PointClamp(), nullptr, nullptr, &effectPost->Asset());
    screenBatch.Draw(source, bounds, Framework::Color::White());
    screenBatch.End();
}

void CellsEffect::DisposeManaged()
{
    ScreenPass::Release(effect, effectToken);
    ScreenPass::Release(effectPost, effectPostToken);
    cells1.reset();
    cells2.reset();
}

} // namespace Zividuz::Postprocessing
