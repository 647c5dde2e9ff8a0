/*
 * Runs the tool's main window frame by frame and checks what comes out in Dear ImGui's state, the
 * back buffer and the log file. The fixture opens a log in a temporary folder, Start builds the
 * program from a list of storefronts, and Frames then moves it on one update and draw at a time.
 * Mouse input enters as SDL events handed straight to the mouse handler, so a click takes effect
 * through the frames that follow it. Tests that need a platform create the fake before Start and
 * push the user's stats after it, since readiness follows from that message.
 */
#include "FakeSteam.h"
#include "Log.h"
#include "Main.h"
#include "Mouse.h"
#include "OskvellGLTestGame.h"
#include "TestSupport.h"
#include "desktop/PlatformDesktop.h"
#include "steam/PlatformDesktopSteam.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <fstream>
#include <sstream>

using Oskvell::Log;

namespace {

// Goes both to the storefront and to the fake's stats message, so the two name the same
// application.
constexpr PlatformAPI::AppId appId = 480;
constexpr std::uint64_t player = 76561198000000042ULL; // the fake's default account

class TestMain : public Oskvell::Main {
public:
    using Main::Main;
    // A frame drawn but not yet shown, so the back buffer can be read.
    void DrawOnly() { Draw(Framework::GameTime{{}, Framework::TimeSpan::FromTicks(166'666)}); }
};

// Has no window of its own: an error nested here appears when the owner's drawing reaches this
// Draw.
class Form : public Oskvell::PopupContext {
public:
    void Draw() override { DrawCurrentPopup(); }
};

// A modal of the tool's pattern, as the project forms are.
class Modal : public Oskvell::PopupContext {
public:
    void Open(Oskvell::PopupContext& owner)
    {
        // Links this modal into the owner's popups; from then on Draw is reached through the
        // program's frames, not called by the test.
        Nest(owner);
        // Opening waits for Draw because Dear ImGui needs OpenPopup inside a frame and under the
        // same ID stack as BeginPopupModal.
        pendingOpen = true;
    }
    void Draw() override
    {
        // Popup ids are hashed with the ID stack, so OpenPopup and BeginPopupModal must both stay
        // between this and PopID to mean the same popup.
        ImGui::PushID(196608);
        if (pendingOpen) {
            ImGui::OpenPopup("Edit Project Info");
            // Cleared at once; otherwise a closed modal would be opened again on the next frame.
            pendingOpen = false;
        }
        if (ImGui::BeginPopupModal("Edit Project Info", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
            ImGui::TextUnformatted("form");
            // Must run between BeginPopupModal and EndPopup: a popup opened here stacks on top of
            // the modal instead of taking its place.
            DrawCurrentPopup();
            ImGui::EndPopup();
        }
        ImGui::PopID();
    }
    bool pendingOpen = false;
};

// Binary mode keeps line ends as written, so logs can be compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bypasses the SDL event queue, so the system pointer does not move and no window focus is needed.
void MouseTo(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Framework::Mouse::HandleEvent(e);
}

void MouseButton(bool down, int x, int y)
{
    // SDL_Event is a union whose type field is shared by its members, so the coordinates can be
    // filled in before the type.
    SDL_Event e{};
    e.button.x = x;
    e.button.y = y;
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Framework::Mouse::HandleEvent(e);
}

struct MainFixture : ::testing::Test {
    // Declared first and so destroyed last, after the program and the log are done with the
    // folder.
    TestSupport::TempDir temp;
    // The name Log::Open gives its file in the folder; tests read the log back from here.
    std::filesystem::path logFile = temp.Path() / "oskvell.txt";
    Form form; // outlives the window, whose error popup may be nested in it
    Modal modal;
    std::unique_ptr<TestMain> main;

    MainFixture()
    {
        // Mouse state is global to the process, so a button left down by an earlier test would
        // otherwise carry over.
        Framework::Mouse::Reset();
        Log::Open(temp.Path());
    }
    ~MainFixture() override
    {
        // The program goes first so that whatever it logs while ending still finds the log open. A
        // test may have done both already; resetting an empty pointer does nothing.
        main.reset();
        Log::Close();
    }

    // Must come before Frames, as main is null until then. An empty list means no storefront can
    // be picked, which leads to the fatal popup.
    void Start(std::vector<PlatformAPI::StorefrontCandidate> storefronts = {})
    {
        PlatformAPI::DesktopOptions options;
        options.dataRoot = temp.Path() / "data";
        options.storefronts = std::move(storefronts);
        main = std::make_unique<TestMain>(std::move(options));
        EXPECT_TRUE(main->IsFixedTimeStep());
        // A fixed step may run no update or several in a frame, depending on real time, and then
        // the frame counts in the tests would mean nothing.
        main->SetIsFixedTimeStep(false); // one update per frame
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            main->RunOneFrame();
    }

    static ImGuiWindow* ErrorWindow()
    {
        // Dear ImGui keeps a window's record after it closes, so finding it by name is not enough.
        // Read between frames, WasActive tells of the frame before the latest, so a new popup is
        // found one frame after it was first drawn.
        ImGuiWindow* window = ImGui::FindWindowByName("Error");
        return window && window->WasActive ? window : nullptr;
    }

    // Clicks at a point: the pointer rests there a frame, then the button goes down and up.
    void Click(ImVec2 at)
    {
        const int x = static_cast<int>(at.x);
        const int y = static_cast<int>(at.y);
        // Dear ImGui's buttons take the press while hovered and act on the release, so hover,
        // press and release get a frame each.
        MouseTo(x, y);
        Frames(1);
        MouseButton(true, x, y);
        Frames(1);
        MouseButton(false, x, y);
        Frames(1);
    }

    // The popup's only button is its last row.
    void ClickErrorButton()
    {
        ImGuiWindow* window = ErrorWindow();
        // A failed ASSERT leaves this helper, not the calling test, which runs on with the failure
        // recorded.
        ASSERT_NE(window, nullptr);
        const ImGuiStyle& style = ImGui::GetStyle();
        // Aims 4 pixels inside the button's left edge and at half its height. With a padding of 8
        // and a frame height of 19, that is 12 from the window's left and 17.5 above its bottom.
        Click({window->Pos.x + style.WindowPadding.x + 4,
               window->Pos.y + window->Size.y - style.WindowPadding.y - ImGui::GetFrameHeight() / 2});
    }

    void ClickErrorCloseBox()
    {
        ImGuiWindow* window = ErrorWindow();
        ASSERT_NE(window, nullptr);
        const ImRect title = window->TitleBarRect();
        const ImGuiStyle& style = ImGui::GetStyle();
        // The close box is a square of the font size at the right end of the title bar, inset by
        // the frame padding; half the font size further in is its centre.
        Click({title.Max.x - style.FramePadding.x - ImGui::GetFontSize() / 2,
               title.Min.y + style.FramePadding.y + ImGui::GetFontSize() / 2});
    }
};

} // namespace

TEST_F(MainFixture, WithoutAStorefrontTheStartEndsInTheFatalPopup)
{
    Start();
    EXPECT_EQ(main->Window().Title(), "VORLUNE User-Generated Content Toolkit");
    EXPECT_TRUE(main->Window().AllowUserResizing());
    EXPECT_TRUE(main->IsMouseVisible());
    EXPECT_TRUE(main->Window().HasIcon());
    EXPECT_EQ(main->GraphicsDevice().PresentationParameters().BackBufferWidth, 800);
    EXPECT_EQ(main->GraphicsDevice().PresentationParameters().BackBufferHeight, 900);
    EXPECT_TRUE(main->GraphicsDeviceManager()->SynchronizeWithVerticalRetrace());

    Frames(1);
    // No layout file: copies running side by side (as the tests do) would share it.
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
    OskvellGL::KeepScreenshot(main->GraphicsDevice(), "waiting");
    // The name stays empty without a storefront, which is why the log lines checked at the end
    // have two spaces before API.
    EXPECT_EQ(main->Api().Name(), "");
    EXPECT_FALSE(main->ShownError());
    // The error is absent after the first frame and present by the sixth; which frame brings it is
    // left open.
    Frames(5);
    ASSERT_TRUE(main->ShownError());
    // The popup says why: in the default build no storefront application is named.
    const std::string why = PlatformAPI::SteamAppIdOfBuild() == 0
                                ? "the storefront's application id is not configured"
                                : "the Steam client library could not be started";
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the message free.
    EXPECT_EQ(main->ShownError()->rfind("Platform UGC is not implemented.\nNo storefront is running: " + why, 0), 0u)
        << *main->ShownError();
    EXPECT_TRUE(main->ShownErrorIsFatal());
    EXPECT_FALSE(main->IsAPIReady());
    Frames(1);
    ASSERT_NE(ErrorWindow(), nullptr);

    // The popup lands where Dear ImGui placed it: its title bar in the title colour, its text
    // inside it, and the dimmed window around it.
    main->DrawOnly();
    OskvellGL::KeepScreenshot(main->GraphicsDevice(), "fatal");
    ImGuiWindow* window = ErrorWindow();
    const auto pixels = OskvellGL::ReadBackBuffer(main->GraphicsDevice());
    // 800 is the back buffer width checked above. Both coordinates are cut to whole pixels before
    // the row is multiplied, so (10.7, 2.9) reads pixel 2 * 800 + 10 = 1610. They must not be
    // negative.
    const auto at = [&](float x, float y) { return pixels[static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)]; };
    const ImVec4 title = ImGui::GetStyle().Colors[ImGuiCol_TitleBgActive];
    const Framework::Color bar = at(window->Pos.x + 4, window->Pos.y + 3);
    // Style colours are floats from 0 to 1; the margin of 2 allows for rounding to bytes.
    EXPECT_NEAR(bar.R, title.x * 255, 2);
    EXPECT_NEAR(bar.G, title.y * 255, 2);
    EXPECT_NEAR(bar.B, title.z * 255, 2);
    const Framework::Color outside = at(window->Pos.x - 4, window->Pos.y + 3);
    EXPECT_GT(std::abs(outside.B - bar.B), 20);
    // Counts bright pixels over the height of the first text line, which shows that glyphs were
    // drawn there without depending on their exact shapes.
    int bright = 0;
    const float textTop = window->Pos.y + window->TitleBarHeight() + ImGui::GetStyle().WindowPadding.y;
    for (float y = textTop; y < textTop + ImGui::GetFontSize(); ++y)
        for (float x = window->Pos.x; x < window->Pos.x + window->Size.x; ++x)
            bright += at(x, y).R > 200 ? 1 : 0;
    EXPECT_GT(bright, 50);
    // A row just above the popup must have no bright pixel, so text drawn too high would be
    // noticed.
    int brightAbove = 0;
    for (float x = window->Pos.x; x < window->Pos.x + window->Size.x; ++x)
        brightAbove += at(x, window->Pos.y - 3).R > 200 ? 1 : 0;
    EXPECT_EQ(brightAbove, 0);

    ClickErrorButton();
    ASSERT_TRUE(main->ExitRequested());
    EXPECT_FALSE(main->ShownError());
    main->Run(); // ends after this frame, shutting the platform down
    main.reset();
    Log::Close();
    // The log has just the first line of the error, while the popup also gave the reason. Program
    // and log are both closed before the file is read, so that the last line is in it.
    EXPECT_EQ(ReadText(logFile), "Initializing  API...\nPlatform UGC is not implemented.\nShutting down  API...\n");
}

TEST_F(MainFixture, ClosingAFatalErrorByItsBoxEndsTheProgram)
{
    Start();
    // The same seven frames as above: one waiting, five until the error is set, one more until the
    // window counts as active.
    Frames(7);
    ASSERT_NE(ErrorWindow(), nullptr);
    ClickErrorCloseBox();
    EXPECT_TRUE(main->ExitRequested());
    EXPECT_FALSE(main->ShownError());
}

TEST_F(MainFixture, ErrorsShowOneAtATimeAndAClosedOneLeavesRoomForTheNext)
{
    PlatformTests::FakeSteam fake;
    Start({PlatformAPI::SteamStorefront(appId)});
    fake.PushUserStats(appId, 1, player);
    Frames(8);
    ASSERT_TRUE(main->IsAPIReady());
    main->ShowError(main->PopupRoot(), "first", false);
    // Dropped, not queued: "first" is still open. The three frames of the click below would have
    // brought it up, and as a fatal error it would have changed what the button does.
    main->ShowError(main->PopupRoot(), "second", true);
    Frames(2);
    EXPECT_EQ(main->ShownError(), "first");
    EXPECT_FALSE(main->ShownErrorIsFatal());
    ClickErrorButton(); // OK only closes it
    EXPECT_FALSE(main->ExitRequested());
    EXPECT_FALSE(main->ShownError());

    main->ShowError(main->PopupRoot(), "third", false);
    Frames(2);
    ASSERT_EQ(main->ShownError(), "third");
    // On an error that is not fatal the box acts like OK, whereas on a fatal one it ends the
    // program.
    ClickErrorCloseBox();
    EXPECT_FALSE(main->ExitRequested());
    EXPECT_FALSE(main->ShownError());

    // Another form reports next: the popup goes there, and is shown while that form is drawn.
    form.Nest(main->PopupRoot());
    // The error is recorded at once, before a frame is drawn. This test ends with the popup still
    // nested in the form, so the form has to outlive main.
    main->ShowError(form, "from the form", true);
    ASSERT_EQ(main->ShownError(), "from the form");
    EXPECT_TRUE(main->ShownErrorIsFatal());
    Frames(2);
    EXPECT_NE(ErrorWindow(), nullptr);
}

TEST_F(MainFixture, WithTheStorefrontTheProjectAreaFollowsTheSignIn)
{
    PlatformTests::FakeSteam fake;
    Start({PlatformAPI::SteamStorefront(appId)});
    ASSERT_EQ(main->Api().Name(), "Steam");
    // With no stats message the sign-in stays open however the frames go on; the message pushed
    // next is what completes it.
    Frames(3);
    EXPECT_FALSE(main->IsAPIReady());
    fake.PushUserStats(appId, 1, player);
    Frames(5);
    EXPECT_TRUE(main->IsAPIReady());
    EXPECT_FALSE(main->ShownError());
    Frames(1);
    OskvellGL::KeepScreenshot(main->GraphicsDevice(), "ready");
    main->Exit();
    main->Run();
    // The fake is still alive here, so it records the shutdown that is checked at the end.
    main.reset();
    Log::Close();
    const std::string log = ReadText(logFile);
    EXPECT_EQ(log.rfind("Initializing Steam API...\n", 0), 0u) << log;
    EXPECT_NE(log.find("Authenticated!\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Shutting down Steam API...\n"), std::string::npos) << log;
    EXPECT_TRUE(fake.Called("Shutdown")) << log;
}

TEST_F(MainFixture, TheCoroutineStepsBeforeThePlatformPumpsItsCallbacks)
{
    PlatformTests::FakeSteam fake;
    Start({PlatformAPI::SteamStorefront(appId)});
    fake.PushUserStats(appId, 1, player);
    Frames(8);
    ASSERT_TRUE(main->IsAPIReady());

    // A coroutine that waits for an item to be created, as the upload does.
    std::vector<std::string> order;
    bool created = false;
    main->Api().UGC().OnCreateItem.Subscribe([&](std::uint64_t, bool) {
        order.push_back("event");
        created = true;
    });
    class Waiting : public Oskvell::Coroutines::CoroutineStage {
    public:
        Waiting(std::vector<std::string>& order, bool& created) : order(order), created(created) {}
        // No nested stage to wait for; the runner just steps this one.
        CoroutineStage* Current() override { return nullptr; }
        bool MoveNext() override
        {
            // Logs what the stage sees on entry. Returning true asks for another step, false ends
            // it.
            order.push_back(created ? "seen" : "step");
            return !created;
        }
        std::vector<std::string>& order;
        bool& created;
    };
    main->Coroutines().Run(std::make_unique<Waiting>(order, created));
    main->Api().UGC().CreateNewMod();
    // Comes after CreateNewMod so that there is a pending call to complete. The event does not
    // fire here but when a later frame pumps the callbacks.
    fake.CompleteCall(501, 3403, PlatformAPI::CreateItemResult{1, 123456, false});
    Frames(2);
    // Frame one steps the coroutine ("step") and then pumps the event; frame two steps it again
    // and it ends ("seen"). Pumping first would give "event", "seen".
    EXPECT_EQ(order, (std::vector<std::string>{"step", "event", "seen"}));
}

TEST_F(MainFixture, SmallAndMinimisedWindowsKeepTheFrameWhole)
{
    Start();
    Frames(2);
    SDL_SetWindowSize(main->Window().Handle(), 300, 200);
    Frames(2);
    // A request for 300 x 200 must still leave at least 400 x 300. The reference is taken after
    // the resize frames, so it shows their result.
    const auto& presentation = main->GraphicsDevice().PresentationParameters();
    EXPECT_GE(presentation.BackBufferWidth, 400);
    EXPECT_GE(presentation.BackBufferHeight, 300);
    SDL_MinimizeWindow(main->Window().Handle());
    Frames(3); // Dear ImGui aborts on unbalanced Begin and End
    SDL_RestoreWindow(main->Window().Handle());
    Frames(1);
}

TEST_F(MainFixture, AnErrorOfAModalFormIsAModalInsideIt)
{
    PlatformTests::FakeSteam fake;
    Start({PlatformAPI::SteamStorefront(appId)});
    fake.PushUserStats(appId, 1, player);
    Frames(8);
    ASSERT_TRUE(main->IsAPIReady());
    modal.Open(main->PopupRoot());
    Frames(2);
    main->ShowError(modal, "Title is empty.", false);
    Frames(2);
    // A reference to the live context, so the stack size read after the click is the new one.
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // The stack lists open popups from the outermost in: the form at 0, its error at 1. An error
    // opened from the root would have replaced the form.
    ASSERT_EQ(g.OpenPopupStack.Size, 2);
    ImGuiWindow* error = ErrorWindow();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(g.OpenPopupStack[1].Window, error);
    EXPECT_EQ(error->ParentWindow, g.OpenPopupStack[0].Window);
    ClickErrorButton();
    EXPECT_EQ(g.OpenPopupStack.Size, 1); // the form stays open
    EXPECT_FALSE(main->ShownError());
    EXPECT_FALSE(main->ExitRequested());
}
