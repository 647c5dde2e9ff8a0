/*
 * Runs the tool's window from platform start to shutdown. The constructor makes the platform
 * object and sizes the window; Initialize builds the renderer, the texture pool and the content
 * form, then starts a coroutine that waits for sign-in. Update advances the coroutines and then
 * the platform, and Draw lays out one borderless ImGui window, which shows a waiting text until
 * isAPIReady is set and the content form afterwards. Errors share a single ErrorPopup, nested in
 * the popup chain that starts at popupContext; dismissing a fatal one exits.
 */
#include "Main.h"

#include "Content/ContentForm.h"
#include "FrameLimit.h"
#include "GraphicsDevice.h"
#include "Log.h"
#include "ResourceLoader.h"
#include "desktop/PlatformDesktop.h"
#include "steam/PlatformDesktopSteam.h"
#include "renderer/FontLoader.h"
#include "renderer/ImGuiRenderer.h"
#include "renderer/TexturePool.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace Oskvell {

namespace {

// Both ResizedBackBuffer and FittedWindowSize apply this minimum, so a fitted size passes the
// resize check unchanged.
constexpr int MinimumWidth = 400;
constexpr int MinimumHeight = 300;

} // namespace

Main::Main(PlatformAPI::DesktopOptions options)
    : api(std::make_unique<PlatformAPI::PlatformDesktop>(std::move(options))), graphics(*this), errorPopup(*this),
      frameLimit(Framework::FrameLimitFromEnvironment("VORLUNE_EXIT_AFTER_FRAMES"))
{
    graphics.SetPreferredBackBufferWidth(800);
    graphics.SetPreferredBackBufferHeight(900);
    graphics.SetSynchronizeWithVerticalRetrace(true);
    SetIsFixedTimeStep(true);
    Window().SetTitle(Title);
    if (const auto icon = ResourceLoader::ReadResource("Icon.bmp"))
        Window().SetIcon(*icon);
    graphics.ApplyChanges();
    // Starts from the preferred size set above and applies changes a second time only when the
    // display is too small for it.
    FitToDisplay();
    SetIsMouseVisible(true);
    Window().SetAllowUserResizing(true);
    Window().ClientSizeChanged.Subscribe([this] { Window_ClientSizeChanged(); });
}

Main::~Main()
{
    // Popups may still be nested in one another; none outlives this window.
    errorPopup.Detach();
    // A running upload refers to the library and the platform; it goes first.
    coroutines.Clear();
    // The reverse of the order in Initialize: the form was given the pool, and the pool the
    // renderer.
    contentForm.reset();
    textures.reset();
    guiRenderer.reset();
}

// Raises only the side that is too small: 300 x 600 gives 400 x 600, while exactly 400 x 300 gives
// none.
std::optional<Framework::Point> Main::ResizedBackBuffer(Framework::Point client)
{
    if (client.X >= MinimumWidth && client.Y >= MinimumHeight)
        return std::nullopt;
    return Framework::Point{std::max(client.X, MinimumWidth), std::max(client.Y, MinimumHeight)};
}

// The minimum is applied last and wins over the display: 800 x 900 on a usable 1366 x 700 gives
// 800 x 700, but on 320 x 240 it gives 400 x 300.
Framework::Point Main::FittedWindowSize(Framework::Point preferred, Framework::Point usable)
{
    return Framework::Point{std::max(std::min(preferred.X, usable.X), MinimumWidth),
                            std::max(std::min(preferred.Y, usable.Y), MinimumHeight)};
}

void Main::FitToDisplay()
{
    // The offscreen driver has no screen to fit, and the tool's tests lay out 800 x 900.
    const char* driver = SDL_GetCurrentVideoDriver();
    SDL_Window* window = Window().Handle();
    if (!window || !driver || std::strcmp(driver, "offscreen") == 0)
        return;
    // When the display or its usable area cannot be found, the window keeps its preferred size.
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0)
        return;
    // The window's frame is known once the window is shown; before that, a title bar's worth.
    int top = 0;
    int bottom = 0;
    if (SDL_GetWindowBordersSize(window, &top, nullptr, &bottom, nullptr) != 0 || top == 0)
        top = 32;
    const Framework::Point preferred{graphics.PreferredBackBufferWidth(), graphics.PreferredBackBufferHeight()};
    // The frame is taken off the height: 728 usable rows less a 32-pixel title bar leave 696, so
    // 800 x 900 becomes 800 x 696.
    const Framework::Point fitted = FittedWindowSize(preferred, {usable.w, usable.h - top - bottom});
    if (fitted.X == preferred.X && fitted.Y == preferred.Y)
        return;
    graphics.SetPreferredBackBufferWidth(fitted.X);
    graphics.SetPreferredBackBufferHeight(fitted.Y);
    graphics.ApplyChanges();
    // Centred across the usable area and moved down by top, which leaves room for the title bar
    // above the client area.
    SDL_SetWindowPosition(window, usable.x + (usable.w - fitted.X) / 2, usable.y + top);
}

// Undoes a resize below the minimum. If the correction raises another size event,
// ResizedBackBuffer answers none and the exchange ends there.
void Main::Window_ClientSizeChanged()
{
    const Framework::Rectangle bounds = Window().ClientBounds();
    if (const auto size = ResizedBackBuffer({bounds.Width, bounds.Height})) {
        graphics.SetPreferredBackBufferWidth(size->X);
        graphics.SetPreferredBackBufferHeight(size->Y);
        graphics.ApplyChanges();
    }
}

// LoadContent uses contentForm without a check, so the form must exist before content is loaded;
// the form in turn needs the pool, and the pool the renderer.
void Main::Initialize()
{
    guiRenderer = std::make_unique<Glue::ImGuiRenderer>(this);
    textures = std::make_unique<Glue::TexturePool>(*guiRenderer, GraphicsDevice());
    contentForm = std::make_unique<Content::ContentForm>(*this, *textures);
    Glue::FontLoader::LoadFonts(*guiRenderer);
    coroutines.Run(InitializePlatformAPICoroutine());
    Game::Initialize();
}

void Main::LoadContent()
{
    contentForm->ReloadProjects();
}

void Main::UnloadContent()
{
    // A repeated call must not shut the platform down twice.
    if (unloaded)
        return;
    unloaded = true;
    Log::WriteLine("Shutting down {0} API...", api->Name());
    api->Shutdown();
}

void Main::Update(const Framework::GameTime&)
{
    // Coroutines run before the platform's update, so what api->Update changes here reaches them
    // in the next frame at the earliest.
    coroutines.Update();
    api->Update();
}

void Main::Draw(const Framework::GameTime& gameTime)
{
    GraphicsDevice().Clear(Framework::Color::Black());
    guiRenderer->BeforeLayout(gameTime);
    Layout();
    guiRenderer->AfterLayout();
    // Frames are counted only when a limit is set. A limit of 3 exits after the third frame is
    // drawn; 0 and 1 both exit after the first.
    if (frameLimit && ++framesDrawn >= *frameLimit)
        Exit();
}

void Main::Layout()
{
    const Framework::Rectangle client = Window().ClientBounds();
    // Applied every frame, so the ImGui window follows the client area as the user resizes it.
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(client.Width), static_cast<float>(client.Height)),
                             ImGuiCond_Always);
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.0f);
    if (ImGui::Begin("MainWindow", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings)) {
        if (!isAPIReady) {
            const std::string waiting = "Initializing " + api->Name() + " API...";
            ImGui::TextUnformatted(waiting.c_str());
        } else {
            contentForm->Draw();
        }
    }
    // Dear ImGui wants End whether or not Begin reported the window visible.
    ImGui::End();
    // Drawn outside the readiness test, so a start-up error appears even while the waiting text is
    // still up.
    popupContext.Draw();
}

namespace {

// Why the storefront offers no workshop, so the author knows what to change.
std::string NoUGCReason(PlatformAPI::PlatformDesktop& api)
{
    // A non-empty name means a storefront is running but lacks a workshop. An empty one means none
    // started, and the build's application id then tells the two causes apart.
    if (!api.Name().empty())
        return "The " + api.Name() + " storefront has no workshop for user-generated content.";
    if (PlatformAPI::SteamAppIdOfBuild() == 0)
        return "No storefront is running: the storefront's application id is not configured (build with "
               "-DVORLUNE_STEAM_APP_ID=<id>).";
    return "No storefront is running: the Steam client library could not be started (is the Steam client "
           "running and signed in?).";
}

// The platform start as a state machine: each MoveNext runs to the next suspension point.
class PlatformStart final : public Coroutines::CoroutineStage {
public:
    PlatformStart(Main& main, std::function<void()> ready) : main(main), ready(std::move(ready)) {}

    CoroutineStage* Current() override { return current.get(); }

    // The value of step says where the next call resumes. True leaves a Poll in current to be
    // waited for; false ends the start.
    bool MoveNext() override
    {
        PlatformAPI::PlatformDesktop& api = main.Api();
        // Without this, Current would still return the earlier step's Poll after the last call.
        current.reset();
        switch (step) {
        case 0:
            Log::WriteLine("Initializing {0} API...", api.Name());
            // Ends on success and failure alike; platformFailed is tested after the call, so a
            // failure reported by that call ends the wait at once.
            current = std::make_unique<Coroutines::SubStages::Poll>(
                [this, &api] { return api.IsAuthenticatedOrGuestMode(platformFailed) || platformFailed; });
            step = 1;
            return true;
        case 1:
            step = 2;
            if (!platformFailed) {
                current = std::make_unique<Coroutines::SubStages::Poll>(
                    [&api] { return !api.IsChangingUserProfile() && !api.IsStorageLoading(); });
                return true;
            }
            // A failed sign-in skips the wait for profile and storage and is reported within the
            // same call.
            [[fallthrough]];
        case 2:
            step = 3;
            // Only the last branch calls ready. After either error Layout keeps the waiting text,
            // and the fatal popup leads to the exit.
            if (platformFailed || !api.CurrentUser().IsValid()) {
                main.ShowError(main.PopupRoot(), "Authentication failed.", true);
                Log::WriteLine("Authentication failed.");
            } else if (!api.UGC().Supported()) {
                main.ShowError(main.PopupRoot(), "Platform UGC is not implemented.\n" + NoUGCReason(api), true);
                Log::WriteLine("Platform UGC is not implemented.");
            } else {
                Log::WriteLine("Authenticated!");
                ready();
            }
            return false;
        default:
            return false;
        }
    }

private:
    Main& main;
    std::function<void()> ready;
    std::unique_ptr<CoroutineStage> current;
    bool platformFailed = false;
    int step = 0;
};

} // namespace

std::unique_ptr<Coroutines::CoroutineStage> Main::InitializePlatformAPICoroutine()
{
    return std::make_unique<PlatformStart>(*this, [this] { SetPlatformReady(); });
}

void Main::ShowError(PopupContext& owner, const std::string& message, bool isFatal)
{
    errorPopup.Open(owner, message, isFatal);
}

std::optional<std::string> Main::ShownError() const
{
    if (!errorPopup.Owner())
        return std::nullopt;
    return errorPopup.errorMessage;
}

// Nest keeps an existing owner, so an error raised while the popup is already up replaces its text
// and fatality but stays under the first owner.
void Main::ErrorPopup::Open(PopupContext& owner, const std::string& message, bool isFatal)
{
    Nest(owner);
    if (pendingOpen)
        return;
    pendingOpen = true;
    isFatalError = isFatal;
    errorMessage = message;
}

void Main::ErrorPopup::Close()
{
    Detach();
    ImGui::CloseCurrentPopup();
}

// Shared by the button and the close box. Detach clears only the links, so isFatalError still
// holds for the test after it.
void Main::ErrorPopup::Dismiss()
{
    Detach();
    if (isFatalError)
        main.Exit();
}

void Main::ErrorPopup::Draw()
{
    // Dear ImGui derives a popup's id from the id stack, so OpenPopup and BeginPopupModal must run
    // under the same PushID. That is why Open only records the request and the opening waits for
    // Draw.
    ImGui::PushID(0);
    if (pendingOpen) {
        ImGui::OpenPopup("Error");
        pendingOpen = false;
    }
    bool open = true;
    if (ImGui::BeginPopupModal("Error", &open,
                               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::TextUnformatted(errorMessage.c_str());
        if (ImGui::Button(isFatalError ? "Quit to Desktop" : "OK")) {
            ImGui::CloseCurrentPopup();
            Dismiss();
        }
        DrawCurrentPopup();
        // Due only when BeginPopupModal returned true, unlike End for a plain window.
        ImGui::EndPopup();
    } else if (!open) {
        // The title bar's close box: Dear ImGui has closed the modal; the rest is the button's.
        Dismiss();
    }
    ImGui::PopID();
}

} // namespace Oskvell
