/*
 * Joins three roles in one object: the interface service the engine calls, the host its controls
 * call back, and the key source of the key prompt. The state set and stylesheet are borrowed
 * pointers, while both popups are owned and live as long as the manager. Update() and Draw() share
 * the shown flags, canDrawPopup, the cursor countdown and the queue of controls.
 */
#pragma once
// The root of the interface: it polls the menu keys every step, refreshes the interface's input,
// updates the installed state set and draws its current screen on top of the finished picture.
#include "engine/services/IUIManager.h"
#include "engine/input/layouts/UIControlsLayout.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/InputState.h"
#include "engine/ui/style/StylesheetContext.h"
#include "engine/ui/popups/KeyPromptContainer.h"
#include "engine/ui/popups/PopupContainer.h"

#include "Color.h"
#include "Point.h"
#include "Rectangle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Zividuz::Graphics {
class BatchManager;
}

namespace Zividuz::Engine {
class IEngine;
}

namespace Zividuz::Engine::UI {

class Stylesheet;
class UIStates;

// IKeyPromptInput is a private base, so outside code cannot use the manager as one; the
// constructor converts it explicitly for the prompt.
class UIManager final : public IUIManager, public IUIHost, private Popups::IKeyPromptInput {
public:
    using ModalCloseEvent = std::function<void(Popups::ModalPopupResult)>;
    using KeyPromptCloseEvent = std::function<void(Popups::KeyPromptState, KeyCombinationValue)>;
    using UIManagerEvent = std::function<void(UIManager&)>;

    explicit UIManager(IEngine& engine);
    ~UIManager() override;
    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    IEngine& Engine() { return engine; }
    UIControlsLayout& Layout() { return layout; }

    UIStates* States() const { return states; }
    // Finalises the installed set; none removes the interface.
    void SetStates(UIStates* value);
    UI::Stylesheet* GetStylesheet() const { return stylesheet; }
    void SetStylesheet(UI::Stylesheet* value);
    // Decides whether Update() goes on after polling the keys.
    bool IsActive() const { return states != nullptr || isModalShown; }
    bool IsModalShown() const { return isModalShown; }
    bool IsKeyPromptShown() const { return isKeyPromptShown; }
    Popups::PopupContainer& ModalPopup() { return *modalPopup; }
    Popups::KeyPromptContainer& KeyPrompt() { return *keyPrompt; }

    // Ignored while a modal popup is shown: the new handler is never called.
    void ShowModalPopup(Popups::PopupType type, std::string_view text, Popups::ButtonsType buttons,
                        ModalCloseEvent handler);
    // Ignored while a key prompt is shown.
    void ShowKeyPrompt(const LocToken& action, InputType listened, ControllerVendorCode vendor,
                       KeyPromptCloseEvent handler);
    // Called by Update() right after the prompt; does nothing until the prompt is finished or
    // interrupted.
    void TestKeyPromptState();
    void TestModalResult();
    bool IsInputActive() const { return isInputActive; }
    // Uses the size stored by Update(), so it is empty before the first active step.
    Framework::Rectangle ScreenRect() const { return {0, 0, pixelWidth, pixelHeight}; }
    // Handed out by StyleContext() when styles are looked up; changing it does not restyle
    // controls that already hold a style.
    StylesheetContext context = StylesheetContext::ANY;

    // IUIManager
    void Update() override;
    void Draw(IBatches& batches) override;
    // True for an installed set even when it has no current screen; a popup alone does not count.
    bool IsStateStackOpen() const override { return states != nullptr; }
    bool CanDrawPopup() const override { return canDrawPopup; }
    void RemoveStateStack() override { SetStates(nullptr); }
    void ReloadLocale() override;
    void ShowErrorPopup(std::string_view text) override;
    bool FullScreenToggleFired() override { return layout.fullScreenToggle.IsTriggered(); }

    // IUIHost
    int32_t PixelWidth() const override { return pixelWidth; }
    int32_t PixelHeight() const override { return pixelHeight; }
    InputState& Input() override { return input; }
    // Stores the address only. DrawQueued() paints and empties the queue later in the same Draw().
    void PostponeDraw(UIControl& control) override { controlsToDraw.push_back(&control); }
    ISoundSystem* SoundSystem() override;
    const Localization* CurrentLocalization() const override;
    StylesheetContext StyleContext() const override { return context; }

    void DrawMouse(Graphics::BatchManager& batches, Framework::Point p, Framework::Color colour);
    int32_t InvalidMouseFrames() const { return invalidMouseFrames; }

private:
    void DrawQueued(Graphics::BatchManager& batches);
    void MarkPopupsDirty();

    // IKeyPromptInput
    bool ProbeCombination(KeyCombinationValue& combination, InputType listened) override;
    // Reads the keys polled at the start of the same Update().
    bool IsExitPressed() const override { return layout.uiExit.IsTriggered(); }
    IGlyphedStringHost& GlyphHost() override;

    // Viewports to restore after a clipping control; DrawQueued() pops each one it pushes, so it
    // is empty between controls.
    std::vector<Framework::Rectangle> clippedViewports;
    std::unique_ptr<Popups::PopupContainer> modalPopup;
    std::unique_ptr<Popups::KeyPromptContainer> keyPrompt;
    IEngine& engine;
    // Declared after engine, from which both this and layout are constructed; members initialise
    // in declaration order.
    InputState input;
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    // Pictures left before the cursor may be drawn; starts at the value SetStates() resets it to.
    int32_t invalidMouseFrames = 4;
    UIControlsLayout layout;
    UIStates* states = nullptr;
    UI::Stylesheet* stylesheet = nullptr;
    // False while the window is in the background and until the mouse buttons are released after
    // it returns; the input then keeps its last values.
    bool isInputActive = true;
    bool isKeyPromptShown = false;
    bool isModalShown = false;
    // Cleared when a popup is shown and set once Update() has served one.
    bool canDrawPopup = false;
    // Both handlers may be empty; they are moved out before being called, so each runs at most
    // once.
    KeyPromptCloseEvent keyPromptHandler;
    ModalCloseEvent modalResultHandler;
    std::vector<UIControl*> controlsToDraw;
};

} // namespace Zividuz::Engine::UI
