#include "engine/ui/UIManager.h"

#include "engine/host/EngineSystem.h"
#include "engine/input/GameInput.h"
#include "engine/input/InputType.h"
#include "engine/output/Out.h"
#include "engine/ui/Stylesheet.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIStates.h"
#include "graphics/BatchManager.h"
#include "GraphicsDevice.h"
#include "Platform.h"

#include <cmath>

namespace Zividuz::Engine::UI {

namespace {
constexpr int cursorLayer = 15;
constexpr int32_t hiddenCursorFrames = 4;
} // namespace

UIManager::UIManager(EngineSystem& engine)
    : engine(engine), input(engine), layout(*engine.KeyCombinations())
{
    controlsToDraw.reserve(200);
    clippedViewports.reserve(16);
}

UIManager::~UIManager() = default;

void UIManager::SetStates(UIStates* value)
{
    if (states)
        states->UIFinalize();
    states = value;
    if (states)
        states->UIInitialize();
    invalidMouseFrames = hiddenCursorFrames;
    if (states && stylesheet)
        states->SetStylesheet(*stylesheet);
}

void UIManager::SetStylesheet(UI::Stylesheet* value)
{
    if (value == stylesheet)
        return;
    stylesheet = value;
    if (!stylesheet)
        return;
    stylesheet->ReloadLocale();
    if (states)
        states->SetStylesheet(*stylesheet);
}

void UIManager::ReloadLocale()
{
    if (stylesheet)
        stylesheet->ReloadLocale();
    if (states && states->State())
        states->State()->ReloadLocale(true);
}

// Until the modal popup exists the message reaches the player through the console log.
void UIManager::ShowErrorPopup(std::string_view text)
{
    Out::Log(std::string(text));
}

ISoundSystem* UIManager::SoundSystem()
{
    return engine.SoundSystem();
}

const Localization* UIManager::CurrentLocalization() const
{
    return engine.Localization();
}

void UIManager::Update()
{
    layout.Scheme().Poll();
    if (!IsActive())
        return;

    const int32_t width = engine.PixelWidth();
    const int32_t height = engine.PixelHeight();
    if (width != pixelWidth || height != pixelHeight) {
        pixelWidth = width;
        pixelHeight = height;
        if (states)
            states->OnLayoutDirty();
    }

    const GameInput* gameInput = engine.Input();
    if (isInputActive && gameInput)
        input.UpdatePhysicsFrame(*gameInput, layout);

    if (!engine.IsWindowActive())
        isInputActive = false;
    else if (!isInputActive && !layout.mouseClick.IsTriggered() && !layout.altMouseClick.IsTriggered())
        isInputActive = true;

    if (!engine.IsConsoleDisplayed() && !engine.Platform().IsChangingUserProfile()) {
        if (states)
            states->Update(input);
    }

    if (input.IsMouseClickUp)
        input.Dragging = nullptr;
}

void UIManager::Draw(IBatches& batches)
{
    if (!states && !isModalShown)
        return;
    // The controls draw through the real batch manager; recording stand-ins draw nothing.
    auto* manager = dynamic_cast<Graphics::BatchManager*>(&batches);
    if (!manager)
        return;

    const GameInput* gameInput = engine.Input();
    Framework::Point mouse;
    if (gameInput) {
        const Framework::Vector2 position = gameInput->ScreenMousePosition();
        mouse = Framework::Point(static_cast<int32_t>(position.X), static_cast<int32_t>(position.Y));
    }
    if (isInputActive) {
        if (gameInput)
            input.UpdateFrame(*gameInput);
        if (invalidMouseFrames > 0)
            --invalidMouseFrames;
    }

    if (states && states->State())
        states->State()->Draw();
    DrawQueued(*manager);

    if (gameInput && gameInput->IsInputType(InputType::MOUSE)) {
        manager->BeginLayer(cursorLayer);
        manager->BeginFastSpritePixel();
        DrawMouse(*manager, mouse, Framework::Color::White());
        manager->EndFastSpritePixel();
        manager->EndLayer();
    }
}

void UIManager::DrawQueued(Graphics::BatchManager& batches)
{
    const Framework::Rectangle screen = ScreenRect();
    Framework::GraphicsDevice* device = engine.Device();
    batches.SetViewport(screen);
    batches.BeginFastSpritePixel();
    batches.BeginText();
    for (UIControl* control : controlsToDraw) {
        const bool clipping = control->IsClipping;
        if (clipping) {
            clippedViewports.push_back(device ? device->ScissorRectangle() : screen);
            batches.SetViewport(control->VisibleRect());
            batches.ForceFlush();
        }
        control->OnDraw(batches);
        if (clipping && !clippedViewports.empty()) {
            batches.SetViewport(clippedViewports.back());
            clippedViewports.pop_back();
            batches.ForceFlush();
        }
    }
    batches.EndText();
    batches.EndFastSpritePixel();
    controlsToDraw.clear();
    batches.SetViewport(screen);
}

void UIManager::DrawMouse(Graphics::BatchManager& batches, Framework::Point p, Framework::Color colour)
{
    if (invalidMouseFrames != 0)
        return;
    const auto x = static_cast<float>(p.X);
    const auto y = static_cast<float>(p.Y);
    batches.Pixels().PutLine(x, y + 1, x + 7, y + 8, colour);
    batches.Pixels().PutLine(x, y, x, y + 11, colour);
}

} // namespace Zividuz::Engine::UI
