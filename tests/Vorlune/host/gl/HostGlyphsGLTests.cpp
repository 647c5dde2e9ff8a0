// The host as glyph host, drawn: a key binding's glyphed string shows the pad picture after a
// pad press and the key cap after a key press.
#include "LimeHost.h"

#include "InputEvents.h"
#include "RenderTarget2D.h"
#include "engine/input/layouts/UIControlsLayout.h"
#include "engine/ui/UIManager.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "graphics/BatchManagerDrawing.h"
#include "graphics/GlyphedString.h"
#include "graphics/sprites/SpriteCollection.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace HostTest;

namespace {

void Pump()
{
    SDL_Event polled;
    while (SDL_PollEvent(&polled))
        Framework::InputEvents::Process(polled);
}

class HostGlyphsGL : public LimeHost {
protected:
    // The test pumps the events itself, so it starts pad input as a running game would; SDL
    // drops pad events while no window has the keyboard focus, which an offscreen one never gets.
    HostGlyphsGL()
    {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        Framework::InputEvents::Initialize();
    }
    ~HostGlyphsGL() override { Framework::InputEvents::Shutdown(); }
    void Step() { host->Update(Frame(EngineSystem::stepTicks + 1)); }

    // The action key's binding for the input type used last, drawn at (4, 4) on black through
    // the host's batches; the glyph it chose comes back in `glyph`.
    std::vector<Framework::Color> DrawActionBinding(const Zividuz::Engine::ButtonGlyphDefinition*& glyph)
    {
        GameInput& input = *host->Input();
        Zividuz::Engine::GlyphedString text(*host, 8);
        text.Begin();
        host->Interface()->Layout().uiAction.GetCodeToGlyphedString(text.Sink(), input.IsInputType(InputType::GAMEPAD));
        glyph = nullptr;
        for (const auto& part : text.Parts())
            if (!part.isText)
                glyph = part.glyph;

        Framework::GraphicsDevice& device = host->GraphicsDevice();
        Zividuz::Graphics::BatchManager& batches = *host->Batches();
        Framework::RenderTarget2D target(device, width, height, false, Framework::SurfaceFormat::Color,
                                         Framework::DepthFormat::Depth24);
        device.SetRenderTarget(&target);
        device.Clear(Framework::ClearOptions::All, Framework::Color::Black(), 1.0f, 0);
        device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
        device.SetBlendState(Framework::BlendState::AlphaBlend());
        batches.CleanUp();
        batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
        batches.SetViewport({0, 0, width, height});
        batches.BeginLayer(static_cast<int>(Zividuz::Graphics::BatchLayer::UI_0));
        batches.UpdateRenderTargetMatrix();
        batches.BeginFastSpritePixel();
        batches.BeginText();
        Zividuz::Graphics::BatchManagerDrawing drawing(batches);
        text.DrawFrame(drawing, {4, 4}, Framework::Color::White(), 0);
        batches.EndText();
        batches.EndFastSpritePixel();
        batches.EndLayer();
        std::vector<Framework::Color> pixels(static_cast<std::size_t>(width * height));
        target.GetData(std::span<Framework::Color>(pixels));
        device.SetRenderTarget(nullptr);
        return pixels;
    }

    // The glyph's left piece drawn at the pen (4, 4) as its own picture, colour for colour.
    void ExpectLeftPieceAt4(const std::vector<Framework::Color>& pixels, const Zividuz::Engine::ButtonGlyphDefinition& glyph,
                            int columns)
    {
        const auto& frame = glyph.animation.at(0);
        const Zividuz::Graphics::Sprite& left = (*frame.sprite)[frame.left];
        const std::vector<Framework::Color> picture = left.GetData();
        const int w = static_cast<int>(left.Width()), h = static_cast<int>(left.Height());
        ASSERT_EQ(picture.size(), static_cast<std::size_t>(w * h));
        // The picture's pivot lies at the pen.
        const int ox = 4 - static_cast<int>(left.FractionPivot().X * static_cast<float>(w));
        const int oy = 4 - static_cast<int>(left.FractionPivot().Y * static_cast<float>(h));
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < std::min(w, columns); ++x) {
                const Framework::Color want = picture[static_cast<std::size_t>(y * w + x)];
                const Framework::Color got = pixels[static_cast<std::size_t>((oy + y) * width + ox + x)];
                differing += !Near(got, want);
            }
        EXPECT_EQ(differing, 0);
    }

    static constexpr int width = 96, height = 40;
};

} // namespace

TEST_F(HostGlyphsGL, TheActionBindingShowsThePadPictureAfterAPadPressAndTheKeyCapAfterAKeyPress)
{
    Load();
    GameInput& input = *host->Input();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Xbox Controller";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    Pump();
    struct Detach {
        int index;
        ~Detach() { SDL_JoystickDetachVirtual(index); }
    } detach{index};
    // SDL maps a pad of this name with its right stick's Y on the axis a virtual pad rests at
    // its minimum, and its left trigger on one resting at 0: put both at rest.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    SDL_JoystickSetVirtualAxis(joystick, 4, 0);
    SDL_JoystickSetVirtualAxis(joystick, 2, SDL_JOYSTICK_AXIS_MIN);
    Pump();
    Step();

    SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(id), SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    Pump();
    Step();
    SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(id), SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    Pump();
    Step();
    ASSERT_TRUE(input.IsInputType(InputType::GAMEPAD));
    const Zividuz::Engine::ButtonGlyphDefinition* glyph = nullptr;
    std::vector<Framework::Color> pixels = DrawActionBinding(glyph);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph, host->GetButtonGlyph(GameInput::platformGamepadExecute));
    EXPECT_TRUE(glyph->suffix.empty());
    ExpectLeftPieceAt4(pixels, *glyph, 1000);

    for (const bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_RETURN;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Pump();
        Step();
    }
    ASSERT_FALSE(input.IsInputType(InputType::GAMEPAD));
    pixels = DrawActionBinding(glyph);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph, host->GetButtonGlyph(GameKeyCode::Enter));
    EXPECT_FALSE(glyph->suffix.empty()); // a key cap with its label
    // The cap's left edge (the label starts further in).
    ExpectLeftPieceAt4(pixels, *glyph, 2);
    // The label is drawn inside the cap in white.
    int white = 0;
    for (const Framework::Color c : pixels)
        white += Near(c, Framework::Color::White());
    EXPECT_GT(white, 3);
}
