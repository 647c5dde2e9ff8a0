/*
 * Runs a Dear ImGui context on the framework's graphics device. BeforeLayout sets the time step,
 * copies keyboard and mouse state and opens the frame; the caller then builds its windows, and
 * AfterLayout closes the frame and draws it. Drawing packs the draw lists into one vertex and one
 * index buffer, then goes through them command by command under each clip rectangle. Textures
 * travel as integer identifiers from BindTexture and are looked up at draw time, so a texture must
 * stay alive and bound until the frame naming it is rendered. RebuildFontAtlas has to run before
 * the first frame.
 */
#include "renderer/ImGuiRenderer.h"

#include "BasicEffect.h"
#include "Game.h"
#include "GraphicsDevice.h"
#include "IndexBuffer.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "TextInput.h"
#include "Texture2D.h"
#include "VertexBuffer.h"

#include <SDL.h>
#include <imgui.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace Glue {

// Declaration describes this layout with fixed offsets and a stride of 20, so a vertex type of
// another size must stop the build.
static_assert(sizeof(ImDrawVert) == 20, "Dear ImGui's vertex is 20 bytes");
// The index buffer is created with SixteenBits elements, so 32-bit indices must not compile.
static_assert(sizeof(ImDrawIdx) == 2, "Dear ImGui's indices are 16-bit");

namespace {

using Framework::Keys;

// Restores the device's viewport and scissor rectangle however the rendering ends.
struct RectanglesKept {
    Framework::GraphicsDevice& device;
    Framework::Viewport viewport;
    Framework::Rectangle scissor;
    explicit RectanglesKept(Framework::GraphicsDevice& device)
        : device(device), viewport(device.Viewport()), scissor(device.ScissorRectangle())
    {
    }
    // Runs on exceptions too, as RenderCommandLists can throw with a command's clip rectangle
    // still set. The blend, depth and rasterizer states set by RenderDrawData are not put back.
    ~RectanglesKept()
    {
        device.SetViewport(viewport);
        device.SetScissorRectangle(scissor);
    }
};

// The context current while the renderer works, whatever another renderer left current.
struct ContextMadeCurrent {
    // There is no destructor, so the context stays current after the enclosing function returns;
    // windows built after BeforeLayout land in it.
    explicit ContextMadeCurrent(ImGuiContext* context) { ImGui::SetCurrentContext(context); }
};

ImTextureID ToTextureId(std::intptr_t id)
{
    return reinterpret_cast<ImTextureID>(id);
}

std::intptr_t FromTextureId(ImTextureID id)
{
    return reinterpret_cast<std::intptr_t>(id);
}

} // namespace

const Framework::VertexDeclaration& ImGuiRenderer::Declaration()
{
    using Framework::VertexElementFormat;
    using Framework::VertexElementUsage;
    // Two 4-byte floats of position put the texture coordinate at 8, two more put the colour at
    // 16, and its 4 bytes complete the stride of 20.
    static const Framework::VertexDeclaration declaration(
        20, {{0, VertexElementFormat::Vector2, VertexElementUsage::Position, 0},
             {8, VertexElementFormat::Vector2, VertexElementUsage::TextureCoordinate, 0},
             {16, VertexElementFormat::Color, VertexElementUsage::Color, 0}});
    return declaration;
}

ImGuiRenderer::ImGuiRenderer(Framework::Game* game) : game(game), graphicsDevice(nullptr)
{
    // Checked before the context exists, because a constructor that throws does not run the
    // destructor that would destroy it.
    if (!game)
        throw std::invalid_argument("ImGuiRenderer needs a game: the argument \"game\" is null.");
    keys.reserve(32);
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    // The tool lays its windows out in code every frame, so nothing needs keeping; a settings
    // file in the working folder would be read and written by every copy running at once.
    ImGui::GetIO().IniFilename = nullptr;
    graphicsDevice = &game->GraphicsDevice();
    // Dear ImGui does not promise one winding order for its triangles, so culling could drop some
    // of them.
    rasterizerState.CullMode = Framework::CullMode::None;
    rasterizerState.FillMode = Framework::FillMode::Solid;
    // Without the scissor test, the clip rectangle set for each command would have no effect.
    rasterizerState.ScissorTestEnable = true;
    rasterizerState.DepthBias = 0.0f;
    rasterizerState.SlopeScaleDepthBias = 0.0f;
    // During construction a virtual call reaches this class's own SetupInput, not the override of
    // a derived class.
    SetupInput();
}

ImGuiRenderer::~ImGuiRenderer()
{
    // The subscription ends first, since its callback holds the raw context pointer and would
    // otherwise write into a destroyed context. A negative token means nothing was subscribed.
    if (textInputToken >= 0)
        Framework::TextInput::Unsubscribe(textInputToken);
    // Clears the current context only if it is this one, so another renderer's context stays
    // current.
    if (ImGui::GetCurrentContext() == context)
        ImGui::SetCurrentContext(nullptr);
    ImGui::DestroyContext(context);
}

// Fills KeyMap, which tells Dear ImGui the KeysDown index of each of its keys, and the keys list,
// which UpdateInput polls every frame. A new key has to go through map to get into both; the
// modifiers are read separately.
void ImGuiRenderer::SetupInput()
{
    ImGuiIO& io = ImGui::GetIO();
    const auto map = [&](ImGuiKey imguiKey, Keys key) {
        io.KeyMap[imguiKey] = static_cast<int>(key);
        keys.push_back(static_cast<int>(key));
    };
    map(ImGuiKey_Tab, Keys::Tab);
    map(ImGuiKey_LeftArrow, Keys::Left);
    map(ImGuiKey_RightArrow, Keys::Right);
    map(ImGuiKey_UpArrow, Keys::Up);
    map(ImGuiKey_DownArrow, Keys::Down);
    map(ImGuiKey_PageUp, Keys::PageUp);
    map(ImGuiKey_PageDown, Keys::PageDown);
    map(ImGuiKey_Home, Keys::Home);
    map(ImGuiKey_End, Keys::End);
    map(ImGuiKey_Delete, Keys::Delete);
    map(ImGuiKey_Backspace, Keys::Back);
    map(ImGuiKey_Enter, Keys::Enter);
    map(ImGuiKey_Escape, Keys::Escape);
    map(ImGuiKey_A, Keys::A);
    map(ImGuiKey_C, Keys::C);
    map(ImGuiKey_V, Keys::V);
    map(ImGuiKey_X, Keys::X);
    map(ImGuiKey_Y, Keys::Y);
    map(ImGuiKey_Z, Keys::Z);

    // A window sends the key before the character it makes, so the key says nothing about
    // whether it is text: the control characters of the editing keys are what is left out.
    ImGuiContext* own = context;
    // The callback can run while another context is current, so it switches to its own and back
    // around adding the character.
    textInputToken = Framework::TextInput::Subscribe([own](char32_t character, Keys) {
        if (!IsTypedText(character))
            return;
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(own);
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned int>(character));
        ImGui::SetCurrentContext(previous);
    });

    io.SetClipboardTextFn = &SetClipboardText;
    io.GetClipboardTextFn = &GetClipboardText;
    // GetClipboardText casts this pointer back to the renderer, so the renderer has to stay at one
    // address while the context lives.
    io.ClipboardUserData = this;
    // Draw lists longer than 16-bit indices reach are split by vertex offset, which
    // RenderCommandLists draws by.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;

    // Gives the atlas a font even when no other is loaded before RebuildFontAtlas.
    io.Fonts->AddFontDefault();
}

// Drops 0x00 to 0x1F, 0x7F and 0x80 to 0x9F. Backspace (0x08) and Tab (0x09) thus act only through
// KeysDown, while 'A' (0x41) and 0xA0 pass.
bool ImGuiRenderer::IsTypedText(char32_t character)
{
    return character >= 0x20 && character != 0x7F && !(character >= 0x80 && character < 0xA0);
}

void ImGuiRenderer::SetClipboardText(void*, const char* text)
{
    SDL_SetClipboardText(text ? text : "");
}

// SDL hands over an allocated string that must go back through SDL_free; copying it into the
// member first keeps the returned pointer valid. A null result becomes empty text.
const char* ImGuiRenderer::GetClipboardText(void* userData)
{
    auto& renderer = *static_cast<ImGuiRenderer*>(userData);
    char* text = SDL_GetClipboardText();
    renderer.clipboard = text ? text : "";
    SDL_free(text);
    return renderer.clipboard.c_str();
}

// The new texture is created and filled before the old binding is dropped, so a failure there
// leaves the old font in use. The old binding goes before fontTexture is replaced, so
// loadedTextures does not point at a destroyed texture.
void ImGuiRenderer::RebuildFontAtlas()
{
    ContextMadeCurrent current(context);
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    auto texture = std::make_unique<Framework::Texture2D>(*graphicsDevice, width, height, false,
                                                          Framework::SurfaceFormat::Color);
    // Four bytes a pixel: a 512 by 64 atlas takes 512 * 64 * 4 = 131072 bytes. The cast on the
    // width makes the whole product a size_t.
    texture->SetBytes(0, std::nullopt, pixels, static_cast<std::size_t>(width) * height * 4, 4);
    if (fontTextureId)
        UnbindTexture(*fontTextureId);
    fontTextureId = BindTexture(*texture, false);
    fontTexture = std::move(texture);
    io.Fonts->SetTexID(ToTextureId(*fontTextureId));
    // The texture holds the pixels now, so the atlas's CPU copy can go; the pixels pointer is
    // invalid from here on.
    io.Fonts->ClearTexData();
}

std::intptr_t ImGuiRenderer::BindTexture(const Framework::Texture2D& texture, bool isPixelArt)
{
    // As the counter only rises, a stale identifier fails the lookup in RenderCommandLists instead
    // of drawing some later texture.
    const std::intptr_t id = textureId++;
    if (!loadedTextures.emplace(id, Tex2D{isPixelArt, &texture}).second)
        throw std::logic_error("The texture identifier " + std::to_string(id) + " is bound already.");
    return id;
}

void ImGuiRenderer::UnbindTexture(std::intptr_t id)
{
    // Erasing an unknown identifier does nothing, so unbinding twice has no effect.
    loadedTextures.erase(id);
}

void ImGuiRenderer::BeforeLayout(const Framework::GameTime& gameTime)
{
    ContextMadeCurrent current(context);
    // Dear ImGui refuses a frame of no time; a draw without an update step gets a tick.
    const double seconds = static_cast<double>(gameTime.ElapsedGameTime.Ticks()) / 10'000'000.0;
    // With 10,000,000 ticks a second, 166,667 ticks give about 0.0167 s; zero or negative time
    // becomes 1e-7 s, one tick.
    ImGui::GetIO().DeltaTime = seconds > 0.0 ? static_cast<float>(seconds) : 1e-7f;
    // Must come before NewFrame, which works out clicks and key presses from the state stored in
    // io.
    UpdateInput();
    ImGui::NewFrame();
}

void ImGuiRenderer::UpdateInput()
{
    ImGuiIO& io = ImGui::GetIO();
    const Framework::KeyboardState keyboard = Framework::Keyboard::GetState();
    const Framework::MouseState mouse = Framework::Mouse::GetState();
    for (int code : keys)
        io.KeysDown[code] = keyboard.IsKeyDown(static_cast<Keys>(code));
    io.KeyShift = keyboard.IsKeyDown(Keys::LeftShift) || keyboard.IsKeyDown(Keys::RightShift);
    io.KeyCtrl = keyboard.IsKeyDown(Keys::LeftControl) || keyboard.IsKeyDown(Keys::RightControl);
    io.KeyAlt = keyboard.IsKeyDown(Keys::LeftAlt) || keyboard.IsKeyDown(Keys::RightAlt);
    io.KeySuper = keyboard.IsKeyDown(Keys::LeftWindows) || keyboard.IsKeyDown(Keys::RightWindows);

    const Framework::PresentationParameters& presentation = graphicsDevice->PresentationParameters();
    io.DisplaySize = ImVec2(static_cast<float>(presentation.BackBufferWidth),
                            static_cast<float>(presentation.BackBufferHeight));
    // A scale of 1 keeps layout, mouse position and back buffer in the same pixel units.
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    io.MousePos = ImVec2(static_cast<float>(mouse.X), static_cast<float>(mouse.Y));
    io.MouseDown[0] = mouse.LeftButton == Framework::ButtonState::Pressed;
    io.MouseDown[1] = mouse.RightButton == Framework::ButtonState::Pressed;
    io.MouseDown[2] = mouse.MiddleButton == Framework::ButtonState::Pressed;
    // The wheel value is a running total, so the step is its change since the last frame, and just
    // the sign counts: from 240 to 480 gives 1, no change gives 0.
    const int scrollDelta = mouse.ScrollWheelValue - scrollWheelValue;
    io.MouseWheel = scrollDelta > 0 ? 1.0f : scrollDelta < 0 ? -1.0f : 0.0f;
    scrollWheelValue = mouse.ScrollWheelValue;
}

void ImGuiRenderer::AfterLayout()
{
    ContextMadeCurrent current(context);
    // Render finishes the frame's draw lists; the draw data it leaves stays valid until the next
    // NewFrame.
    ImGui::Render();
    RenderDrawData(*ImGui::GetDrawData());
}

void ImGuiRenderer::RenderDrawData(ImDrawData& drawData)
{
    Framework::GraphicsDevice& device = *graphicsDevice;
    RectanglesKept kept(device);
    device.SetBlendFactor(Framework::Color::White());
    // Dear ImGui's colours carry straight alpha, not multiplied into red, green and blue, so they
    // need this blend state.
    device.SetBlendState(Framework::BlendState::NonPremultiplied());
    device.SetRasterizerState(rasterizerState);
    device.SetDepthStencilState(Framework::DepthStencilState::DepthRead());
    // Changes the clip rectangles in place to framebuffer pixels. UpdateInput's scale of 1 leaves
    // them as they are, but draw data made elsewhere may bring another.
    drawData.ScaleClipRects(drawData.FramebufferScale);
    const Framework::PresentationParameters& presentation = device.PresentationParameters();
    Framework::Viewport viewport(0, 0, presentation.BackBufferWidth, presentation.BackBufferHeight);
    viewport.MinDepth = 0.0f;
    viewport.MaxDepth = 1.0f;
    device.SetViewport(viewport);
    // Has to precede RenderCommandLists, which draws from the buffers filled here.
    UpdateBuffers(drawData);
    RenderCommandLists(drawData);
}

void ImGuiRenderer::UpdateBuffers(ImDrawData& drawData)
{
    if (drawData.TotalVtxCount == 0)
        return;
    // Grows with half as much again to spare: 1000 vertices allocate room for 1500, so small
    // increases in later frames reuse the buffer. It does not shrink.
    if (drawData.TotalVtxCount > vertexBufferSize) {
        vertexBuffer.reset();
        vertexBufferSize = static_cast<int>(drawData.TotalVtxCount * 1.5);
        vertexBuffer = std::make_unique<Framework::VertexBuffer>(*graphicsDevice, Declaration(), vertexBufferSize,
                                                                 Framework::BufferUsage::None);
        vertexData.resize(static_cast<std::size_t>(vertexBufferSize) * sizeof(ImDrawVert));
    }
    if (drawData.TotalIdxCount > indexBufferSize) {
        indexBuffer.reset();
        indexBufferSize = static_cast<int>(drawData.TotalIdxCount * 1.5);
        indexBuffer = std::make_unique<Framework::IndexBuffer>(*graphicsDevice, Framework::IndexElementSize::SixteenBits,
                                                               indexBufferSize, Framework::BufferUsage::None);
        indexData.resize(static_cast<std::size_t>(indexBufferSize) * sizeof(ImDrawIdx));
    }
    std::size_t vertexOffset = 0;
    std::size_t indexOffset = 0;
    for (int n = 0; n < drawData.CmdListsCount; ++n) {
        const ImDrawList& list = *drawData.CmdLists[n];
        const std::size_t vertexBytes = static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert);
        const std::size_t indexBytes = static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx);
        // The CPU copies were sized from the totals, so lists larger than those totals would make
        // memcpy write past the end.
        if (vertexOffset + vertexBytes > vertexData.size() || indexOffset + indexBytes > indexData.size())
            throw std::runtime_error("Dear ImGui's draw lists hold more vertices or indices than their totals say.");
        if (vertexBytes)
            std::memcpy(vertexData.data() + vertexOffset, list.VtxBuffer.Data, vertexBytes);
        if (indexBytes)
            std::memcpy(indexData.data() + indexOffset, list.IdxBuffer.Data, indexBytes);
        vertexOffset += vertexBytes;
        indexOffset += indexBytes;
    }
    // Uploads the bytes filled for this frame, not the whole capacity.
    vertexBuffer->SetBytes(0, vertexData.data(), vertexOffset);
    if (indexOffset)
        indexBuffer->SetBytes(0, indexData.data(), indexOffset, sizeof(ImDrawIdx));
}

void ImGuiRenderer::RenderCommandLists(ImDrawData& drawData)
{
    if (drawData.TotalVtxCount == 0)
        return;
    Framework::GraphicsDevice& device = *graphicsDevice;
    device.SetVertexBuffer(vertexBuffer.get());
    device.SetIndexBuffer(indexBuffer.get());
    // Each command names its own place in its list (IdxOffset, VtxOffset): Dear ImGui moves the
    // dimmed background of a modal to the front of a list with the indices still at its end, so
    // a running offset would draw every command of that list with its neighbour's indices.
    int listVertexBase = 0;
    int listIndexBase = 0;
    for (int n = 0; n < drawData.CmdListsCount; ++n) {
        const ImDrawList& list = *drawData.CmdLists[n];
        for (int c = 0; c < list.CmdBuffer.Size; ++c) {
            const ImDrawCmd& command = list.CmdBuffer[c];
            const std::intptr_t id = FromTextureId(command.TextureId);
            const auto found = loadedTextures.find(id);
            if (found == loadedTextures.end())
                throw std::runtime_error("Could not find a texture with id '" + std::to_string(id) +
                                         "', please check your bindings");
            // The framework cannot check indices in a device buffer; here the CPU copy is at hand.
            const int count = static_cast<int>(command.ElemCount);
            const int first = static_cast<int>(command.IdxOffset);
            const int vertexBase = static_cast<int>(command.VtxOffset);
            if (first + count > list.IdxBuffer.Size)
                throw std::runtime_error("A Dear ImGui draw command reads past its list's " +
                                         std::to_string(list.IdxBuffer.Size) + " indices.");
            // Indices count from VtxOffset: index 5 with an offset of 70000 names vertex 70005 of
            // the list, which must be below the list's vertex count.
            for (int i = first; i < first + count; ++i) {
                if (list.IdxBuffer[i] + vertexBase >= list.VtxBuffer.Size)
                    throw std::runtime_error("A Dear ImGui draw command names vertex " +
                                             std::to_string(list.IdxBuffer[i] + vertexBase) + " of a list of " +
                                             std::to_string(list.VtxBuffer.Size) + " vertices.");
            }
            const ImVec4& clip = command.ClipRect;
            // ClipRect holds left, top, right and bottom, while the rectangle takes a size: (10,
            // 20, 110, 70) becomes x 10, y 20, width 100, height 50.
            device.SetScissorRectangle(Framework::Rectangle(static_cast<int>(clip.x), static_cast<int>(clip.y),
                                                            static_cast<int>(clip.z - clip.x),
                                                            static_cast<int>(clip.w - clip.y)));
            const Tex2D& record = found->second;
            // Point sampling keeps the edges of enlarged pixel art hard; everything else is
            // smoothed.
            device.SamplerStates()[0] =
                record.isPixelArt ? Framework::SamplerState::PointClamp() : Framework::SamplerState::LinearClamp();
            device.Textures()[0] = record.texture;
            Framework::BasicEffect& basic = UpdateEffect(*record.texture);
            // Fewer than three indices make no triangle, so nothing is drawn; six make two.
            if (count >= 3) {
                for (Framework::EffectPass& pass : basic.CurrentTechnique().Passes()) {
                    pass.Apply();
                    device.DrawIndexedPrimitives(Framework::PrimitiveType::TriangleList, listVertexBase + vertexBase,
                                                 listIndexBase + first, count / 3);
                }
            }
            if (record.isPixelArt)
                device.SamplerStates()[0] = Framework::SamplerState::LinearClamp();
        }
        // The lists lie back to back in the shared buffers: after a list of 100 vertices and 300
        // indices, the next one starts at vertex 100 and index 300.
        listVertexBase += list.VtxBuffer.Size;
        listIndexBase += list.IdxBuffer.Size;
    }
}

Framework::BasicEffect& ImGuiRenderer::UpdateEffect(const Framework::Texture2D& texture)
{
    // Created at the first draw and then reused, with its texture replaced for each command.
    if (!effect)
        effect = std::make_unique<Framework::BasicEffect>(*graphicsDevice);
    const ImGuiIO& io = ImGui::GetIO();
    effect->SetWorld(Framework::Matrix::Identity());
    effect->SetView(Framework::Matrix::Identity());
    // Passing the height as bottom and 0 as top puts y = 0 at the upper edge, growing downwards as
    // in Dear ImGui. The size comes from the current context.
    effect->SetProjection(
        Framework::Matrix::CreateOrthographicOffCenter(0.0f, io.DisplaySize.x, io.DisplaySize.y, 0.0f, -1.0f, 1.0f));
    effect->SetTextureEnabled(true);
    effect->SetTexture(&texture);
    effect->SetVertexColorEnabled(true);
    return *effect;
}

} // namespace Glue
