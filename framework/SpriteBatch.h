#pragma once
// Draws textured quads (sprites and text) in screen pixels. Every sprite carries its layer
// depth into the depth buffer (0 nearest, 1 farthest), so with a depth-testing state the
// depth decides overlap whatever the drawing order; nothing is sorted. Deferred batches draw
// at End, one draw call per run of sprites sharing a texture; Immediate draws each sprite at
// once.
#include "BlendState.h"
#include "Color.h"
#include "DepthStencilState.h"
#include "Matrix.h"
#include "RasterizerState.h"
#include "Rectangle.h"
#include "SamplerState.h"
#include "Vector2.h"
#include "VertexPositionColorTexture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Framework {

class Effect;
class GraphicsDevice;
class SpriteFont;
class Texture2D;

enum class SpriteSortMode { Deferred, Immediate };

enum class SpriteEffects { None = 0, FlipHorizontally = 1, FlipVertically = 2 };
constexpr SpriteEffects operator|(SpriteEffects a, SpriteEffects b)
{
    return static_cast<SpriteEffects>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(SpriteEffects set, SpriteEffects flag) { return (static_cast<int>(set) & static_cast<int>(flag)) != 0; }

class SpriteBatch {
public:
    // Sprites per draw call at most (16-bit indices); a longer run of one texture is split.
    static constexpr int MaxSpritesPerDraw = 4096;

    explicit SpriteBatch(GraphicsDevice& device);
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    GraphicsDevice& Device() const { return device; }

    // Null states mean: alpha blending (premultiplied), linear clamp, no depth test, culling
    // counter-clockwise faces. A custom effect draws instead of the batch's own; its
    // "MatrixTransform" parameter (when it has one) gets transform × projection and its
    // "Texture" parameter (when it has one) the sprite's texture, which is also bound to slot 0.
    void Begin(SpriteSortMode sortMode = SpriteSortMode::Deferred, const BlendState* blendState = nullptr,
               const SamplerState* samplerState = nullptr, const DepthStencilState* depthStencilState = nullptr,
               const RasterizerState* rasterizerState = nullptr, Effect* effect = nullptr,
               std::optional<Matrix> transformMatrix = std::nullopt);
    void End();
    bool IsActive() const { return active; }

    void Draw(const Texture2D& texture, Vector2 position, Color color);
    void Draw(const Texture2D& texture, Vector2 position, std::optional<Rectangle> sourceRectangle, Color color);
    void Draw(const Texture2D& texture, Vector2 position, std::optional<Rectangle> sourceRectangle, Color color,
              float rotation, Vector2 origin, float scale, SpriteEffects effects, float layerDepth);
    void Draw(const Texture2D& texture, Vector2 position, std::optional<Rectangle> sourceRectangle, Color color,
              float rotation, Vector2 origin, Vector2 scale, SpriteEffects effects, float layerDepth);
    void Draw(const Texture2D& texture, Rectangle destinationRectangle, Color color);
    void Draw(const Texture2D& texture, Rectangle destinationRectangle, std::optional<Rectangle> sourceRectangle,
              Color color);
    void Draw(const Texture2D& texture, Rectangle destinationRectangle, std::optional<Rectangle> sourceRectangle,
              Color color, float rotation, Vector2 origin, SpriteEffects effects, float layerDepth);

    // UTF-8 text; "\n" starts a new line. Characters the font cannot draw throw
    // std::invalid_argument before anything of the string is queued.
    void DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color);
    void DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color, float rotation,
                    Vector2 origin, float scale, SpriteEffects effects, float layerDepth);
    void DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color, float rotation,
                    Vector2 origin, Vector2 scale, SpriteEffects effects, float layerDepth);

private:
    struct Item {
        const Texture2D* texture;
        VertexPositionColorTexture vertices[4];
    };

    void CheckActive(const char* operation) const;
    // Queues one quad: `size` in pixels, `origin` in the same pixels, the texture rectangle
    // `source` (texture pixels) and the flips.
    void Queue(const Texture2D& texture, Vector2 position, Vector2 size, Vector2 origin, float rotation,
               const Rectangle& source, Color color, SpriteEffects effects, float layerDepth);
    void ApplyStates();
    void DrawRange(std::size_t first, std::size_t count);
    void Flush();

    GraphicsDevice& device;
    std::unique_ptr<Effect> spriteEffect;
    std::vector<Item> items;
    std::vector<std::uint16_t> indices;
    std::vector<VertexPositionColorTexture> vertices;

    bool active = false;
    SpriteSortMode sortMode = SpriteSortMode::Deferred;
    BlendState blendState;
    SamplerState samplerState;
    DepthStencilState depthStencilState;
    RasterizerState rasterizerState;
    Effect* customEffect = nullptr;
    Matrix transform = Matrix::Identity();
};

} // namespace Framework
