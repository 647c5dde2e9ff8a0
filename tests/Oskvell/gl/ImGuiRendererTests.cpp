/*
 * Checks how a Dear ImGui renderer behaves on a real graphics device: font loading, texture
 * identifiers, buffer growth, device state, bad draw data, input, clipboard and large frames.
 * Tests on the fixture share one shape: input events go to the static Keyboard, Mouse and
 * TextInput handlers, BeforeLayout opens the frame and takes that input in, ImGui calls add
 * content, and AfterLayout closes and draws it. Where a test needs the drawing step by itself, it
 * calls ImGui::Render and then RenderDrawData in place of AfterLayout. Results are read from
 * ImGui's IO and draw data, the renderer's accessors or the back buffer's pixels.
 */
#include "alloc/AllocationCounter.h"
#include "OskvellGLTestGame.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "TextInput.h"
#include "VertexBuffer.h"
#include "renderer/FontLoader.h"
#include "renderer/ImGuiRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>
#include <stdexcept>

using Glue::ImGuiRenderer;
using OskvellGL::TestGame;

namespace {

// Member order matters: the device reference and the renderer are both initialised from the game,
// so the game must come first. Destruction runs backwards, so the renderer goes while its game
// still exists.
struct RendererFixture : ::testing::Test {
    TestGame game{200, 150};
    Framework::GraphicsDevice& device = game.GraphicsDevice();
    ImGuiRenderer renderer{&game};
    Framework::GameTime time{Framework::TimeSpan(), Framework::TimeSpan::FromTicks(166'666)};

    RendererFixture()
    {
        // Keyboard and mouse state is static and outlives a fixture, so a key left down by one
        // test would otherwise show up in the next.
        Framework::Keyboard::Reset();
        Framework::Mouse::Reset();
        Glue::FontLoader::LoadFonts(renderer);
    }

    // One frame whose only content is a filled rectangle on the foreground.
    void RectangleFrame(ImVec2 from, ImVec2 to, ImU32 colour)
    {
        renderer.BeforeLayout(time);
        ImGui::GetForegroundDrawList()->AddRectFilled(from, to, colour);
        renderer.AfterLayout();
    }

    // Feeds one event to both handlers, as a window would, so a key press reaches the text path as
    // well as the key state.
    static void Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        Framework::Keyboard::HandleEvent(e);
        Framework::TextInput::HandleEvent(e);
    }
};

} // namespace

TEST(ImGuiRendererArguments, AGameIsRequired)
{
    try {
        ImGuiRenderer renderer(nullptr);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\"game\""), std::string::npos) << e.what();
    }
}

TEST_F(RendererFixture, FontIsTheBuiltInOneAtSixteenPixels)
{
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ASSERT_EQ(atlas.Fonts.Size, 1);
    ASSERT_EQ(atlas.ConfigData.Size, 1);
    const ImFontConfig& config = atlas.ConfigData[0];
    EXPECT_EQ(config.SizePixels, 16.0f);
    EXPECT_EQ(config.OversampleH, 2);
    EXPECT_EQ(config.OversampleV, 2);
    EXPECT_TRUE(config.PixelSnapH);
    EXPECT_FALSE(config.MergeMode);
    // Compares addresses, not contents: the atlas configuration must point at the loader's own
    // table. The contents are checked just below.
    EXPECT_EQ(config.GlyphRanges, Glue::FontLoader::codepages);
    // Inclusive first and last pairs, ended by a zero. The omega looked up below, 0x03A9, lies in
    // the pair 0x0370 to 0x1E00, while 0x4E00 lies in none and so must have no glyph.
    const ImWchar expected[] = {0x0020, 0x00FF, 0x0100, 0x0180, 0x0370, 0x1E00, 0x2026, 0x2026, 0};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), Glue::FontLoader::codepages));
    EXPECT_NE(atlas.Fonts[0]->FindGlyphNoFallback(0x03A9), nullptr); // Greek capital omega
    EXPECT_NE(atlas.Fonts[0]->FindGlyphNoFallback(0x2026), nullptr); // the ellipsis
    EXPECT_EQ(atlas.Fonts[0]->FindGlyphNoFallback(0x4E00), nullptr);

    // The first identifier handed out is 0, and Dear ImGui carries it as it is.
    ASSERT_TRUE(renderer.FontTextureId());
    EXPECT_EQ(*renderer.FontTextureId(), 0);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(atlas.TexID), 0);
    EXPECT_TRUE(renderer.IsBound(0));
    // The atlas no longer holds its pixels in main memory once the font texture exists.
    EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);
}

TEST_F(RendererFixture, TextureIdentifiersAreNeverReused)
{
    Framework::Texture2D a(device, 4, 4);
    // Binding the same texture twice yields two identifiers. If the first is 1, the second is 2,
    // and after 1 is unbound the next is 3, so a stale identifier can't come to mean another
    // texture.
    const std::intptr_t first = renderer.BindTexture(a, false);
    const std::intptr_t second = renderer.BindTexture(a, true);
    EXPECT_EQ(second, first + 1);
    renderer.UnbindTexture(first);
    EXPECT_FALSE(renderer.IsBound(first));
    EXPECT_EQ(renderer.BindTexture(a, false), second + 1);
}

TEST_F(RendererFixture, BuffersGrowByHalfAndNeverShrinkAndAnEmptyFrameLeavesThem)
{
    renderer.BeforeLayout(time);
    renderer.AfterLayout();
    // A frame with nothing to draw creates no buffer at all, so callers of VertexBuffer must
    // expect null.
    EXPECT_EQ(renderer.VertexBufferSize(), 0);
    EXPECT_EQ(renderer.VertexBuffer(), nullptr);

    RectangleFrame({10, 10}, {50, 40}, IM_COL32(255, 0, 0, 255));
    const ImDrawData& data = *ImGui::GetDrawData();
    // One plain rectangle is 4 vertices and 6 indices, so the sizes become 6 and 9.
    EXPECT_EQ(renderer.VertexBufferSize(), static_cast<int>(data.TotalVtxCount * 1.5));
    EXPECT_EQ(renderer.IndexBufferSize(), static_cast<int>(data.TotalIdxCount * 1.5));
    const Framework::VertexBuffer* buffer = renderer.VertexBuffer();
    // Two floats of position, two of texture coordinates and a four-byte colour: 8 + 8 + 4 = 20
    // bytes, the layout of ImDrawVert.
    EXPECT_EQ(buffer->Declaration().VertexStride(), 20);
    const int size = renderer.VertexBufferSize();

    renderer.BeforeLayout(time);
    renderer.AfterLayout();
    EXPECT_EQ(renderer.VertexBuffer(), buffer);
    EXPECT_EQ(renderer.VertexBufferSize(), size);
}

TEST_F(RendererFixture, DrawsWithItsStatesAndRestoresTheRectangles)
{
    // Deliberately smaller than the 200 by 150 back buffer and offset from its corner, so a
    // renderer that left its own rectangles behind would be noticed.
    const Framework::Viewport before(5, 6, 70, 80);
    const Framework::Rectangle scissor(1, 2, 30, 40);
    device.SetViewport(before);
    device.SetScissorRectangle(scissor);
    device.Clear(Framework::Color::Black());
    RectangleFrame({10, 10}, {50, 40}, IM_COL32(255, 0, 0, 128));
    EXPECT_EQ(device.Viewport().Bounds(), before.Bounds());
    EXPECT_EQ(device.ScissorRectangle(), scissor);
    // Unlike the two rectangles, these states are not put back: after the frame the device still
    // holds the ones the renderer drew with.
    EXPECT_EQ(device.RasterizerState().CullMode, Framework::CullMode::None);
    EXPECT_TRUE(device.RasterizerState().ScissorTestEnable);
    EXPECT_EQ(device.DepthStencilState(), Framework::DepthStencilState::DepthRead());
    EXPECT_EQ(device.BlendState(), Framework::BlendState::NonPremultiplied());

    const auto pixels = OskvellGL::ReadBackBuffer(device);
    // Pixels are stored row by row, 200 to a row: (30, 25) is element 25 * 200 + 30 = 5030.
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 200 + x]; };
    // Half-transparent red over black, not premultiplied: about half red.
    EXPECT_NEAR(at(30, 25).R, 128, 2);
    EXPECT_EQ(at(30, 25).G, 0);
    // Just outside the rectangle, past its right edge at 50 and then below its bottom edge at 40,
    // the clear colour must remain.
    EXPECT_EQ(at(60, 25).R, 0);
    EXPECT_EQ(at(30, 45).R, 0);
}

TEST_F(RendererFixture, ACommandNamingAnUnboundTextureFailsTheFrame)
{
    renderer.BeforeLayout(time);
    ImGui::GetForegroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(std::intptr_t{77}), {0, 0}, {10, 10});
    // Closing the frame here leaves only the drawing inside the try block, so the error can come
    // from nowhere else.
    ImGui::Render();
    try {
        renderer.RenderDrawData(*ImGui::GetDrawData());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not find a texture with id '77', please check your bindings");
    }
    // Identifier 0 is a texture like any other.
    Framework::Texture2D texture(device, 2, 2);
    renderer.UnbindTexture(0);
    EXPECT_FALSE(renderer.IsBound(0));
}

TEST_F(RendererFixture, AnIndexBeyondItsListsVerticesFailsTheFrame)
{
    renderer.BeforeLayout(time);
    ImGui::GetForegroundDrawList()->AddRectFilled({0, 0}, {10, 10}, IM_COL32_WHITE);
    ImGui::Render();
    ImDrawData& data = *ImGui::GetDrawData();
    // Dear ImGui puts the foreground list last, so this is the list that received the rectangle.
    ImDrawList& list = *data.CmdLists[data.CmdListsCount - 1];
    // Valid indices run from 0 to Size - 1, so Size is the smallest bad one. With the rectangle's
    // 4 vertices the last index becomes 4, and the message must say "vertex 4".
    list.IdxBuffer[list.IdxBuffer.Size - 1] = static_cast<ImDrawIdx>(list.VtxBuffer.Size);
    try {
        renderer.RenderDrawData(data);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("vertex " + std::to_string(list.VtxBuffer.Size)), std::string::npos)
            << e.what();
    }
}

TEST_F(RendererFixture, KeysModifiersTextAndWheelReachDearImGui)
{
    const ImGuiIO& io = ImGui::GetIO();
    // Pairs each ImGui key with the key code the renderer maps it to. The code is also the
    // position in KeysDown, which is why Tab is looked up as KeysDown[9] below.
    const std::pair<ImGuiKey, int> table[] = {
        {ImGuiKey_Tab, 9},       {ImGuiKey_LeftArrow, 37}, {ImGuiKey_RightArrow, 39}, {ImGuiKey_UpArrow, 38},
        {ImGuiKey_DownArrow, 40}, {ImGuiKey_PageUp, 33},   {ImGuiKey_PageDown, 34},   {ImGuiKey_Home, 36},
        {ImGuiKey_End, 35},       {ImGuiKey_Delete, 46},   {ImGuiKey_Backspace, 8},   {ImGuiKey_Enter, 13},
        {ImGuiKey_Escape, 27},    {ImGuiKey_A, 65},        {ImGuiKey_C, 67},          {ImGuiKey_V, 86},
        {ImGuiKey_X, 88},         {ImGuiKey_Y, 89},        {ImGuiKey_Z, 90}};
    for (const auto& [key, code] : table)
        EXPECT_EQ(io.KeyMap[key], code) << key;
    // Dear ImGui treats -1 as a key that isn't mapped.
    EXPECT_EQ(io.KeyMap[ImGuiKey_Insert], -1);
    EXPECT_EQ(io.KeyMap[ImGuiKey_Space], -1);
    EXPECT_EQ(io.KeyMap[ImGuiKey_KeyPadEnter], -1);

    Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    Key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 3;
    Framework::Mouse::HandleEvent(wheel);
    renderer.BeforeLayout(time);
    EXPECT_TRUE(io.KeysDown[9]);
    EXPECT_TRUE(io.KeyShift);
    EXPECT_FALSE(io.KeyCtrl);
    EXPECT_FALSE(io.KeyAlt);
    // Must be read before AfterLayout, because Dear ImGui clears the wheel when a frame ends.
    EXPECT_EQ(io.MouseWheel, 1.0f);
    EXPECT_EQ(io.DisplaySize.x, 200.0f);
    EXPECT_EQ(io.DisplaySize.y, 150.0f);
    renderer.AfterLayout();
    Key(SDL_KEYUP, SDLK_TAB, SDL_SCANCODE_TAB);
    Key(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    renderer.BeforeLayout(time);
    EXPECT_EQ(io.MouseWheel, 0.0f); // three notches moved the wheel once
    EXPECT_FALSE(io.KeyShift);
    renderer.AfterLayout();

    // Typed text reaches a focused field without its tab.
    static char buffer[16] = "";
    const auto field = [&](bool focus) {
        renderer.BeforeLayout(time);
        ImGui::Begin("field");
        if (focus)
            ImGui::SetKeyboardFocusHere();
        // A field that would take a tab: none arrives.
        ImGui::InputText("##text", buffer, sizeof buffer, ImGuiInputTextFlags_AllowTabInput);
        ImGui::End();
        renderer.AfterLayout();
    };
    // Focus asked for in one frame takes effect in the next, so a second frame has to pass before
    // the field accepts text.
    field(true);
    field(false);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "a\tb");
    Framework::TextInput::HandleEvent(text);
    field(false);
    EXPECT_STREQ(buffer, "ab");
}

TEST_F(RendererFixture, ASteadyFrameAllocatesNothing)
{
    // Warm-up: the first frames may grow buffers and lists. The measured frame then draws the same
    // rectangle, so it needs no more room than they already have.
    for (int i = 0; i < 3; ++i)
        RectangleFrame({10, 10}, {50, 40}, IM_COL32(0, 255, 0, 255));
    TestSupport::AllocationCounter counter;
    renderer.BeforeLayout(time);
    EXPECT_EQ(counter.Allocations(), 0);
    ImGui::GetForegroundDrawList()->AddRectFilled({10, 10}, {50, 40}, IM_COL32(0, 255, 0, 255));
    // AfterLayout is split into its two halves so that a failed count shows which stage allocated.
    ImGui::Render();
    EXPECT_EQ(counter.Allocations(), 0);
    renderer.RenderDrawData(*ImGui::GetDrawData());
    EXPECT_EQ(counter.Allocations(), 0);
}

TEST_F(RendererFixture, ACharacterArrivesWithTheKeyThatMadeItAndControlCharactersStayOut)
{
    static char buffer[32] = "";
    const auto field = [&](bool focus) {
        renderer.BeforeLayout(time);
        ImGui::Begin("field");
        if (focus)
            ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##text", buffer, sizeof buffer);
        ImGui::End();
        renderer.AfterLayout();
    };
    field(true);
    field(false);
    // A window's order: the key goes down, its text follows, the key comes up.
    const struct {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        const char* text;
    } typed[] = {{SDLK_a, SDL_SCANCODE_A, "a"},
                 {SDLK_x, SDL_SCANCODE_X, "X"},
                 {SDLK_2, SDL_SCANCODE_2, "\xC3\xA9"}, // é, from a dead key
                 {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, "\x01\x7F\xC2\x85"}}; // control characters only
    for (const auto& key : typed) {
        // Each entry gets one frame with its key down and one with it up. A character must appear
        // once, taken from the text event: a second one made from the key press would double it,
        // and the 2 key must give é rather than 2.
        Key(SDL_KEYDOWN, key.sym, key.scancode);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::strcpy(text.text.text, key.text);
        Framework::TextInput::HandleEvent(text);
        field(false);
        Key(SDL_KEYUP, key.sym, key.scancode);
        field(false);
    }
    EXPECT_STREQ(buffer, "aX\xC3\xA9");
    for (const char32_t c : {U'a', U' ', U'\u00A0', U'\u2026', U'\U0001F600'})
        EXPECT_TRUE(ImGuiRenderer::IsTypedText(c)) << static_cast<unsigned>(c);
    for (const char32_t c : {U'\t', U'\r', U'\b', U'\x1B', U'\x7F', U'\u0085', U'\0'})
        EXPECT_FALSE(ImGuiRenderer::IsTypedText(c)) << static_cast<unsigned>(c);
}

TEST_F(RendererFixture, DearImGuisClipboardIsTheSystems)
{
    ImGuiIO& io = ImGui::GetIO();
    ASSERT_NE(io.SetClipboardTextFn, nullptr);
    ASSERT_NE(io.GetClipboardTextFn, nullptr);
    // Calls the hook directly, then asks SDL, to show the text left Dear ImGui. SDL hands back a
    // copy that the caller must free.
    io.SetClipboardTextFn(io.ClipboardUserData, "from the tool");
    char* system = SDL_GetClipboardText();
    EXPECT_STREQ(system, "from the tool");
    SDL_free(system);
    // Now the other way round: the text changes behind the renderer's back, so a getter answering
    // from a remembered copy would fail.
    ASSERT_EQ(SDL_SetClipboardText("from another program"), 0);
    EXPECT_STREQ(io.GetClipboardTextFn(io.ClipboardUserData), "from another program");

    // Dear ImGui's own copy reaches the system too.
    renderer.BeforeLayout(time);
    ImGui::SetClipboardText("copied");
    renderer.AfterLayout();
    system = SDL_GetClipboardText();
    EXPECT_STREQ(system, "copied");
    SDL_free(system);
}

TEST_F(RendererFixture, AFrameOfMoreVerticesThanSixteenBitIndicesReachIsDrawnWhole)
{
    // This flag tells Dear ImGui that it may give a draw command a vertex offset, which lets
    // 16-bit indices start again from zero partway through a list.
    EXPECT_TRUE(ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset);
    // 20,000 rectangles of 4 vertices: the last ones lie past vertex 65,535 of the list.
    device.Clear(Framework::Color::Black());
    renderer.BeforeLayout(time);
    ImDrawList* list = ImGui::GetForegroundDrawList();
    for (int i = 0; i < 19'999; ++i)
        list->AddRectFilled(ImVec2(0, 0), ImVec2(1, 1), IM_COL32(0, 0, 255, 255));
    // The last rectangle starts at vertex 19,999 * 4 = 79,996. Cut to 16 bits without an offset,
    // that would be 14,460, a vertex of one of the blue rectangles, and no green would appear
    // here.
    list->AddRectFilled(ImVec2(100, 50), ImVec2(120, 70), IM_COL32(0, 255, 0, 255));
    renderer.AfterLayout();
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 65'536);
    const auto pixels = OskvellGL::ReadBackBuffer(device);
    // The pixel (110, 60), in the middle of the green rectangle. Pixel 0 below is the single one
    // the blue rectangles cover.
    EXPECT_EQ(pixels[60 * 200 + 110], Framework::Color(0, 255, 0, 255));
    EXPECT_EQ(pixels[0], Framework::Color(0, 0, 255, 255));
}
