#pragma once
#include "BlendState.h"
#include "Color.h"
#include "DepthStencilState.h"
#include "GraphicsAdapter.h"
#include "GraphicsMetrics.h"
#include "PresentationParameters.h"
#include "PrimitiveType.h"
#include "RasterizerState.h"
#include "Rectangle.h"
#include "RenderTarget2D.h"
#include "SamplerState.h"
#include "Vector4.h"
#include "VertexDeclaration.h"
#include "Viewport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

struct SDL_Window;

namespace Framework {

class Effect;
class EffectPass;
class GraphicsResource;
class IndexBuffer;
class Texture2D;
class VertexBuffer;

enum class ClearOptions : uint8_t { Target = 1, DepthBuffer = 2, Stencil = 4, All = 7 };
constexpr ClearOptions operator|(ClearOptions a, ClearOptions b)
{
    return static_cast<ClearOptions>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

// The OpenGL context of a window and everything drawn through it. Coordinates follow the
// framework's conventions whatever the target: pixel (0, 0) is the top-left of the back
// buffer and of every render target, clip-space depth runs 0 (near) to 1 (far). States set
// here take effect at the next draw. Main thread only.
class GraphicsDevice {
public:
    static constexpr int MaxTextureSlots = 16;
    using SamplerStateCollection = std::array<Framework::SamplerState, MaxTextureSlots>;
    using TextureCollection = std::array<const Texture2D*, MaxTextureSlots>;

    // Creates an OpenGL 3.3 core context on the window (made with SDL_WINDOW_OPENGL).
    GraphicsDevice(SDL_Window* window, const Framework::PresentationParameters& parameters);
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    const Framework::PresentationParameters& PresentationParameters() const { return presentation; }
    // New back-buffer size and swap interval (the window has been changed already).
    void Reset(const Framework::PresentationParameters& parameters);
    // The context moves to a window made again in place of the old one, which may then go.
    void MoveToWindow(SDL_Window* replacement);
    GraphicsAdapter Adapter() const { return GraphicsAdapter::DefaultAdapter(); }
    // The OpenGL renderer's name.
    static const std::string& RendererDescription();

    // Render targets: none means the back buffer. Binding resets the viewport and the scissor
    // rectangle to the whole target; a target with DiscardContents comes back cleared.
    void SetRenderTarget(RenderTarget2D* target);
    void SetRenderTargets(std::span<const RenderTargetBinding> targets);
    void SetRenderTargets(std::initializer_list<RenderTargetBinding> targets)
    {
        SetRenderTargets(std::span<const RenderTargetBinding>(targets.begin(), targets.size()));
    }
    std::vector<RenderTargetBinding> GetRenderTargets() const { return targets; }
    // Copies as many bindings as fit, without allocating; returns how many are bound.
    int GetRenderTargets(std::span<RenderTargetBinding> outTargets) const
    {
        const std::size_t n = std::min(outTargets.size(), targets.size());
        std::copy_n(targets.begin(), n, outTargets.begin());
        return static_cast<int>(targets.size());
    }
    int RenderTargetCount() const { return static_cast<int>(targets.size()); }

    // Clears the whole target (the viewport and scissor rectangle do not limit it): colour,
    // depth to the far plane (1) and stencil to 0.
    void Clear(Color color);
    void Clear(ClearOptions options, Color color, float depth, int stencil);
    void Clear(ClearOptions options, Vector4 color, float depth, int stencil);

    const Framework::Viewport& Viewport() const { return viewport; }
    void SetViewport(const Framework::Viewport& value) { viewport = value; }
    const Rectangle& ScissorRectangle() const { return scissor; }
    void SetScissorRectangle(const Rectangle& value) { scissor = value; }

    const Framework::BlendState& BlendState() const { return blend; }
    void SetBlendState(const Framework::BlendState& value) { blend = value; }
    Color BlendFactor() const { return blendFactor; }
    void SetBlendFactor(Color value) { blendFactor = value; }
    const Framework::DepthStencilState& DepthStencilState() const { return depthStencil; }
    void SetDepthStencilState(const Framework::DepthStencilState& value) { depthStencil = value; }
    const Framework::RasterizerState& RasterizerState() const { return rasterizer; }
    void SetRasterizerState(const Framework::RasterizerState& value) { rasterizer = value; }
    SamplerStateCollection& SamplerStates() { return samplerStates; }
    TextureCollection& Textures() { return textures; }

    void SetVertexBuffer(VertexBuffer* buffer) { vertexBuffer = buffer; }
    void SetIndexBuffer(IndexBuffer* buffer) { indexBuffer = buffer; }
    IndexBuffer* Indices() const { return indexBuffer; }

    // Each draw needs an applied effect pass (EffectPass::Apply).
    void DrawPrimitives(PrimitiveType type, int vertexStart, int primitiveCount);
    void DrawIndexedPrimitives(PrimitiveType type, int baseVertex, int startIndex, int primitiveCount);
    void DrawIndexedPrimitives(PrimitiveType type, int baseVertex, int minVertexIndex, int numVertices,
                               int startIndex, int primitiveCount)
    {
        (void)minVertexIndex;
        (void)numVertices;
        DrawIndexedPrimitives(type, baseVertex, startIndex, primitiveCount);
    }

    // Vertices and indices from memory. The vertex type gives its layout through a static
    // Declaration(), or the declaration is passed.
    template <typename V>
    void DrawUserPrimitives(PrimitiveType type, std::span<const V> vertices, int vertexOffset, int primitiveCount)
    {
        DrawUserPrimitives(type, vertices, vertexOffset, primitiveCount, V::Declaration());
    }
    template <typename V>
    void DrawUserPrimitives(PrimitiveType type, std::span<const V> vertices, int vertexOffset, int primitiveCount,
                            const VertexDeclaration& declaration)
    {
        DrawUser(type, vertices.data(), vertices.size_bytes(), vertexOffset, VertexCountOf(type, primitiveCount),
                 declaration, nullptr, 0, 0, 0, primitiveCount);
    }
    template <typename V, typename I>
    void DrawUserIndexedPrimitives(PrimitiveType type, std::span<const V> vertices, int vertexOffset, int numVertices,
                                   std::span<const I> indices, int indexOffset, int primitiveCount)
    {
        DrawUserIndexedPrimitives(type, vertices, vertexOffset, numVertices, indices, indexOffset, primitiveCount,
                                  V::Declaration());
    }
    template <typename V, typename I>
    void DrawUserIndexedPrimitives(PrimitiveType type, std::span<const V> vertices, int vertexOffset, int numVertices,
                                   std::span<const I> indices, int indexOffset, int primitiveCount,
                                   const VertexDeclaration& declaration)
    {
        static_assert(sizeof(I) == 2 || sizeof(I) == 4, "indices are 16 or 32 bits");
        DrawUser(type, vertices.data(), vertices.size_bytes(), vertexOffset, numVertices, declaration, indices.data(),
                 indices.size(), sizeof(I), indexOffset, primitiveCount);
    }

    // Shows the back buffer and starts the next frame's metrics.
    void Present();
    const GraphicsMetrics& Metrics() const { return metrics; }
    void ResetMetrics() { metrics = {}; }
    // Waits until the drawing sent so far is done (timing a frame as it is shown).
    void Finish();
    void CountFullTargetDraw(int64_t pixels)
    {
        ++metrics.FullTargetDrawCount;
        metrics.FullTargetPixels += pixels;
    }

    // The back buffer's pixels in the rectangle (whole buffer when none), top row first.
    void GetBackBufferData(std::optional<Rectangle> rect, std::span<Color> data);

    // Used by the resources and effects of this device.
    void Register(GraphicsResource* resource);
    void Unregister(GraphicsResource* resource);
    void RegisterEffect(Effect* effect);
    void UnregisterEffect(Effect* effect);
    void UsePass(EffectPass* pass);
    void ForgetTexture(const Texture2D* texture);
    void ForgetEffect(const Effect* effect);
    void ForgetRenderTarget(const RenderTarget2D* target);
    void ForgetBuffers(const VertexBuffer* vertices, const IndexBuffer* indices);
    // Reads pixels of a texture level through a scratch framebuffer.
    void ReadTexture(const Texture2D& texture, int level, Rectangle rect, void* data);
    // Binds a texture on the last unit for editing, keeping the binding cache true.
    void BindTextureForEdit(uint32_t texture);
    // Re-binds the device's program after an effect used another one while linking.
    void RestoreProgram();
    int MaxTextureSize() const { return maxTextureSize; }

private:
    void DrawUser(PrimitiveType type, const void* vertices, std::size_t vertexBytes, int vertexOffset, std::int64_t numVertices,
                  const VertexDeclaration& declaration, const void* indices, std::size_t indexCount,
                  std::size_t indexSize, int indexOffset, int primitiveCount);
    void PrepareDraw();
    void SetAttributes(const VertexDeclaration& declaration, std::size_t baseOffset);
    void BindFramebuffer();
    uint32_t FramebufferFor(const std::vector<RenderTargetBinding>& bindings);
    int TargetHeight() const;
    bool TargetIsTexture() const { return !targets.empty(); }
    void ApplyRectangles();
    void ApplyStates();
    void ApplyTextures();
    void Count(PrimitiveType type, int primitiveCount);

    SDL_Window* window;
    void* context = nullptr;
    Framework::PresentationParameters presentation;
    std::unordered_set<GraphicsResource*> resources;
    std::unordered_set<Effect*> effects;

    std::vector<RenderTargetBinding> targets;
    using FramebufferKey = std::array<uint32_t, 4>;
    std::map<FramebufferKey, uint32_t> framebuffers; // colour textures → framebuffer
    uint32_t readFramebuffer = 0;
    Framework::Viewport viewport;
    Rectangle scissor;
    Framework::BlendState blend = Framework::BlendState::Opaque();
    Color blendFactor = Color::White();
    Framework::DepthStencilState depthStencil = Framework::DepthStencilState::Default();
    Framework::RasterizerState rasterizer = Framework::RasterizerState::CullCounterClockwise();
    SamplerStateCollection samplerStates;
    TextureCollection textures{};
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    EffectPass* currentPass = nullptr;
    uint32_t currentProgram = 0;

    // What the context holds, to skip redundant calls. `stateKnown` false forces a full apply.
    bool stateKnown = false;
    Framework::BlendState appliedBlend;
    Color appliedBlendFactor;
    Framework::DepthStencilState appliedDepth;
    Framework::RasterizerState appliedRasterizer;
    bool appliedFlip = false;
    std::array<uint32_t, MaxTextureSlots> boundTextures{}; // texture names per unit
    std::array<uint32_t, MaxTextureSlots> boundSamplers{};
    std::map<std::tuple<int, int, int, int, int>, uint32_t> samplers;

    uint32_t vertexArray = 0;
    uint32_t userVertexBuffer = 0;
    uint32_t userIndexBuffer = 0;
    std::size_t userVertexCapacity = 0;
    std::size_t userIndexCapacity = 0;
    uint32_t enabledAttributes = 0;

    int maxTextureSize = 0;
    bool anisotropy = false;
    GraphicsMetrics metrics;
};

} // namespace Framework
