#pragma once

#include "RasterizerState.h"
#include "VertexDeclaration.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct ImDrawData;
struct ImGuiContext;

namespace Framework {
class BasicEffect;
class Game;
class GraphicsDevice;
class IndexBuffer;
class Texture2D;
class VertexBuffer;
struct GameTime;
} // namespace Framework

namespace Glue {

// Dear ImGui drawn through the framework: owns the Dear ImGui context, feeds it input each
// frame, keeps the textures it may name and renders its draw lists.
class ImGuiRenderer {
public:
    // Dear ImGui's vertex: position, texture coordinate, RGBA bytes.
    static const Framework::VertexDeclaration& Declaration();

    // Throws std::invalid_argument naming "game" when there is none.
    explicit ImGuiRenderer(Framework::Game* game);
    virtual ~ImGuiRenderer();
    ImGuiRenderer(const ImGuiRenderer&) = delete;
    ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

    // Builds the font atlas's texture from Dear ImGui's fonts and hands its identifier over.
    virtual void RebuildFontAtlas();
    // Identifiers start at 0 and are never reused; the texture is not owned.
    virtual std::intptr_t BindTexture(const Framework::Texture2D& texture, bool isPixelArt);
    virtual void UnbindTexture(std::intptr_t textureId);
    virtual void BeforeLayout(const Framework::GameTime& gameTime);
    // Ends the Dear ImGui frame and renders it.
    virtual void AfterLayout();

    ImGuiContext* Context() const { return context; }
    std::size_t BoundTextureCount() const { return loadedTextures.size(); }
    bool IsBound(std::intptr_t textureId) const { return loadedTextures.contains(textureId); }
    std::optional<std::intptr_t> FontTextureId() const { return fontTextureId; }
    int VertexBufferSize() const { return vertexBufferSize; }
    int IndexBufferSize() const { return indexBufferSize; }
    const Framework::VertexBuffer* VertexBuffer() const { return vertexBuffer.get(); }
    const Framework::IndexBuffer* IndexBuffer() const { return indexBuffer.get(); }

    // What reaches Dear ImGui as typed text: everything but the tab and control characters.
    static bool IsTypedText(char32_t character);
    // Dear ImGui's clipboard, which is the system's (SDL's).
    static void SetClipboardText(void* userData, const char* text);
    static const char* GetClipboardText(void* userData);

    // Renders draw data made elsewhere; throws std::runtime_error when a command names an
    // unbound texture or an index beyond its list's vertices.
    void RenderDrawData(ImDrawData& drawData);

protected:
    virtual void SetupInput();
    virtual Framework::BasicEffect& UpdateEffect(const Framework::Texture2D& texture);
    virtual void UpdateInput();

private:
    struct Tex2D {
        bool isPixelArt;
        const Framework::Texture2D* texture;
    };

    void UpdateBuffers(ImDrawData& drawData);
    void RenderCommandLists(ImDrawData& drawData);

    Framework::Game* game;
    Framework::GraphicsDevice* graphicsDevice;
    ImGuiContext* context = nullptr;
    std::unique_ptr<Framework::BasicEffect> effect;
    Framework::RasterizerState rasterizerState;
    std::vector<std::uint8_t> vertexData;
    std::unique_ptr<Framework::VertexBuffer> vertexBuffer;
    int vertexBufferSize = 0;
    std::vector<std::uint8_t> indexData;
    std::unique_ptr<Framework::IndexBuffer> indexBuffer;
    int indexBufferSize = 0;
    std::unordered_map<std::intptr_t, Tex2D> loadedTextures;
    std::intptr_t textureId = 0;
    std::optional<std::intptr_t> fontTextureId;
    std::unique_ptr<Framework::Texture2D> fontTexture;
    int scrollWheelValue = 0;
    std::vector<int> keys;
    int textInputToken = -1;
    // The last text read from the clipboard: Dear ImGui keeps the pointer until the next read.
    std::string clipboard;
};

} // namespace Glue
