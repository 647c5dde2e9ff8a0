/*
 * Runs the interface in two passes: Update() per step and Draw() per picture. A step polls the
 * keys, notices a changed picture size, refreshes the input, then serves the key prompt alone, or
 * the modal popup followed by the installed screens. Drawing lets the screen and popups queue
 * their controls through PostponeDraw(), paints the queue in order and puts the mouse cursor on
 * top. Popups report their outcome by state, which Update() checks after serving them, and their
 * handlers run from there.
 */
#include "engine/ui/UIManager.h"

#include "engine/services/IEngine.h"
#include "engine/input/GameInput.h"
#include "engine/input/InputType.h"
#include "engine/output/Out.h"
#include "engine/ui/style/Stylesheet.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIStates.h"
#include "graphics/BatchManager.h"
#include "GraphicsDevice.h"
#include "Platform.h"

#include <cmath>

namespace Zividuz::Engine::UI {

namespace {
constexpr int cursorLayer = 15;
// The count drops before the cursor is drawn, so it goes 4, 3, 2, 1, 0 and the cursor appears in
// the fourth picture drawn with active input.
constexpr int32_t hiddenCursorFrames = 4;
} // namespace

UIManager::UIManager(IEngine& engine)
    : engine(engine), input(engine), layout(*engine.KeyCombinations())
{
    controlsToDraw.reserve(200);
    clippedViewports.reserve(16);
    // The popups are built here and not in the initialiser list because they are declared before
    // engine, and the key prompt's constructor already calls GlyphHost(), which reads engine.
    modalPopup = std::make_unique<Popups::PopupContainer>(*this);
    keyPrompt = std::make_unique<Popups::KeyPromptContainer>(*this, static_cast<Popups::IKeyPromptInput&>(*this));
}

UIManager::~UIManager() = default;

void UIManager::SetStates(UIStates* value)
{
    // The old set is finalised while it is still the installed one; the new one is stored before
    // UIInitialize(), so its first-screen code finds it through States(). Passing the installed
    // set again finalises and restarts it.
    if (states)
        states->UIFinalize();
    states = value;
    if (states)
        states->UIInitialize();
    invalidMouseFrames = hiddenCursorFrames;
    // Comes after UIInitialize() so that screens registered during initialisation get the
    // stylesheet too.
    if (states && stylesheet)
        states->SetStylesheet(*stylesheet);
}

void UIManager::SetStylesheet(UI::Stylesheet* value)
{
    // The same pointer does no work. Null is stored but leaves the styles already handed out in
    // place.
    if (value == stylesheet)
        return;
    stylesheet = value;
    if (!stylesheet)
        return;
    stylesheet->ReloadLocale();
    if (states)
        states->SetStylesheet(*stylesheet);
    // The key prompt gets the stylesheet when it is shown, in ShowKeyPrompt().
    modalPopup->SetStylesheet(*stylesheet);
}

void UIManager::ReloadLocale()
{
    if (stylesheet)
        stylesheet->ReloadLocale();
    // Only the current screen is reloaded here; the others are reloaded by UIStates::SetState()
    // when they become current.
    if (states && states->State())
        states->State()->ReloadLocale(true);
    modalPopup->ReloadLocale(true);
    keyPrompt->ReloadLocale(true);
}

// The log keeps the message for runs nobody watches.
void UIManager::ShowErrorPopup(std::string_view text)
{
    Out::Log(std::string(text));
    // The empty handler makes closing the popup simply hide it. If another modal popup is up this
    // call is ignored, but the text has been logged.
    ShowModalPopup(Popups::PopupType::ERROR, text, Popups::ButtonsType::YES_NO, {});
}

void UIManager::ShowModalPopup(Popups::PopupType type, std::string_view text, Popups::ButtonsType buttons,
                               ModalCloseEvent handler)
{
    if (isModalShown)
        return;
    modalResultHandler = std::move(handler);
    if (stylesheet)
        modalPopup->SetStylesheet(*stylesheet);
    modalPopup->SetPopup(type, text, buttons);
    isModalShown = true;
    // Draw() holds the popup back until Update() sets this again. The flag is shared, so a key
    // prompt on display pauses as well.
    canDrawPopup = false;
}

void UIManager::ShowKeyPrompt(const LocToken& action, InputType listened, ControllerVendorCode vendor,
                              KeyPromptCloseEvent handler)
{
    if (isKeyPromptShown)
        return;
    keyPromptHandler = std::move(handler);
    if (stylesheet)
        keyPrompt->SetStylesheet(*stylesheet);
    keyPrompt->SetPopup(action, listened, vendor);
    isKeyPromptShown = true;
    canDrawPopup = false;
}

// The handler is taken out before it runs, so one that shows the next popup keeps its own.
void UIManager::TestKeyPromptState()
{
    const Popups::KeyPromptState state = keyPrompt->State();
    if (state != Popups::KeyPromptState::FINISHED && state != Popups::KeyPromptState::INTERRUPTED)
        return;
    // Cleared before the handler runs, since ShowKeyPrompt() returns at once while it is set. The
    // handler receives the combination after an interruption too, and must look at the state
    // first.
    isKeyPromptShown = false;
    KeyPromptCloseEvent handler = std::move(keyPromptHandler);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    keyPromptHandler = nullptr;
    if (handler)
        handler(state, keyPrompt->KeyCombination());
}

void UIManager::TestModalResult()
{
    const Popups::ModalPopupResult result = modalPopup->Result();
    if (result == Popups::ModalPopupResult::NONE)
        return;
    // Same order as for the key prompt: the flag and the stored handler are released first, so the
    // handler may open another modal popup.
    isModalShown = false;
    ModalCloseEvent handler = std::move(modalResultHandler);
    modalResultHandler = nullptr;
    if (handler)
        handler(result);
}

bool UIManager::ProbeCombination(KeyCombinationValue& combination, InputType listened)
{
    GameInput* gameInput = engine.Input();
    // Without an input device the answer is false, which the prompt reads as no key held.
    return gameInput && gameInput->ProbeCombination(combination, listened);
}

IGlyphedStringHost& UIManager::GlyphHost()
{
    return engine;
}

void UIManager::MarkPopupsDirty()
{
    if (isModalShown)
        modalPopup->SetLayoutDirty();
    if (isKeyPromptShown)
        keyPrompt->SetLayoutDirty();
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
    // Polled before the activity test so that keys such as the full screen toggle also work with
    // no interface installed.
    layout.Scheme().Poll();
    if (!IsActive())
        return;

    const int32_t width = engine.PixelWidth();
    const int32_t height = engine.PixelHeight();
    // The stored size starts at 0 by 0, so the first active step with a real picture size also
    // marks the layouts.
    if (width != pixelWidth || height != pixelHeight) {
        pixelWidth = width;
        pixelHeight = height;
        if (states)
            states->OnLayoutDirty();
        MarkPopupsDirty();
    }

    const GameInput* gameInput = engine.Input();
    if (isInputActive && gameInput)
        input.UpdatePhysicsFrame(*gameInput, layout);

    // Losing the window stops input from the next step on. After it returns, input stays off until
    // neither mouse button is triggered, so the click that focused the window does not press a
    // control.
    if (!engine.IsWindowActive())
        isInputActive = false;
    else if (!isInputActive && !layout.mouseClick.IsTriggered() && !layout.altMouseClick.IsTriggered())
        isInputActive = true;

    if (isKeyPromptShown) {
        // The screens wait while a key is being bound.
        keyPrompt->Update(input);
        keyPrompt->UpdateLayout();
        input.ClearNavigation();
        // Set after the prompt has used the input, together with the cleared navigation, so
        // nothing later in the step reacts to the same press.
        input.IsMouseCaptured = true;
        TestKeyPromptState();
        canDrawPopup = true;
    } else if (!engine.IsConsoleDisplayed() && !engine.Platform().IsChangingUserProfile()) {
        if (isModalShown) {
            // A key press reaches only the popup; the screens below see none.
            modalPopup->Update(input);
            modalPopup->UpdateLayout();
            input.ClearNavigation();
            input.IsMouseCaptured = true;
            TestModalResult();
            canDrawPopup = true;
        }
        // Tested after the modal result, because its handler may have installed or removed a set.
        if (states)
            states->Update(input);
    }

    // Dropped at the end of the step, so controls updated above can still see what was being
    // dragged when the button came up.
    if (input.IsMouseClickUp)
        input.Dragging = nullptr;
}

void UIManager::Draw(IBatches& batches)
{
    if (!states && !isModalShown && !isKeyPromptShown)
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

    // The order of these calls is the order of the queue: the screen first, then the modal popup,
    // then the key prompt above both.
    if (states && states->State())
        states->State()->Draw();
    if (canDrawPopup) {
        if (isModalShown)
            modalPopup->Draw();
        if (isKeyPromptShown)
            keyPrompt->Draw();
    }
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
        // Read once, so the viewport pushed before OnDraw() is popped after it even if the control
        // changes the flag meanwhile.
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
    // The queue holds plain pointers for one picture; a queued control must stay alive until this
    // point.
    controlsToDraw.clear();
    batches.SetViewport(screen);
}

void UIManager::DrawMouse(Graphics::BatchManager& batches, Framework::Point p, Framework::Color colour)
{
    if (invalidMouseFrames != 0)
        return;
    const auto x = static_cast<float>(p.X);
    const auto y = static_cast<float>(p.Y);
    // For a point at (100, 50) this is a diagonal from (100, 51) to (107, 58), and the next line a
    // vertical edge from (100, 50) to (100, 61).
    batches.Pixels().PutLine(x, y + 1, x + 7, y + 8, colour);
    batches.Pixels().PutLine(x, y, x, y + 11, colour);
}

} // namespace Zividuz::Engine::UI
