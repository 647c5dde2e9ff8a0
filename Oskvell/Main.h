#pragma once

#include "Coroutines/CoroutineProcessor.h"
#include "Game.h"
#include "GraphicsDeviceManager.h"
#include "Point.h"
#include "PopupContext.h"
#include "desktop/DesktopOptions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace PlatformAPI {
class PlatformDesktop;
}

namespace Glue {
class ImGuiRenderer;
class TexturePool;
} // namespace Glue

namespace Oskvell {

namespace Content {
class ContentForm;
}

// The tool's one window: platform start-up, the Dear ImGui frame and the error popup.
class Main : public Framework::Game {
public:
    static constexpr const char* Title = "VORLUNE User-Generated Content Toolkit";

    // The options choose the platform's storefronts and data folder (tests); the default is
    // the running system's.
    explicit Main(PlatformAPI::DesktopOptions options = {});
    ~Main() override;

    // Nests the error popup under owner and asks it to open; while an open request is pending,
    // later calls keep the first message and fatality.
    void ShowError(PopupContext& owner, const std::string& message, bool isFatal);
    void SetPlatformReady() { isAPIReady = true; }
    std::unique_ptr<Coroutines::CoroutineStage> InitializePlatformAPICoroutine();

    PlatformAPI::PlatformDesktop& Api() { return *api; }
    Coroutines::CoroutineProcessor& Coroutines() { return coroutines; }
    Glue::TexturePool& Textures() { return *textures; }
    Glue::ImGuiRenderer& GuiRenderer() { return *guiRenderer; }
    RootPopupContext& PopupRoot() { return popupContext; }
    Content::ContentForm& Library() { return *contentForm; }
    bool IsAPIReady() const { return isAPIReady; }
    // What the error popup shows (or is about to), when it is nested somewhere.
    std::optional<std::string> ShownError() const;
    bool ShownErrorIsFatal() const { return errorPopup.isFatalError; }

    // The back-buffer size a client area of that size calls for, or none when it is large enough.
    static std::optional<Framework::Point> ResizedBackBuffer(Framework::Point client);
    // The window's size on a display of that usable size: the preferred one where it fits,
    // never below 400 by 300.
    static Framework::Point FittedWindowSize(Framework::Point preferred, Framework::Point usable);

protected:
    void Initialize() override;
    void LoadContent() override;
    void UnloadContent() override;
    void Update(const Framework::GameTime& gameTime) override;
    void Draw(const Framework::GameTime& gameTime) override;
    void Layout();
    void Window_ClientSizeChanged();
    // Keeps the window, and so the edit form's buttons, on a display smaller than 800 x 900.
    void FitToDisplay();

private:
    class ErrorPopup final : public PopupContext {
    public:
        explicit ErrorPopup(Main& main) : main(main) {}
        void Open(PopupContext& owner, const std::string& message, bool isFatal);
        void Close();
        void Draw() override;

        Main& main;
        std::string errorMessage;
        bool isFatalError = false;
        bool pendingOpen = false;

    private:
        void Dismiss();
    };

    RootPopupContext popupContext;
    Coroutines::CoroutineProcessor coroutines;
    std::unique_ptr<PlatformAPI::PlatformDesktop> api;
    Framework::GraphicsDeviceManager graphics;
    std::unique_ptr<Glue::ImGuiRenderer> guiRenderer;
    // Declared after the renderer: it unbinds its textures from it on the way out.
    std::unique_ptr<Glue::TexturePool> textures;
    std::unique_ptr<Content::ContentForm> contentForm;
    bool isAPIReady = false;
    ErrorPopup errorPopup;
    std::optional<std::int64_t> frameLimit;
    std::int64_t framesDrawn = 0;
    bool unloaded = false;
};

} // namespace Oskvell
