/*
 * Gives the GL tests a real device with a small back buffer, a batch host that loads effects from
 * Content/, and helpers that draw into an off-screen target and read its pixels back. The batch
 * manager asks the host for effects and sprite batches. Watched effects and sprite batches are
 * handed over with their ownership, but the host keeps raw pointers to them, so a test can swap an
 * effect or look at the recorded calls. Those pointers hold as long as the new owner keeps the
 * objects. The device has to outlive the host and the textures made from it.
 */
#pragma once
// A device with the game's three batch effects, and a host that hands them to the batch manager.
#include "Effect.h"
#include "Game.h"
#include "GraphicsDevice.h"
#include "GraphicsDeviceManager.h"
#include "RenderTarget2D.h"
#include "Texture2D.h"
#include "graphics/BatchHost.h"
#include "graphics/BatchManager.h"
#include "graphics/FrameworkSpriteBatch.h"
#include "graphics/sprites/SpriteCollection.h"
#include "vocabulary/MaterialType.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Zividuz::Graphics::GLTesting {

class DeviceGame : public Framework::Game {
public:
    DeviceGame() : graphics(*this)
    {
        // The 16 × 8 size is more than a small default: the projection test maps the point (16, 8)
        // to the bottom-right corner when no render target is set, so changing it here breaks that
        // test.
        graphics.SetPreferredBackBufferWidth(16);
        graphics.SetPreferredBackBufferHeight(8);
        graphics.ApplyChanges();
    }
    Framework::GraphicsDeviceManager graphics;
};

// An effect file that the test can swap for another, announcing it like the reloadable content.
class SwappableEffect : public EffectAsset {
public:
    explicit SwappableEffect(std::unique_ptr<Framework::Effect> effect) : effect(std::move(effect)) {}
    Framework::Effect* Asset() override { return effect.get(); }
    void SubscribeHotReload(std::function<void(EffectAsset&)> callback) override
    {
        callbacks.push_back(std::move(callback));
    }
    void Swap(std::unique_ptr<Framework::Effect> replacement)
    {
        // The old effect moves to previous instead of being destroyed, so a subscriber that still
        // holds its pointer can be called without that pointer dangling. It lives until the next
        // Swap. The new effect is in place before the callbacks run, so Asset() already returns it
        // inside them.
        previous = std::move(effect);
        effect = std::move(replacement);
        for (auto& callback : callbacks)
            callback(*this);
    }

private:
    std::unique_ptr<Framework::Effect> effect;
    std::unique_ptr<Framework::Effect> previous;
    std::vector<std::function<void(EffectAsset&)>> callbacks;
};

// Keeps what the batch manager asks of a framework sprite batch.
class RecordingSpriteBatch : public ISpriteBatch {
public:
    struct Began {
        // The states are held by value, so they can be compared after the caller's own objects are
        // gone. The effect is just an address to compare.
        Framework::BlendState blend;
        Framework::SamplerState sampler;
        std::optional<Framework::DepthStencilState> depth;
        Framework::RasterizerState rasterizer;
        Framework::Effect* effect;
        std::optional<Framework::Matrix> transform;
    };
    struct Text {
        std::string text;
        Framework::Vector2 position;
        Framework::Color color;
        float layerDepth;
    };

    void Begin(const Framework::BlendState& blend, const Framework::SamplerState& sampler,
               const Framework::DepthStencilState* depth, const Framework::RasterizerState& rasterizer,
               Framework::Effect* effect, const Framework::Matrix* transform) override
    {
        // A null depth or transform is kept as nullopt, which lets a test tell "none given" from a
        // default value.
        began.push_back({blend, sampler, depth ? std::optional(*depth) : std::nullopt, rasterizer, effect,
                         transform ? std::optional(*transform) : std::nullopt});
        // Begin adds one and End takes one away, so 0 means balanced and 1 means a batch is still
        // begun. After a flush that ends and begins again it is 1 once more.
        ++open;
    }
    void Draw(const Framework::Texture2D& texture, Framework::Rectangle destination, Framework::Color color) override
    {
        drawn.push_back({&texture, destination, color});
    }
    void DrawString(const Framework::SpriteFont&, std::string_view text, Framework::Vector2 position,
                    Framework::Color color, float layerDepth) override
    {
        // The view is copied into a string because the characters it points at may be gone by the
        // time the test looks.
        texts.push_back({std::string(text), position, color, layerDepth});
    }
    void End() override { --open; }

    std::vector<Began> began;
    std::vector<Text> texts;
    struct Picture {
        const Framework::Texture2D* texture;
        Framework::Rectangle destination;
        Framework::Color color;
    };
    std::vector<Picture> drawn;
    int open = 0;
};

// The engine host as the batch manager sees it: the game's effect files from Content/.
class TestBatchHost : public BatchHost {
public:
    explicit TestBatchHost(Framework::GraphicsDevice& device) : device(device) {}

    Framework::GraphicsDevice& GraphicsDevice() override { return device; }
    Framework::Effect& LoadEffect(const std::string& assetPath) override
    {
        // The host owns these effects. Each sits behind its own pointer, so the returned reference
        // stays valid when the vector grows.
        loaded.push_back(FromContent(assetPath));
        return *loaded.back();
    }
    std::unique_ptr<EffectAsset> LoadWatchedEffect(const std::string& assetPath) override
    {
        auto asset = std::make_unique<SwappableEffect>(FromContent(assetPath));
        // The caller gets the ownership; this pointer lets a test reach the effect later to swap
        // it.
        watched.push_back(asset.get());
        return asset;
    }
    std::unique_ptr<ISpriteBatch> CreateSpriteBatch() override
    {
        // Set the flag before the batch manager asks for its batches. With it set nothing is added
        // to spriteBatches, so a test can't index into that list.
        if (frameworkSpriteBatches)
            return std::make_unique<FrameworkSpriteBatch>(device);
        auto batch = std::make_unique<RecordingSpriteBatch>();
        spriteBatches.push_back(batch.get());
        return batch;
    }

    std::unique_ptr<Framework::Effect> FromContent(const std::string& assetPath)
    {
        return Framework::Effect::FromFile(device, "Content/" + assetPath + ".glsl", "Content");
    }

    Framework::GraphicsDevice& device;
    bool frameworkSpriteBatches = false; // else recording ones
    std::vector<std::unique_ptr<Framework::Effect>> loaded;
    std::vector<SwappableEffect*> watched;           // in load order: the sprite effect, then text
    std::vector<RecordingSpriteBatch*> spriteBatches; // in creation order: text, then images
};

inline std::unique_ptr<Framework::Texture2D> SolidTexture(Framework::GraphicsDevice& device, Framework::Color color,
                                                          int width = 1, int height = 1)
{
    auto texture = std::make_unique<Framework::Texture2D>(device, width, height);
    // One colour per texel, width × height of them, to match the size the texture was made with.
    std::vector<Framework::Color> pixels(static_cast<size_t>(width * height), color);
    texture->SetData(std::span<const Framework::Color>(pixels));
    return texture;
}

inline std::vector<Framework::Color> Read(const Framework::Texture2D& texture)
{
    std::vector<Framework::Color> pixels(static_cast<size_t>(texture.Width() * texture.Height()));
    texture.GetData(std::span<Framework::Color>(pixels));
    return pixels;
}

// Makes failed pixel comparisons readable: one line per row. With width 8, index 7 gives (7 + 1) %
// 8 = 0 and ends the line. The width must not be 0.
inline std::string Describe(const std::vector<Framework::Color>& pixels, int width)
{
    std::string out;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const auto& c = pixels[i];
        out += "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + "," +
               std::to_string(c.A) + ")";
        out += (static_cast<int>(i + 1) % width == 0) ? "\n" : " ";
    }
    return out;
}

// A page of two 4 × 4 frames side by side (red, then green) and the collection that cuts it,
// shown through the batch manager's fast sprite batch: what drawn sprite tests compare against.
struct TwoFramePage {
    Framework::Texture2D page;
    SpriteCollection frames;

    // The sheet is requested for this object's own page, so the object should stay where it was
    // built while the batches use it.
    TwoFramePage(Framework::GraphicsDevice& device, BatchManager& batches) : page(device, 8, 4)
    {
        std::vector<Framework::Color> texels(32);
        // Texels go row by row: x = 4, y = 1 is index 1 × 8 + 4 = 12, the first green texel of the
        // second row.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                texels[static_cast<size_t>(y * 8 + x)] = x < 4 ? Framework::Color(255, 0, 0, 255)
                                                               : Framework::Color(0, 255, 0, 255);
        page.SetData(std::span<const Framework::Color>(texels));
        // The frames get their indices in this order: 0 is the red half, 1 the green half.
        for (float x : {0.0f, 4.0f})
            frames.AddSprite({x, 0, 4, 4}, Scene::MaterialType::CONCRETE, SpriteAttachment::Default(), std::nullopt);
        frames.SetSpriteSheet(&batches.FastSprites()->GetSpriteSheet(page, BatchSpriteUse::DISPLAYED));
    }
};

// Draws through the fast sprite batch on the UI layer into a cleared width × height target,
// opaque and point-sampled, and reads the target back.
inline std::vector<Framework::Color> DrawnThroughFastSprites(Framework::GraphicsDevice& device, BatchManager& batches,
                                                             int width, int height, float interpolation,
                                                             const std::function<void()>& draw)
{
    // The depth buffer is there because layers and sublayers are told apart by depth, not by
    // drawing order.
    Framework::RenderTarget2D target(device, width, height, false, Framework::SurfaceFormat::Color,
                                     Framework::DepthFormat::Depth24);
    device.SetRenderTarget(&target);
    device.Clear(Framework::ClearOptions::All, Framework::Color::Transparent(), 1.0f, 0);
    device.SetBlendState(Framework::BlendState::Opaque());
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    batches.CleanUp();
    // With the origin at {0, 0}, drawing coordinates are the target's pixel coordinates.
    batches.UpdateRenderData({0, 0}, interpolation, 0.0, {});
    batches.SetViewport({0, 0, width, height});
    batches.Layers().BeginLayer(BatchLayer::UI_0);
    batches.BeginFastSprite();
    draw();
    batches.EndFastSprite();
    batches.Layers().EndLayer();
    // Reads after EndFastSprite, which draws what is still queued. The target is a local, so it is
    // taken off the device before it goes out of scope.
    std::vector<Framework::Color> drawn = Read(target);
    device.SetRenderTarget(nullptr);
    return drawn;
}

} // namespace Zividuz::Graphics::GLTesting
