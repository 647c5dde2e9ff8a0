#include "GraphicsDevice.h"

#include "Effect.h"
#include "GLFormats.h"
#include "GraphicsException.h"
#include "IndexBuffer.h"
#include "Texture2D.h"
#include "VertexBuffer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Framework {

namespace {

std::string& RendererName()
{
    static std::string name;
    return name;
}

// The render target's picture is stored top row first, so drawing into it flips clip-space y;
// the back buffer is shown bottom row first and is not flipped.
constexpr float TextureTargetFlip = -1.0f;
constexpr float BackBufferFlip = 1.0f;

} // namespace

GraphicsDevice::GraphicsDevice(SDL_Window* sdlWindow, const Framework::PresentationParameters& parameters)
    : window(sdlWindow), presentation(parameters)
{
    context = SDL_GL_CreateContext(window);
    if (!context)
        throw GraphicsException(std::string("Could not create an OpenGL 3.3 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
    if (epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
        throw GraphicsException("OpenGL 3.3 is required.");
    }
    if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
        RendererName() = renderer;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    anisotropy = epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
                 epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &userVertexBuffer);
    glGenBuffers(1, &userIndexBuffer);
    glGenFramebuffers(1, &readFramebuffer);
    Reset(parameters);
}

GraphicsDevice::~GraphicsDevice()
{
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
    // Resources still alive release their objects now and report themselves disposed.
    const auto alive = resources;
    for (GraphicsResource* r : alive)
        r->DeviceLost();
    resources.clear();
    effects.clear();
    for (auto& [key, fbo] : framebuffers)
        glDeleteFramebuffers(1, &fbo);
    for (auto& [key, sampler] : samplers)
        glDeleteSamplers(1, &sampler);
    glDeleteFramebuffers(1, &readFramebuffer);
    glDeleteBuffers(1, &userVertexBuffer);
    glDeleteBuffers(1, &userIndexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

const std::string& GraphicsDevice::RendererDescription()
{
    return RendererName();
}

void GraphicsDevice::MoveToWindow(SDL_Window* replacement)
{
    if (SDL_GL_MakeCurrent(replacement, static_cast<SDL_GLContext>(context)) != 0)
        throw GraphicsException(std::string("The OpenGL context cannot move to the new window: ") + SDL_GetError());
    window = replacement;
}

void GraphicsDevice::Reset(const Framework::PresentationParameters& parameters)
{
    presentation = parameters;
    // Late swap tearing first, plain v-sync where the driver has no such mode.
    if (presentation.SynchronizeWithVerticalRetrace) {
        if (SDL_GL_SetSwapInterval(-1) != 0)
            SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    if (targets.empty()) {
        viewport = Framework::Viewport(presentation.Bounds());
        scissor = presentation.Bounds();
    }
}

void GraphicsDevice::Register(GraphicsResource* resource)
{
    resources.insert(resource);
}

void GraphicsDevice::Unregister(GraphicsResource* resource)
{
    resources.erase(resource);
}

void GraphicsDevice::RegisterEffect(Effect* effect)
{
    effects.insert(effect);
}

void GraphicsDevice::UnregisterEffect(Effect* effect)
{
    ForgetEffect(effect);
    effects.erase(effect);
}

// ---- render targets -------------------------------------------------------------------------

void GraphicsDevice::SetRenderTarget(RenderTarget2D* target)
{
    if (target) {
        const RenderTargetBinding binding{target};
        SetRenderTargets(std::span<const RenderTargetBinding>(&binding, 1));
    } else {
        SetRenderTargets(std::span<const RenderTargetBinding>());
    }
}

void GraphicsDevice::SetRenderTargets(std::span<const RenderTargetBinding> bindings)
{
    if (bindings.size() > 4)
        throw GraphicsException("At most 4 render targets can be bound at once.");
    for (const RenderTargetBinding& b : bindings) {
        if (!b.RenderTarget || b.RenderTarget->IsDisposed())
            throw GraphicsException("A render target to bind is missing or disposed.");
        if (b.RenderTarget->Width() != bindings[0].RenderTarget->Width() ||
            b.RenderTarget->Height() != bindings[0].RenderTarget->Height())
            throw GraphicsException("Render targets bound together must have the same size.");
    }
    targets.assign(bindings.begin(), bindings.end());
    ++metrics.TargetCount;
    BindFramebuffer();
    const Rectangle bounds = targets.empty() ? presentation.Bounds() : targets[0].RenderTarget->Bounds();
    viewport = Framework::Viewport(bounds);
    scissor = bounds;
    bool discard = false;
    for (const RenderTargetBinding& b : targets)
        discard = discard || b.RenderTarget->Usage() == RenderTargetUsage::DiscardContents;
    if (discard) {
        Clear(ClearOptions::All, Vector4(0, 0, 0, 0), 1.0f, 0);
        --metrics.ClearCount;
    }
}

uint32_t GraphicsDevice::FramebufferFor(const std::vector<RenderTargetBinding>& bindings)
{
    // A fixed-size key (unused places 0, never a texture's name): binding allocates nothing.
    FramebufferKey key{};
    for (std::size_t i = 0; i < bindings.size() && i < key.size(); ++i)
        key[i] = bindings[i].RenderTarget->Handle();
    if (auto it = framebuffers.find(key); it != framebuffers.end())
        return it->second;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLenum drawBuffers[4];
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), GL_TEXTURE_2D,
                               bindings[i].RenderTarget->Handle(), 0);
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    }
    glDrawBuffers(static_cast<GLsizei>(bindings.size()), drawBuffers);
    const RenderTarget2D& first = *bindings[0].RenderTarget;
    if (first.DepthStencilFormat() != DepthFormat::None) {
        const GLenum attachment = first.DepthStencilFormat() == DepthFormat::Depth24Stencil8
                                      ? GL_DEPTH_STENCIL_ATTACHMENT
                                      : GL_DEPTH_ATTACHMENT;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, first.DepthRenderbuffer());
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        throw GraphicsException("Render target cannot be drawn into (framebuffer status " + std::to_string(status) + ").");
    }
    framebuffers.emplace(key, fbo);
    return fbo;
}

void GraphicsDevice::BindFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, targets.empty() ? 0 : FramebufferFor(targets));
}

int GraphicsDevice::TargetHeight() const
{
    return targets.empty() ? presentation.BackBufferHeight : targets[0].RenderTarget->Height();
}

void GraphicsDevice::ForgetRenderTarget(const RenderTarget2D* target)
{
    const uint32_t handle = target->Handle();
    for (auto it = framebuffers.begin(); it != framebuffers.end();) {
        if (std::find(it->first.begin(), it->first.end(), handle) != it->first.end()) {
            glDeleteFramebuffers(1, &it->second);
            it = framebuffers.erase(it);
        } else {
            ++it;
        }
    }
    const bool bound = std::any_of(targets.begin(), targets.end(),
                                   [target](const RenderTargetBinding& b) { return b.RenderTarget == target; });
    if (bound) {
        targets.clear();
        BindFramebuffer();
        viewport = Framework::Viewport(presentation.Bounds());
        scissor = presentation.Bounds();
    }
}

// ---- clearing --------------------------------------------------------------------------------

void GraphicsDevice::Clear(Color color)
{
    Clear(ClearOptions::All, color.ToVector4(), 1.0f, 0);
}

void GraphicsDevice::Clear(ClearOptions options, Color color, float depth, int stencil)
{
    Clear(options, color.ToVector4(), depth, stencil);
}

void GraphicsDevice::Clear(ClearOptions options, Vector4 color, float depth, int stencil)
{
    const auto bits = static_cast<uint8_t>(options);
    GLbitfield mask = 0;
    glDisable(GL_SCISSOR_TEST);
    if (bits & static_cast<uint8_t>(ClearOptions::Target)) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(color.X, color.Y, color.Z, color.W);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (bits & static_cast<uint8_t>(ClearOptions::DepthBuffer)) {
        glDepthMask(GL_TRUE);
        glClearDepth(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits & static_cast<uint8_t>(ClearOptions::Stencil)) {
        glStencilMask(0xFF);
        glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    ++metrics.ClearCount;
    stateKnown = false; // masks and the scissor test were changed behind the cache
}

// ---- drawing ---------------------------------------------------------------------------------

void GraphicsDevice::UsePass(EffectPass* pass)
{
    if (pass->program != currentProgram) {
        glUseProgram(pass->program);
        currentProgram = pass->program;
        ++metrics.VertexShaderCount;
        ++metrics.PixelShaderCount;
    }
    currentPass = pass;
}

void GraphicsDevice::RestoreProgram()
{
    glUseProgram(currentProgram);
}

void GraphicsDevice::ForgetEffect(const Effect* effect)
{
    if (currentPass && currentPass->effect == effect) {
        currentPass = nullptr;
        currentProgram = 0;
        glUseProgram(0);
    }
}

void GraphicsDevice::ForgetTexture(const Texture2D* texture)
{
    for (std::size_t i = 0; i < textures.size(); ++i) {
        if (textures[i] == texture)
            textures[i] = nullptr;
        if (boundTextures[i] == texture->Handle())
            boundTextures[i] = 0; // deleting a texture unbinds it
    }
    for (Effect* e : effects)
        e->ForgetTexture(texture);
}

void GraphicsDevice::ForgetBuffers(const VertexBuffer* vertices, const IndexBuffer* indices)
{
    if (vertices && vertexBuffer == vertices)
        vertexBuffer = nullptr;
    if (indices && indexBuffer == indices)
        indexBuffer = nullptr;
}

void GraphicsDevice::BindTextureForEdit(uint32_t texture)
{
    constexpr int unit = MaxTextureSlots - 1;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTextures[unit] = texture;
}

void GraphicsDevice::PrepareDraw()
{
    if (!currentPass)
        throw GraphicsException("Drawing needs an applied effect pass.");
    const bool flipped = TargetIsTexture();
    currentPass->SetTargetFlip(flipped ? TextureTargetFlip : BackBufferFlip);
    currentPass->Upload();
    ApplyStates();
    ApplyRectangles();
    ApplyTextures();
}

void GraphicsDevice::ApplyRectangles()
{
    const int h = TargetHeight();
    const bool flipped = TargetIsTexture();
    // OpenGL counts window rows from the bottom; a render target's rows are stored top first.
    const int vy = flipped ? viewport.Y : h - viewport.Y - viewport.Height;
    glViewport(viewport.X, vy, viewport.Width, viewport.Height);
    glDepthRange(viewport.MinDepth, viewport.MaxDepth);
    if (rasterizer.ScissorTestEnable) {
        const int sy = flipped ? scissor.Y : h - scissor.Y - scissor.Height;
        glScissor(scissor.X, sy, std::max(0, scissor.Width), std::max(0, scissor.Height));
    }
}

void GraphicsDevice::ApplyStates()
{
    const bool flipped = TargetIsTexture();
    if (!stateKnown || blend != appliedBlend) {
        const bool opaque = blend.ColorSourceBlend == Blend::One && blend.ColorDestinationBlend == Blend::Zero &&
                            blend.ColorBlendFunction == BlendFunction::Add && blend.AlphaSourceBlend == Blend::One &&
                            blend.AlphaDestinationBlend == Blend::Zero && blend.AlphaBlendFunction == BlendFunction::Add;
        if (opaque) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL::BlendOf(blend.ColorSourceBlend), GL::BlendOf(blend.ColorDestinationBlend),
                                GL::BlendOf(blend.AlphaSourceBlend), GL::BlendOf(blend.AlphaDestinationBlend));
            glBlendEquationSeparate(GL::BlendFunctionOf(blend.ColorBlendFunction),
                                    GL::BlendFunctionOf(blend.AlphaBlendFunction));
        }
        const auto c = blend.ColorWriteChannels;
        glColorMask(HasChannel(c, ColorWriteChannels::Red), HasChannel(c, ColorWriteChannels::Green),
                    HasChannel(c, ColorWriteChannels::Blue), HasChannel(c, ColorWriteChannels::Alpha));
        appliedBlend = blend;
    }
    if (!stateKnown || blendFactor != appliedBlendFactor) {
        const Vector4 f = blendFactor.ToVector4();
        glBlendColor(f.X, f.Y, f.Z, f.W);
        appliedBlendFactor = blendFactor;
    }
    if (!stateKnown || depthStencil != appliedDepth) {
        if (depthStencil.DepthBufferEnable)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthMask(depthStencil.DepthBufferWriteEnable ? GL_TRUE : GL_FALSE);
        glDepthFunc(GL::CompareOf(depthStencil.DepthBufferFunction));
        appliedDepth = depthStencil;
    }
    if (!stateKnown || rasterizer != appliedRasterizer || flipped != appliedFlip) {
        if (rasterizer.CullMode == CullMode::None) {
            glDisable(GL_CULL_FACE);
        } else {
            // Culling counter-clockwise keeps clockwise faces as seen with row 0 on top. The
            // back buffer's window rows grow upward, a render target's downward, which
            // reverses the winding OpenGL sees.
            const bool keepClockwise = rasterizer.CullMode == CullMode::CullCounterClockwiseFace;
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(keepClockwise != flipped ? GL_CW : GL_CCW);
        }
        glPolygonMode(GL_FRONT_AND_BACK, rasterizer.FillMode == FillMode::WireFrame ? GL_LINE : GL_FILL);
        if (rasterizer.ScissorTestEnable)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        if (rasterizer.DepthBias != 0.0f || rasterizer.SlopeScaleDepthBias != 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(rasterizer.SlopeScaleDepthBias, rasterizer.DepthBias * 16777216.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        appliedRasterizer = rasterizer;
        appliedFlip = flipped;
    }
    stateKnown = true;
}

void GraphicsDevice::ApplyTextures()
{
    for (int i = 0; i < MaxTextureSlots; ++i) {
        const Texture2D* t = textures[i];
        if (t && t->IsDisposed())
            t = textures[i] = nullptr;
        const uint32_t handle = t ? t->Handle() : 0;
        if (handle != boundTextures[i]) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, handle);
            boundTextures[i] = handle;
            if (handle)
                ++metrics.TextureCount;
        }
        if (!handle)
            continue;
        const Framework::SamplerState& s = samplerStates[i];
        const auto key = std::make_tuple(static_cast<int>(s.Filter), static_cast<int>(s.AddressU),
                                         static_cast<int>(s.AddressV), static_cast<int>(s.AddressW), s.MaxAnisotropy);
        auto it = samplers.find(key);
        if (it == samplers.end()) {
            GLuint sampler = 0;
            glGenSamplers(1, &sampler);
            GLint minFilter = GL_LINEAR_MIPMAP_LINEAR, magFilter = GL_LINEAR;
            switch (s.Filter) {
            case TextureFilter::Point: minFilter = GL_NEAREST_MIPMAP_NEAREST; magFilter = GL_NEAREST; break;
            case TextureFilter::LinearMipPoint: minFilter = GL_LINEAR_MIPMAP_NEAREST; break;
            case TextureFilter::PointMipLinear: minFilter = GL_NEAREST_MIPMAP_LINEAR; magFilter = GL_NEAREST; break;
            case TextureFilter::Linear:
            case TextureFilter::Anisotropic: break;
            }
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magFilter);
            auto wrap = [](TextureAddressMode m) {
                return m == TextureAddressMode::Wrap ? GL_REPEAT
                       : m == TextureAddressMode::Mirror ? GL_MIRRORED_REPEAT
                                                         : GL_CLAMP_TO_EDGE;
            };
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap(s.AddressU));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap(s.AddressV));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrap(s.AddressW));
            if (anisotropy && s.Filter == TextureFilter::Anisotropic)
                glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(std::max(1, s.MaxAnisotropy)));
            it = samplers.emplace(key, sampler).first;
        }
        if (boundSamplers[i] != it->second) {
            glBindSampler(static_cast<GLuint>(i), it->second);
            boundSamplers[i] = it->second;
        }
    }
}

void GraphicsDevice::SetAttributes(const VertexDeclaration& declaration, std::size_t baseOffset)
{
    uint32_t wanted = 0;
    for (const VertexElement& e : declaration.Elements()) {
        const int location = VertexDeclaration::InputLocation(e.Usage, e.UsageIndex);
        const GL::AttributeFormat f = GL::AttributeFormatOf(e.Format);
        glVertexAttribPointer(static_cast<GLuint>(location), f.components, f.type, f.normalized,
                              declaration.VertexStride(),
                              reinterpret_cast<const void*>(baseOffset + static_cast<std::size_t>(e.Offset)));
        wanted |= 1u << location;
    }
    for (GLuint location = 0; location < 16; ++location) {
        const uint32_t bit = 1u << location;
        if ((wanted & bit) && !(enabledAttributes & bit))
            glEnableVertexAttribArray(location);
        else if (!(wanted & bit) && (enabledAttributes & bit))
            glDisableVertexAttribArray(location);
    }
    enabledAttributes = wanted;
}

void GraphicsDevice::Count(PrimitiveType, int primitiveCount)
{
    ++metrics.DrawCount;
    metrics.PrimitiveCount += primitiveCount;
}

void GraphicsDevice::DrawUser(PrimitiveType type, const void* vertices, std::size_t vertexBytes, int vertexOffset,
                              std::int64_t numVertices, const VertexDeclaration& declaration, const void* indices,
                              std::size_t indexCount, std::size_t indexSize, int indexOffset, int primitiveCount)
{
    if (primitiveCount < 0 || vertexOffset < 0 || numVertices < 0 || indexOffset < 0)
        throw GraphicsException("Negative count or offset in a draw call.");
    if (primitiveCount == 0)
        return;
    const auto stride = static_cast<std::size_t>(declaration.VertexStride());
    if (stride == 0 || (static_cast<std::size_t>(vertexOffset) + static_cast<std::size_t>(numVertices)) * stride > vertexBytes)
        throw GraphicsException("The vertices of a draw call lie outside the vertex data.");
    const auto used = static_cast<std::size_t>(VertexCountOf(type, primitiveCount));
    if (indices) {
        if (static_cast<std::size_t>(indexOffset) + used > indexCount)
            throw GraphicsException("The indices of a draw call lie outside the index data.");
        // Every index must name one of the vertices handed over.
        for (std::size_t i = 0; i < used; ++i) {
            const std::size_t at = static_cast<std::size_t>(indexOffset) + i;
            const uint32_t index = indexSize == 2 ? static_cast<const uint16_t*>(indices)[at]
                                                  : static_cast<const uint32_t*>(indices)[at];
            if (index >= static_cast<uint64_t>(numVertices))
                throw GraphicsException("Index " + std::to_string(index) + " is beyond the " +
                                        std::to_string(numVertices) + " vertices of a draw call.");
        }
    } else if (used > static_cast<std::size_t>(numVertices)) {
        throw GraphicsException("A draw call needs more vertices than it was given.");
    }
    PrepareDraw();
    glBindBuffer(GL_ARRAY_BUFFER, userVertexBuffer);
    const std::size_t bytes = static_cast<std::size_t>(numVertices) * stride;
    if (bytes > userVertexCapacity) {
        userVertexCapacity = std::max(bytes, userVertexCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(userVertexCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                    static_cast<const std::byte*>(vertices) + static_cast<std::size_t>(vertexOffset) * stride);
    SetAttributes(declaration, 0);
    if (indices) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, userIndexBuffer);
        const std::size_t indexBytes = used * indexSize;
        if (indexBytes > userIndexCapacity) {
            userIndexCapacity = std::max(indexBytes, userIndexCapacity * 2);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(userIndexCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes),
                        static_cast<const std::byte*>(indices) + static_cast<std::size_t>(indexOffset) * indexSize);
        glDrawElements(GL::PrimitiveOf(type), static_cast<GLsizei>(used),
                       indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr);
    } else {
        glDrawArrays(GL::PrimitiveOf(type), 0, static_cast<GLsizei>(used));
    }
    Count(type, primitiveCount);
}

void GraphicsDevice::DrawPrimitives(PrimitiveType type, int vertexStart, int primitiveCount)
{
    if (!vertexBuffer || vertexBuffer->IsDisposed())
        throw GraphicsException("DrawPrimitives needs a vertex buffer.");
    if (primitiveCount < 0 || vertexStart < 0)
        throw GraphicsException("Negative count or offset in a draw call.");
    if (primitiveCount == 0)
        return;
    const int64_t used64 = VertexCountOf(type, primitiveCount);
    if (vertexStart + used64 > vertexBuffer->VertexCount())
        throw GraphicsException("The vertices of a draw call lie outside the vertex buffer.");
    PrepareDraw();
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer->Handle());
    SetAttributes(vertexBuffer->Declaration(), 0);
    glDrawArrays(GL::PrimitiveOf(type), vertexStart, static_cast<GLsizei>(used64));
    Count(type, primitiveCount);
}

void GraphicsDevice::DrawIndexedPrimitives(PrimitiveType type, int baseVertex, int startIndex, int primitiveCount)
{
    if (!vertexBuffer || vertexBuffer->IsDisposed() || !indexBuffer || indexBuffer->IsDisposed())
        throw GraphicsException("DrawIndexedPrimitives needs a vertex buffer and an index buffer.");
    if (primitiveCount < 0 || startIndex < 0 || baseVertex < 0)
        throw GraphicsException("Negative count or offset in a draw call.");
    if (primitiveCount == 0)
        return;
    const int64_t used64 = VertexCountOf(type, primitiveCount);
    if (startIndex + used64 > indexBuffer->IndexCount())
        throw GraphicsException("The indices of a draw call lie outside the index buffer.");
    PrepareDraw();
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer->Handle());
    SetAttributes(vertexBuffer->Declaration(), 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->Handle());
    const bool sixteen = indexBuffer->ElementSize() == IndexElementSize::SixteenBits;
    const std::size_t size = sixteen ? 2 : 4;
    glDrawElementsBaseVertex(GL::PrimitiveOf(type), static_cast<GLsizei>(used64), sixteen ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                             reinterpret_cast<const void*>(static_cast<std::size_t>(startIndex) * size), baseVertex);
    Count(type, primitiveCount);
}

// ---- presentation and read-back ----------------------------------------------------------------

void GraphicsDevice::Finish() { glFinish(); }

void GraphicsDevice::Present()
{
    SDL_GL_SwapWindow(window);
    metrics = {};
}

void GraphicsDevice::GetBackBufferData(std::optional<Rectangle> rect, std::span<Color> data)
{
    const Rectangle bounds = presentation.Bounds();
    const Rectangle r = rect.value_or(bounds);
    if (r.Width <= 0 || r.Height <= 0 || !bounds.Contains(r))
        throw GraphicsException("The rectangle lies outside the back buffer.");
    if (data.size() != static_cast<std::size_t>(r.Width) * static_cast<std::size_t>(r.Height))
        throw GraphicsException("The data does not match the rectangle's size.");
    std::vector<Color> rows(data.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(r.X, bounds.Height - r.Y - r.Height, r.Width, r.Height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.empty() ? 0 : FramebufferFor(targets));
    // OpenGL gives the bottom row first.
    const auto w = static_cast<std::size_t>(r.Width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(r.Height); ++y)
        std::memcpy(&data[y * w], &rows[(static_cast<std::size_t>(r.Height) - 1 - y) * w], w * sizeof(Color));
}

void GraphicsDevice::ReadTexture(const Texture2D& texture, int level, Rectangle r, void* data)
{
    const GL::PixelFormat f = GL::PixelFormatOf(texture.Format());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.Handle(), level);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const GLenum status = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        glReadPixels(r.X, r.Y, r.Width, r.Height, f.format, f.type, data);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.empty() ? 0 : FramebufferFor(targets));
    if (status != GL_FRAMEBUFFER_COMPLETE)
        throw GraphicsException("The texture's pixels cannot be read back.");
}

} // namespace Framework
