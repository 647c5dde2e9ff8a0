/*
 * Runs the whole program against a fake Steam in a temporary folder and checks the project
 * library, its edit and upload forms, the programs it starts and the files it leaves. A test
 * usually writes project folders, calls Start, drives the forms by their methods or by made-up
 * mouse and key events, and runs frames until the effect shows. Results are read from the
 * library's lists, Dear ImGui's state, the drawn pixels, the files and the fake's log of calls.
 * The working directory, log and mouse state belong to the process, so the fixture sets them up
 * for each test.
 */
#include "Content/ContentForm.h"
#include "Content/Processes.h"
#include "FakeSteam.h"
#include "Log.h"
#include "Main.h"
#include "OskvellGLTestGame.h"
#include <stb_image_write.h>
#include "ResourceLoader.h"
#include "TestSupport.h"
#include "UGC.h"
#include "desktop/PlatformDesktop.h"
#include "renderer/ImGuiRenderer.h"
#include "renderer/TexturePool.h"
#include "steam/PlatformDesktopSteam.h"

#include "Keyboard.h"
#include "Mouse.h"
#include "TextInput.h"

#include <SDL.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using Oskvell::Log;
using Oskvell::Content::ContentForm;
using Oskvell::Content::ProjectInfo;

namespace {

constexpr PlatformAPI::AppId appId = 480;
constexpr std::uint64_t player = 76561198000000042ULL;

// A file that cannot be opened gives an empty string rather than an error, which WaitForLines
// relies on while the file does not exist yet. Binary mode keeps the bytes as they are, so the
// results can be compared byte for byte.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Missing parent folders are made first and an existing file is replaced. The stream is a
// temporary, closed at the end of its statement, so the text is in the file when the function
// returns.
void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Writes a shell script that stands in for a real program and records its arguments, one per line,
// in a file beside itself: "Vorlune" writes "Vorlune.args". The owner's execute permission is
// needed for it to be started at all.
void WriteStub(const std::filesystem::path& program)
{
    WriteText(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                           (program.parent_path() / (program.filename().string() + ".args")).string() + "\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// Polls, because the started program writes its file in its own time: 500 tries 10 ms apart give
// it about 5 seconds. The result may hold more lines than asked for; on a timeout it is empty, so
// callers check the size before they index it.
std::vector<std::string> WaitForLines(const std::filesystem::path& file, std::size_t count)
{
    for (int i = 0; i < 500; ++i) {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(file));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.size() >= count)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// The event goes straight to the mouse handler and not through SDL's queue, so the new position is
// there for the next frame without any pumping.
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
    // SDL_Event is a union whose members share the leading type field, so setting e.type after the
    // coordinates leaves them intact.
    SDL_Event e{};
    e.button.x = x;
    e.button.y = y;
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Framework::Mouse::HandleEvent(e);
}

// A solid picture of the size.
std::string SolidPng(int width, int height, Framework::Color colour)
{
    // The encoder is told 4 channels and a stride of width * 4 bytes, so this relies on
    // Framework::Color being four packed bytes in the order red, green, blue, alpha.
    std::vector<Framework::Color> pixels(static_cast<std::size_t>(width) * height, colour);
    std::string png;
    // The encoder takes a plain function pointer, so the lambda captures nothing and reaches the
    // string through the context argument. Appending keeps the result right however many pieces
    // the data comes in.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &png, width, height, 4, pixels.data(), width * 4);
    return png;
}

// Gives each test its own folder, log, fake and, once Start has run, program. The members are
// destroyed in reverse order, so temp, declared first, outlives the others and the files stay in
// place until they are gone.
struct ContentFixture : ::testing::Test {
    TestSupport::TempDir temp;
    // Initialised before the constructor's body runs, so it holds the directory from before the
    // change to the temporary folder.
    std::filesystem::path before = std::filesystem::current_path();
    std::unique_ptr<PlatformTests::FakeSteam> fake;
    std::unique_ptr<Oskvell::Main> main;

    ContentFixture()
    {
        // The mouse state is static and survives from one test to the next; a button or position
        // left over from an earlier test would spoil the first click.
        Framework::Mouse::Reset();
        // Project directories are relative, such as "UserContent/p", and so is the place where
        // Play looks for its program. Both resolve inside the temporary folder from here on.
        std::filesystem::current_path(temp.Path());
        Log::Open(temp.Path() / "data");
        fake = std::make_unique<PlatformTests::FakeSteam>();
    }
    ~ContentFixture() override
    {
        // The program goes first, while its log, the fake and the working directory are still
        // there. The old directory is restored before temp is destroyed, since the next fixture
        // asks for the current path and that fails once the directory is gone.
        main.reset();
        Log::Close();
        std::filesystem::current_path(before);
    }

    // Brings the program up to a ready platform. Project folders written before the call are
    // listed when it returns; for later ones a test calls ScheduleUpdate and runs a frame.
    void Start()
    {
        PlatformAPI::DesktopOptions options;
        options.dataRoot = temp.Path() / "data";
        options.storefronts = std::vector<PlatformAPI::StorefrontCandidate>{PlatformAPI::SteamStorefront(appId)};
        main = std::make_unique<Oskvell::Main>(std::move(options));
        // The tests count frames, not time, so a frame must not depend on how much of a fixed step
        // has passed.
        main->SetIsFixedTimeStep(false);
        // The player's stats are pushed after the program exists and before the frames run, so
        // that it is there to receive them within those eight frames.
        fake->PushUserStats(appId, 1, player);
        Frames(8);
        // An ASSERT_ macro leaves its function by a plain return, so the helpers that use one have
        // to return void. It ends this function and not the test that called it.
        ASSERT_TRUE(main->IsAPIReady());
    }

    // Needs main, so it can be called only after Start or after a test has made its own Main.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            main->RunOneFrame();
    }

    ContentForm& Library() { return main->Library(); }

    // Clicks at a point: the pointer rests there a frame, then the button goes down and up.
    void Click(int x, int y)
    {
        // The interface looks at the mouse once per frame. A press and release between the same
        // two frames could go unseen, and a press before the pointer has rested would find nothing
        // hovered, so each step gets its own frame.
        MouseTo(x, y);
        Frames(1);
        MouseButton(true, x, y);
        Frames(1);
        MouseButton(false, x, y);
        Frames(1);
    }

    // Hands the whole text over as one event, past SDL's queue and without key presses. SDL's text
    // field holds 32 bytes with the terminator, so text may be at most 31 bytes long; longer input
    // goes through TypeKeys, one character at a time.
    void Type(const char* text)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strcpy(e.text.text, text);
        Framework::TextInput::HandleEvent(e);
        Frames(1);
    }

    // One key as a window sends it: the press and the text it makes reach the event queue
    // together and are pumped by the window's next frame; the release comes a frame later.
    void Key(SDL_Keycode sym, SDL_Scancode scancode, const char* text = nullptr)
    {
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on failure, hence the comparison with 1 and not a test for truth.
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.state = SDL_PRESSED;
        down.key.keysym.sym = sym;
        down.key.keysym.scancode = scancode;
        ASSERT_EQ(SDL_PushEvent(&down), 1);
        // Keys that make no character, such as Return, Tab or a letter under Control, pass no text
        // and send only the press and release.
        if (text) {
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            std::strcpy(typed.text.text, text);
            ASSERT_EQ(SDL_PushEvent(&typed), 1);
        }
        Frames(1);
        // The release is a copy of the press, so it names the same key; a different scancode would
        // leave the first key held for the rest of the test.
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        up.key.state = SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&up), 1);
        Frames(1);
    }

    // Letters, digits and blanks, each by its own key; anything else with no key of its own.
    void TypeKeys(std::string_view text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
            // SDL's keycodes for letters and digits equal their lower-case ASCII characters, so
            // the character itself serves as the keycode.
            SDL_Keycode sym = lower;
            // The letters' scancodes are consecutive: 'D' is lowered to 'd', 3 past 'a', which
            // gives SDL_SCANCODE_A + 3, the D key. The digits run from 1 to 9 with 0 after the 9,
            // so '0' needs a case of its own.
            if (lower >= 'a' && lower <= 'z')
                scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
            else if (c >= '1' && c <= '9')
                scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
            else if (c == '0')
                scancode = SDL_SCANCODE_0;
            else if (c == ' ')
                scancode = SDL_SCANCODE_SPACE;
            else
                sym = SDLK_UNKNOWN;
            // The text keeps the original case though no Shift is sent. The loop below gathers
            // UTF-8 continuation bytes, whose top two bits are 10: for C2 A0, A0 & C0 is 80 and is
            // appended, while a following 'l' (6C) gives 40 and ends the character.
            std::string typed(1, c);
            // A character of several bytes arrives whole.
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
                typed += text[++i];
            Key(sym, scancode, typed.c_str());
        }
    }

    // A key pressed while Control is held, as Ctrl+A or Ctrl+V are.
    void WithControl(SDL_Keycode sym, SDL_Scancode scancode)
    {
        // Control goes down a frame before the key and up a frame after it, so it already counts
        // as held when the key arrives.
        SDL_Event control{};
        control.type = SDL_KEYDOWN;
        control.key.state = SDL_PRESSED;
        control.key.keysym.sym = SDLK_LCTRL;
        control.key.keysym.scancode = SDL_SCANCODE_LCTRL;
        ASSERT_EQ(SDL_PushEvent(&control), 1);
        Frames(1);
        // No text goes with the key: with Control held it is a command, and a text event would
        // type the letter into the field.
        Key(sym, scancode);
        control.type = SDL_KEYUP;
        control.key.state = SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&control), 1);
        Frames(1);
    }

    // What the field being edited holds right now, as Dear ImGui shows it.
    static std::string ActiveFieldText()
    {
        // ActiveId is 0 when no item is active. InputTextState keeps the field edited last even
        // after the focus has moved elsewhere, so its text counts only while the two IDs agree.
        // The buffer pointer may be null before any text has been held, which reads as an empty
        // string.
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        if (g.ActiveId == 0 || g.InputTextState.ID != g.ActiveId)
            return "(no field is being edited)";
        return g.InputTextState.TextA.Data ? g.InputTextState.TextA.Data : "";
    }

    // A button of the edit form's last row, counted from the left ("Save" is 0).
    void ClickEditFormButton(const char* label)
    {
        ImGuiWindow* window = PopupWindow("Edit Project Info");
        ASSERT_NE(window, nullptr);
        const ImGuiStyle& style = ImGui::GetStyle();
        // Walks along the row as Dear ImGui lays it out: label width plus padding on both sides,
        // then the spacing. With a window padding of 8, frame padding of 4, spacing of 8 and a
        // "Save" 28 wide, that button spans 8 to 44, is clicked at 26, and "Cancel" starts at 52.
        // The names must stay in the form's own order.
        float x = window->Pos.x + style.WindowPadding.x;
        for (const char* name : {"Save", "Cancel", "Play", "Browse local files", "Upload to Workshop"}) {
            const float width = ImGui::CalcTextSize(name).x + style.FramePadding.x * 2;
            if (std::strcmp(name, label) == 0) {
                // CursorMaxPos.y is the lower end of what the window has laid out, so half a row's
                // height above it is the middle of the last row, however many tags push that row
                // down.
                Click(static_cast<int>(x + width / 2),
                      static_cast<int>(window->DC.CursorMaxPos.y - ImGui::GetFrameHeight() / 2));
                return;
            }
            x += width + style.ItemSpacing.x;
        }
        FAIL() << label;
    }

    // The bounding box of the back buffer's pixels near that pure colour, as x, y, width, height.
    std::array<int, 4> BoxOf(Framework::Color colour)
    {
        // A frame is run first so that the back buffer shows the state the test has just set up.
        Frames(1);
        const auto pixels = OskvellGL::ReadBackBuffer(main->GraphicsDevice());
        const int width = main->GraphicsDevice().PresentationParameters().BackBufferWidth;
        // The limits start inverted so that the first match replaces them all. With no match the
        // width and height come out as -1 - 1048576 + 1 = -1048576, which fails the size checks
        // instead of passing for a small box.
        int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
        // A pixel matches when red, green and blue each differ by less than 40; alpha is ignored.
        // Pixels are stored row by row, so in an 800 wide buffer index 1605 is x 5, y 2. One stray
        // match widens the box, which is why callers use pure colours.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            if (std::abs(pixels[i].R - colour.R) < 40 && std::abs(pixels[i].G - colour.G) < 40 &&
                std::abs(pixels[i].B - colour.B) < 40) {
                const int x = static_cast<int>(i % width);
                const int y = static_cast<int>(i / width);
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        return {minX, minY, maxX - minX + 1, maxY - minY + 1};
    }

    // Dear ImGui keeps a window's record after it is no longer shown, so finding the name is not
    // enough. WasActive is taken over from Active when a frame begins and thus speaks of the frame
    // before the last one run; tests usually run two frames after opening or closing something.
    static ImGuiWindow* PopupWindow(const char* name)
    {
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        return window && window->WasActive ? window : nullptr;
    }

    // A project folder with its record and, when asked, a workshop image.
    void MakeProject(const std::string& folder, const std::string& settings, bool image = true)
    {
        // The settings are written as given and not checked, so a test can also pass broken JSON.
        WriteText(temp.Path() / folder / "settings.json", settings);
        if (image)
            WriteText(temp.Path() / folder / "image.png", OskvellGL::CoordinatePng(64, 64));
    }

    // Finds the index that the forms' Open takes, so tests need not assume the order in which
    // folders are listed. ASSERT_ cannot be used in a function with a result, so a missing project
    // is recorded as a failure and 0 is returned.
    std::size_t IndexOf(const std::string& directory)
    {
        auto& projects = Library().Projects();
        for (std::size_t i = 0; i < projects.size(); ++i)
            if (projects[i].directory == directory)
                return i;
        ADD_FAILURE() << directory << " is not listed";
        return 0;
    }

    // Picks the calls that create or change a workshop item out of the fake's log, in the order
    // they were made. rfind with position 0 matches only at the start of a line, and "SetItem"
    // covers SetItemTitle, SetItemTags and the rest.
    std::vector<std::string> UgcCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& line : fake->Log())
            if (line.rfind("SetItem", 0) == 0 || line.rfind("StartItemUpdate", 0) == 0 ||
                line.rfind("SubmitItemUpdate", 0) == 0 || line.rfind("CreateItem", 0) == 0)
                calls.push_back(line);
        return calls;
    }
};

} // namespace

TEST_F(ContentFixture, TheLibraryListsReadableProjectsThenSubscribedItemsWithParallelPreviews)
{
    // Of the four folders under UserContent only this one may be listed: one record is not JSON,
    // one folder has no record, and one has a logo that cannot be decoded, which keeps the whole
    // project out.
    MakeProject("UserContent/good", R"({"id": 0, "title": "Good", "tags": ["a"]})");
    MakeProject("UserContent/broken", "{ not json", true);
    WriteText(temp.Path() / "UserContent/plain/readme.txt", "no record");
    MakeProject("UserContent/badlogo", R"({"title": "Bad logo"})");
    WriteText(temp.Path() / "UserContent/badlogo/logo.png", "not a picture");
    MakeProject("subscribed", R"({"id": 99, "title": "Theirs"})", false);
    WriteText(temp.Path() / "subscribed/menu.png", OskvellGL::CoordinatePng(640, 360));
    fake->AddSubscribed(99, (temp.Path() / "subscribed").c_str());
    Start();

    auto& projects = Library().Projects();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0].directory, "UserContent/good");
    EXPECT_EQ(projects[0].title, "Good");
    EXPECT_FALSE(projects[0].readOnly);
    EXPECT_EQ(projects[1].title, "Theirs");
    EXPECT_TRUE(projects[1].readOnly);
    // The three lists run parallel to the projects, with a null entry where a project has no such
    // picture, so one index serves them all.
    ASSERT_EQ(Library().Images().size(), 2u);
    ASSERT_EQ(Library().Logos().size(), 2u);
    ASSERT_EQ(Library().Menus().size(), 2u);
    EXPECT_NE(Library().Images()[0], nullptr);
    EXPECT_EQ(Library().Logos()[0], nullptr);
    EXPECT_EQ(Library().Images()[1], nullptr);
    ASSERT_NE(Library().Menus()[1], nullptr);
    // Each preview holds its own project's picture.
    EXPECT_EQ(OskvellGL::ReadTexture(Library().Images()[0]->Texture())[3 * 512 + 5], Framework::Color(5, 3, 7, 255));
    // The index is y * width + x, here 9 * 640 + 600 for x 600, y 9. CoordinatePng's red follows x
    // and wraps at a byte: 600 & 255 is 88.
    EXPECT_EQ(OskvellGL::ReadTexture(Library().Menus()[1]->Texture())[9 * 640 + 600], Framework::Color(600 & 255, 9, 7, 255));
    Frames(1);
    OskvellGL::KeepScreenshot(main->GraphicsDevice(), "library");

    // A refresh gives back every slot of the previous load before taking new ones, and each row
    // shows its own project's picture.
    const std::intptr_t oldImage = Library().Images()[0]->ImGuiTexture();
    MakeProject("UserContent/small", R"({"title": "Small"})", false);
    WriteText(temp.Path() / "UserContent/small/image.png", OskvellGL::CoordinatePng(32, 32));
    Library().ScheduleUpdate();
    Frames(1);
    // projects is a reference to the library's own list, so it shows the refreshed entries without
    // being fetched again.
    ASSERT_EQ(projects.size(), 3u);
    EXPECT_FALSE(main->GuiRenderer().IsBound(oldImage));
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_NE(Library().Images()[i], nullptr);
        EXPECT_TRUE(main->GuiRenderer().IsBound(Library().Images()[i]->ImGuiTexture()));
        // At x 40, y 3 the 32 pixel picture has already ended and its 512 wide texture is
        // transparent, while the 64 pixel one still covers the point. That tells the two apart
        // whichever comes first.
        const Framework::Color expected = projects[i].title == "Small" ? Framework::Color(0, 0, 0, 0)
                                                                       : Framework::Color(40, 3, 7, 255);
        EXPECT_EQ(OskvellGL::ReadTexture(Library().Images()[i]->Texture())[3 * 512 + 40], expected) << projects[i].title;
    }
    EXPECT_EQ(projects[2].title, "Theirs");
}

TEST_F(ContentFixture, ANewProjectIsTheTemplateByteForByteAndIsNotMadeTwice)
{
    Start();
    EXPECT_TRUE(Library().Projects().empty());
    Library().CreateNewProject("MyProject");
    EXPECT_FALSE(main->ShownError());
    const std::filesystem::path folder = temp.Path() / "UserContent/MyProject";
    int files = 0;
    for (const std::string_view name : Oskvell::ResourceLoader::FindResourceFiles("Template.")) {
        const auto bytes = Oskvell::ResourceLoader::ReadResource(name);
        // substr(9) drops the nine characters of "Template.", so
        // "Template.Templates.flow.door.json" becomes "Templates/flow/door.json" below the new
        // folder.
        const std::string path = Oskvell::ResourceLoader::GetResourcePath(name.substr(9));
        EXPECT_EQ(ReadText(folder / path), std::string(bytes->begin(), bytes->end())) << path;
        ++files;
    }
    EXPECT_EQ(files, 104);
    EXPECT_TRUE(std::filesystem::exists(folder / "Templates/decoration/plants/seaweed.json"));
    // CreateNewProject only writes the files; the library lists the new folder after an update.
    Library().ScheduleUpdate();
    Frames(1);
    ASSERT_EQ(Library().Projects().size(), 1u);
    EXPECT_EQ(Library().Projects()[0].title, "My New Project");
    EXPECT_EQ(Library().Projects()[0].description, "My New Project's description");
    EXPECT_EQ(Library().Projects()[0].visibility, PlatformAPI::ItemVisibility::Private);

    // The image is overwritten with a marker so that a second creation touching the folder would
    // show, even if it wrote the very same template again.
    WriteText(folder / "image.png", "kept");
    Library().CreateNewProject("MyProject");
    EXPECT_EQ(main->ShownError(), "Project directory already exists.");
    EXPECT_FALSE(main->ShownErrorIsFatal());
    EXPECT_EQ(ReadText(folder / "image.png"), "kept");
}

TEST_F(ContentFixture, ANewProjectNameThatLeavesUserContentIsRefused)
{
    Start();
    // The empty name means UserContent itself, two names climb out of it, the absolute path would
    // replace it when joined, and the last would make a nested folder.
    for (const char* name : {"", "..", "../outside", "/tmp/abs", "a/b"}) {
        Library().CreateNewProject(name);
        ASSERT_TRUE(main->ShownError()) << name;
        EXPECT_FALSE(main->ShownErrorIsFatal());
        Frames(2);
        Library().CurrentPopup()->Detach(); // dismissed, so the next message shows
        Frames(1);
    }
    // A refused name leaves nothing behind, not even the UserContent folder, so the name is
    // checked before anything is created.
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "UserContent"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "outside"));
}

TEST_F(ContentFixture, PlayStartsTheGameOnTheFolderAndBrowseOpensIt)
{
    // Blanks and quotes in the folder's name show whether the path reaches the started program as
    // one argument, unsplit and with its quotes.
    MakeProject("UserContent/my \"odd\" mod", R"({"title": "Odd"})");
    Start();
    ASSERT_EQ(Library().Projects().size(), 1u);
    const ProjectInfo project = Library().Projects()[0];

    // There is no "Vorlune" in the working directory yet, so the start fails and the system's own
    // wording has to reach the message.
    Library().Play(Library(), project);
    ASSERT_TRUE(main->ShownError());
    EXPECT_NE(main->ShownError()->find("No such file or directory"), std::string::npos) << *main->ShownError();
    EXPECT_EQ(main->PopupRoot().CurrentPopup(), nullptr); // nested in the form that asked
    Frames(2);
    main->Library().CurrentPopup()->Detach();

    WriteStub(temp.Path() / "Vorlune");
    Library().Play(Library(), project);
    EXPECT_FALSE(main->ShownError());
    const auto args = WaitForLines(temp.Path() / "Vorlune.args", 2);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "-runmod");
    // The project's directory is relative, but the program is given the full path, so it does not
    // depend on the working directory.
    EXPECT_EQ(args[1], (temp.Path() / "UserContent/my \"odd\" mod").string());

    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::filesystem::path bin = temp.Path() / "bin";
    std::filesystem::create_directories(bin);
    // PATH now names a single empty folder, so xdg-open cannot be found even on a machine that has
    // it. The stub still runs later because its interpreter is given by a full path.
    setenv("PATH", bin.c_str(), 1);
    Library().BrowseFiles(Library(), project);
    ASSERT_TRUE(main->ShownError());
    EXPECT_NE(main->ShownError()->find("xdg-open"), std::string::npos);
    main->Library().CurrentPopup()->Detach();
    WriteStub(bin / "xdg-open");
    Library().BrowseFiles(Library(), project);
    // PATH belongs to the whole process, so it is put back once the second call has been made;
    // later tests would otherwise run without their usual programs.
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(main->ShownError());
    const auto opened = WaitForLines(bin / "xdg-open.args", 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (temp.Path() / "UserContent/my \"odd\" mod").string());
}

TEST_F(ContentFixture, TheEditFormAddsTagsAndSavesOnlyWhatWasWritten)
{
    MakeProject("UserContent/p", R"({"title": "Before", "tags": ["one", "two", "three"]})");
    Start();
    auto& form = Library().EditForm();
    form.Open(Library(), 0);
    Frames(2);
    OskvellGL::KeepScreenshot(main->GraphicsDevice(), "edit");
    ProjectInfo& edited = form.EditedProject();

    // AddNewTag reads this buffer, trims the blanks and the tab from both ends and keeps the blank
    // in the middle.
    std::strcpy(form.newTag.data(), "  level pack \t");
    form.AddNewTag();
    EXPECT_EQ(edited.tags.back(), "level pack");
    EXPECT_TRUE(form.NewTagIsValid());
    // A tag with a comma is refused, the message flag is set and the buffer is emptied. The count
    // stays at 4, the three original tags and "level pack".
    std::strcpy(form.newTag.data(), "a,b");
    form.AddNewTag();
    EXPECT_FALSE(form.NewTagIsValid());
    EXPECT_EQ(form.newTag[0], '\0');
    EXPECT_EQ(edited.tags.size(), 4u);
    std::strcpy(form.newTag.data(), "   ");
    form.AddNewTag();
    EXPECT_TRUE(form.NewTagIsValid()); // an empty tag clears the message
    EXPECT_EQ(edited.tags.size(), 4u);

    // Edits stay in the working copy until saved.
    edited.title = "After";
    EXPECT_EQ(Library().Projects()[0].title, "Before");
    const std::string file = ReadText(temp.Path() / "UserContent/p/settings.json");

    // A failed write keeps the library entry and the file, and says why.
    std::filesystem::create_directories(temp.Path() / "UserContent/p/settings.json.tmp");
    // The record is first written to settings.json.tmp. A folder of that name blocks this step, so
    // the real file has not been touched when the save fails.
    EXPECT_FALSE(form.SaveChanges(0));
    EXPECT_EQ(Library().Projects()[0].title, "Before");
    EXPECT_EQ(ReadText(temp.Path() / "UserContent/p/settings.json"), file);
    ASSERT_TRUE(main->ShownError());
    EXPECT_NE(main->ShownError()->find("settings.json"), std::string::npos) << *main->ShownError();
    EXPECT_EQ(form.CurrentPopup() != nullptr, true);
    Frames(2);
    form.CurrentPopup()->Detach();

    // With the folder gone the same call succeeds, which shows that the failed attempt left the
    // working copy with its edits.
    std::filesystem::remove(temp.Path() / "UserContent/p/settings.json.tmp");
    EXPECT_TRUE(form.SaveChanges(0));
    EXPECT_EQ(Library().Projects()[0].title, "After");
    EXPECT_EQ(Library().Projects()[0].tags.back(), "level pack");
    EXPECT_NE(ReadText(temp.Path() / "UserContent/p/settings.json").find("\"After\""), std::string::npos);
}

TEST_F(ContentFixture, ANewItemIsCreatedRecordedConfiguredAndSubmitted)
{
    // The record has no id, so the upload has to create an item first; with an id it would ask for
    // a change note and go straight to an update.
    MakeProject("UserContent/p", R"({"title": "Mine", "description": "D", "visibility": 0, "tags": ["x", "y z"]})");
    Start();
    auto& upload = Library().UploadForm();
    upload.Open(Library(), 0);
    Frames(2);
    upload.Confirm();
    ASSERT_TRUE(upload.Problems().empty()) << upload.Problems()[0];
    Frames(2);
    EXPECT_EQ(upload.Status().CurrentStage, "Creating new item...");
    // Until the platform has answered with an item ID there is nothing to update, so CreateItem is
    // the only call so far.
    EXPECT_EQ(UgcCalls(), (std::vector<std::string>{"CreateItem 480 0"}));

    // A second upload cannot start meanwhile.
    upload.Confirm();
    upload.Open(Library(), 0);
    upload.Confirm();
    EXPECT_TRUE(upload.Problems().empty());
    Frames(2);
    EXPECT_EQ(UgcCalls(), (std::vector<std::string>{"CreateItem 480 0"}));

    // Answers the pending creation with result 1 and item 4242. The status values are set before
    // the next frames run, so that the progress read there is 300 of 1200, or 0.25.
    fake->CompleteCall(501, 3403, PlatformAPI::CreateItemResult{1, 4242, false});
    fake->Set("UpdateStatus", 3);
    fake->Set("UpdateProcessed", 300);
    fake->Set("UpdateTotal", 1200);
    Frames(3);
    // The new ID is written to the project's record while the upload is still going on, so the
    // next upload updates this item and does not create a second one.
    EXPECT_NE(ReadText(temp.Path() / "UserContent/p/settings.json").find("4242"), std::string::npos);
    EXPECT_EQ(Library().Projects()[0].id, 4242u);
    EXPECT_EQ(upload.Status().CurrentStage, "Uploading...");
    EXPECT_FLOAT_EQ(upload.Status().Progress, 0.25f);
    const std::string folder = (temp.Path() / "UserContent/p").string();
    // The whole list is compared, so the order counts too: the update is started, the properties
    // and content are set on its handle 9, and the submission comes last. The trailing blank is
    // the empty change note of a first upload.
    EXPECT_EQ(UgcCalls(), (std::vector<std::string>{"CreateItem 480 0", "StartItemUpdate 480 4242",
                                                    "SetItemTitle 9 Mine", "SetItemDescription 9 D",
                                                    "SetItemVisibility 9 0", "SetItemTags 9 2:[x][y z]",
                                                    "SetItemContent 9 " + folder,
                                                    "SetItemPreview 9 " + folder + "/image.png", "SubmitItemUpdate 9 "}));

    main->Api().UGC().RaiseSubmitItem(1, false); // another item's submission
    Frames(3);
    EXPECT_FALSE(upload.Status().isFinished);
    fake->CompleteCall(502, 3404, PlatformAPI::SubmitItemUpdateResult{1, false, 4242});
    Frames(3);
    EXPECT_TRUE(upload.Status().isFinished);
    EXPECT_EQ(upload.Status().CurrentStage, "Upload complete!");
    EXPECT_FLOAT_EQ(upload.Status().Progress, 1.0f);
    // A finished upload must leave neither an open update nor a running coroutine, or the next
    // upload could not start.
    EXPECT_FALSE(main->Api().UGC().IsUpdatingItem());
    EXPECT_FALSE(main->Coroutines().IsRunning());
    OskvellGL::KeepScreenshot(main->GraphicsDevice(), "uploaded");

    // The next upload asks for a change note first, and cancelling it sends nothing.
    upload.Close();
    Frames(1);
    // Clears the calls of the first upload so that the checks below see only those of the second.
    fake->ClearLog();
    upload.Open(Library(), 0);
    EXPECT_TRUE(upload.ChangeLogPopup());
    upload.Confirm();
    Frames(3);
    upload.CancelChangeLog();
    Frames(3);
    EXPECT_TRUE(UgcCalls().empty());
    EXPECT_FALSE(main->Coroutines().IsRunning());

    upload.Open(Library(), 0);
    upload.Confirm();
    Frames(2);
    // The note is read from this buffer when ProceedWithChangeLog runs, so it has to be filled
    // before that call.
    std::strcpy(upload.updateChanges.data(), "Fixed the door.");
    upload.ProceedWithChangeLog();
    Frames(3);
    const auto calls = UgcCalls();
    ASSERT_FALSE(calls.empty());
    // The project now has its ID, so the first call is the start of an update and no CreateItem
    // comes before it.
    EXPECT_EQ(calls.front(), "StartItemUpdate 480 4242");
    EXPECT_EQ(calls.back(), "SubmitItemUpdate 9 Fixed the door.");
    for (const std::string& line : fake->Log())
        EXPECT_EQ(line.rfind("SetItemMetadata", 0), std::string::npos);
}

TEST_F(ContentFixture, UploadFailuresShowThePlatformsMessage)
{
    MakeProject("UserContent/p", R"({"title": "Mine"})");
    Start();
    auto& upload = Library().UploadForm();
    const std::string record = ReadText(temp.Path() / "UserContent/p/settings.json");

    // Creation refused: nothing written, no clean-up needed.
    upload.Open(Library(), 0);
    upload.Confirm();
    Frames(2);
    // Result 2 stands for a refusal here, unlike the 1 of a creation that worked. The record must
    // stay as it was, with no ID in it.
    fake->CompleteCall(501, 3403, PlatformAPI::CreateItemResult{2, 0, false});
    Frames(4);
    EXPECT_TRUE(upload.Status().error.IsError());
    EXPECT_EQ(upload.Status().error.code, PlatformAPI::UGCError::CREATE_FAIL);
    EXPECT_EQ(ReadText(temp.Path() / "UserContent/p/settings.json"), record);
    EXPECT_FALSE(main->Coroutines().IsRunning());
    upload.Close();

    // The item ID cannot be written.
    std::filesystem::create_directories(temp.Path() / "UserContent/p/settings.json.tmp");
    // The refused creation left the project without an ID, so this second attempt starts with
    // CreateItem again.
    upload.Open(Library(), 0);
    upload.Confirm();
    Frames(2);
    fake->CompleteCall(501, 3403, PlatformAPI::CreateItemResult{1, 77, false});
    Frames(4);
    EXPECT_EQ(upload.Status().error.message.rfind("Unable to save the item ID locally. ", 0), 0u)
        << upload.Status().error.message;
    // The item exists on the platform by now, but its ID could not be recorded, so the upload ends
    // before StartItemUpdate and no content is sent.
    EXPECT_EQ(UgcCalls().back(), "CreateItem 480 0");
    std::filesystem::remove(temp.Path() / "UserContent/p/settings.json.tmp");
    upload.Close();

    // A refused property: the update is cleaned up.
    Library().Projects()[0].id = 77;
    // The fake now answers SetItemPreview with 0, a refusal. The ID set just above makes this
    // upload an update, which is why it goes on through the change note.
    fake->Set("SetItemPreview", 0);
    upload.Open(Library(), 0);
    upload.Confirm();
    upload.ProceedWithChangeLog();
    Frames(4);
    EXPECT_EQ(upload.Status().error.message, "Invalid handle or property error: PreviewImage.");
    EXPECT_EQ(upload.Status().error.code, PlatformAPI::UGCError::UPDATE_FAIL);
    EXPECT_FALSE(main->Api().UGC().IsUpdatingItem());
    // The refused call is the last one made: the upload stops there and never submits a
    // half-configured item.
    EXPECT_EQ(UgcCalls().back().rfind("SetItemPreview", 0), 0u);
    EXPECT_FALSE(main->Coroutines().IsRunning());
    Frames(1);
    OskvellGL::KeepScreenshot(main->GraphicsDevice(), "upload-error");
}

TEST_F(ContentFixture, TheEditFormShowsItsPreviewsAtTheWindowsSize)
{
    const Framework::Color red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    MakeProject("UserContent/p", R"({"title": "P"})", false);
    // Scaled to 400 wide, a 512 x 512 picture is 400 high, one of 512 x 96 is 96 * 400 / 512 = 75
    // high, and one of 640 x 360 is 360 * 400 / 640 = 225 high. These are the heights checked
    // below.
    WriteText(temp.Path() / "UserContent/p/image.png", SolidPng(512, 512, red));
    WriteText(temp.Path() / "UserContent/p/logo.png", SolidPng(512, 96, green));
    WriteText(temp.Path() / "UserContent/p/menu.png", SolidPng(640, 360, blue));
    Start();
    Library().EditForm().Open(Library(), 0);
    // Some frames on: the modal's dimmed background is drawn by then, a command that Dear ImGui
    // puts first in its list with its indices at the end.
    Frames(4);
    // 400 wide each; the columns' and the window's padding clip a few pixels on the right.
    const auto image = BoxOf(red);
    EXPECT_EQ(image[3], 400);
    EXPECT_GE(image[2], 385);
    EXPECT_LE(image[2], 400);
    const auto logo = BoxOf(green);
    EXPECT_EQ(logo[3], 75);
    EXPECT_GE(logo[2], 385);
    // The logo starts in the second column, right of the image, and the menu picture lies wholly
    // below the logo.
    EXPECT_GE(logo[0], 400);
    const auto menu = BoxOf(blue);
    EXPECT_EQ(menu[3], 225);
    EXPECT_GE(menu[2], 385);
    EXPECT_GT(menu[1], logo[1] + 75);
}

TEST_F(ContentFixture, TheEditFormsWidgetsEditTheWorkingCopyUntilSaved)
{
    MakeProject("UserContent/p", R"({"title": "Before", "tags": ["one", "two", "three"]})");
    Start();
    const std::string file = ReadText(temp.Path() / "UserContent/p/settings.json");
    auto& form = Library().EditForm();
    form.Open(Library(), 0);
    Frames(2);
    ASSERT_NE(PopupWindow("Edit Project Info"), nullptr);
    ProjectInfo& edited = form.EditedProject();

    // Positions of the 800 x 900 layout: the "lower" rows start below the previews.
    Click(160, 493); // "Public"
    EXPECT_EQ(edited.visibility, PlatformAPI::ItemVisibility::Public);
    Click(420, 493); // "Unlisted"
    EXPECT_EQ(edited.visibility, PlatformAPI::ItemVisibility::Unlisted);

    Click(300, 645); // the save folder prefix
    // Twelve presses erase the twelve characters of the default "my_mod_saves". Each needs a press
    // and a release in frames of their own, or Dear ImGui would see one long press.
    for (int i = 0; i < 12; ++i) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_BACKSPACE;
        e.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
        e.key.state = SDL_PRESSED;
        // These events bypass SDL's queue, so both handlers have to be given them, as the window
        // would do when it pumps its events.
        Framework::Keyboard::HandleEvent(e);
        Framework::TextInput::HandleEvent(e);
        Frames(1);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        Framework::Keyboard::HandleEvent(e);
        Framework::TextInput::HandleEvent(e);
        Frames(1);
    }
    // The blank, the hyphen and the exclamation mark are dropped, and the field's buffer and the
    // working copy have to agree on what is left.
    Type("My Mod-Saves!");
    EXPECT_EQ(edited.savePrefix, "MyModSaves");
    EXPECT_STREQ(form.savePrefix.data(), "MyModSaves");

    Click(135, 697); // the second tag's "x"
    EXPECT_EQ(edited.tags, (std::vector<std::string>{"one", "three"}));

    Click(300, 467); // the title
    // The text goes in wherever the click has put the cursor, so only its presence in the title is
    // checked.
    Type(" edited");
    EXPECT_NE(edited.title.find("edited"), std::string::npos) << edited.title;
    EXPECT_EQ(Library().Projects()[0].title, "Before");

    // "Cancel" drops the working copy: the library and the file are as they were.
    const ImGuiWindow* window = PopupWindow("Edit Project Info");
    ASSERT_NE(window, nullptr);
    Click(77, 773);
    EXPECT_FALSE(form.IsOpen());
    Frames(2);
    EXPECT_EQ(PopupWindow("Edit Project Info"), nullptr);
    EXPECT_EQ(Library().Projects()[0].title, "Before");
    EXPECT_EQ(Library().Projects()[0].tags.size(), 3u);
    EXPECT_EQ(ReadText(temp.Path() / "UserContent/p/settings.json"), file);
}

TEST_F(ContentFixture, TheEditFormListsAtMost256Tags)
{
    std::string tags;
    // Builds "t0","t1" and so on as JSON strings, with a comma before each but the first.
    for (int i = 0; i < 300; ++i)
        tags += (i ? ",\"t" : "\"t") + std::to_string(i) + "\"";
    MakeProject("UserContent/p", R"({"title": "Many", "tags": [)" + tags + "]}");
    Start();
    auto& form = Library().EditForm();
    // Resizes the working copy's tags and measures the form. ContentSize is worked out from the
    // layout of the frame before, so one frame would still give the old height.
    const auto contentHeight = [&](std::size_t count) {
        form.EditedProject().tags.resize(count, "t");
        Frames(2);
        return PopupWindow("Edit Project Info")->ContentSize.y;
    };
    form.Open(Library(), 0);
    Frames(2);
    ASSERT_NE(PopupWindow("Edit Project Info"), nullptr);
    const float all = contentHeight(300);
    // 300 and 256 tags give the same height, so nothing beyond the 256th is laid out. With 255 the
    // form is lower, which shows that the 256th still is.
    EXPECT_EQ(contentHeight(256), all);
    EXPECT_LT(contentHeight(255), all);
}

TEST_F(ContentFixture, TheUploadPopupIsCentredAndTallerForTheChangeNote)
{
    // The record has an ID, so Confirm leads to the change note, for which the popup grows.
    MakeProject("UserContent/p", R"({"id": 5, "title": "P"})");
    Start();
    auto& upload = Library().UploadForm();
    upload.Open(Library(), 0);
    Frames(2);
    const ImGuiWindow* window = PopupWindow("Upload Project");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size.x, 400.0f);
    EXPECT_EQ(window->Size.y, 125.0f);
    EXPECT_EQ(window->Pos.x, 200.0f);
    // Centred in the 900 high window: (900 - 125) / 2 is 387.5, and the tolerance of 1 allows for
    // rounding to a whole pixel. With the note it is (900 - 180) / 2 = 360.
    EXPECT_NEAR(window->Pos.y, (900.0f - 125.0f) / 2.0f, 1.0f);
    upload.Confirm();
    Frames(2);
    window = PopupWindow("Upload Project");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size.y, 180.0f);
    EXPECT_NEAR(window->Pos.y, (900.0f - 180.0f) / 2.0f, 1.0f);
    OskvellGL::KeepScreenshot(main->GraphicsDevice(), "changelog");
}

TEST_F(ContentFixture, AnEmptyLibraryOffersTheNewProjectRow)
{
    std::filesystem::create_directories(temp.Path() / "UserContent");
    Start();
    EXPECT_TRUE(Library().Projects().empty());
    // Typing a name and pressing "New project" makes it and lists it from the next frame.
    Click(300, 83);
    // The End key moves the cursor behind the proposed name, so the "2" is appended and the folder
    // becomes "MyProject2" wherever the click landed in the field.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_END;
    e.key.keysym.scancode = SDL_SCANCODE_END;
    Framework::Keyboard::HandleEvent(e);
    Frames(1);
    e.type = SDL_KEYUP;
    Framework::Keyboard::HandleEvent(e);
    Type("2");
    OskvellGL::KeepScreenshot(main->GraphicsDevice(), "empty");
    Click(728, 83);
    Frames(2);
    ASSERT_EQ(Library().Projects().size(), 1u);
    EXPECT_EQ(Library().Projects()[0].directory, "UserContent/MyProject2");
}

TEST_F(ContentFixture, UploadToWorkshopFromTheEditFormSavesFirstAndOpensOnlyAfterAWrite)
{
    MakeProject("UserContent/p", R"({"title": "Before", "tags": ["one", "two", "three"]})");
    Start();
    auto& form = Library().EditForm();
    form.Open(Library(), 0);
    Frames(2);
    form.EditedProject().title = "After";

    std::filesystem::create_directories(temp.Path() / "UserContent/p/settings.json.tmp");
    Click(340, 799); // "Upload to Workshop"
    // The failed save must stop the upload form from opening at all, so it still has no owner.
    EXPECT_EQ(Library().UploadForm().Owner(), nullptr);
    EXPECT_EQ(Library().Projects()[0].title, "Before");
    ASSERT_TRUE(main->ShownError());
    EXPECT_TRUE(form.IsOpen());
    form.CurrentPopup()->Detach();
    Frames(1);

    std::filesystem::remove(temp.Path() / "UserContent/p/settings.json.tmp");
    Click(340, 799);
    // The upload form is owned by the edit form and not by the library, and it takes the project
    // as just saved, with the new title.
    EXPECT_EQ(Library().UploadForm().Owner(), &form);
    EXPECT_EQ(Library().Projects()[0].title, "After");
    EXPECT_EQ(Library().UploadForm().UploadedProject().title, "After");
    EXPECT_NE(ReadText(temp.Path() / "UserContent/p/settings.json").find("\"After\""), std::string::npos);
    Frames(1);
    EXPECT_NE(PopupWindow("Upload Project"), nullptr);
    EXPECT_TRUE(form.IsOpen()); // beneath the upload form
}

TEST_F(ContentFixture, APlatformCallThatThrowsEndsTheUploadWithItsMessage)
{
    MakeProject("UserContent/p", R"({"id": 5, "title": "P"})");
    // Start is not used here: without a storefront the platform would never report itself ready,
    // and its assertion would fail.
    PlatformAPI::DesktopOptions options;
    options.dataRoot = temp.Path() / "data";
    options.storefronts = std::vector<PlatformAPI::StorefrontCandidate>{}; // no storefront: every call throws
    main = std::make_unique<Oskvell::Main>(std::move(options));
    main->SetIsFixedTimeStep(false);
    Frames(8);
    main->PopupRoot().CurrentPopup()->Detach(); // "Platform UGC is not implemented."
    // Does by hand what the player's stats bring about in Start, after which an update can list
    // the project.
    main->SetPlatformReady();
    Library().ScheduleUpdate();
    Frames(2);
    ASSERT_EQ(Library().Projects().size(), 1u);
    auto& upload = Library().UploadForm();
    upload.Open(Library(), 0);
    upload.Confirm();
    upload.ProceedWithChangeLog();
    Frames(4);
    EXPECT_TRUE(upload.Status().error.IsError());
    // Only the presence of a message is checked. What matters is that the exception becomes the
    // upload's error, does not escape from the frame, and leaves no coroutine running.
    EXPECT_FALSE(upload.Status().error.message.empty());
    EXPECT_FALSE(main->Coroutines().IsRunning());
}

TEST_F(ContentFixture, ANewProjectThatCannotBeWrittenShowsTheSystemsMessage)
{
    // With a plain file at this path no folder can be made below it, and the system reports "Not a
    // directory". Start has to cope with the file as well when it looks for projects.
    WriteText(temp.Path() / "UserContent", "a file where the folder should be");
    Start();
    Library().CreateNewProject("MyProject");
    ASSERT_TRUE(main->ShownError());
    EXPECT_FALSE(main->ShownErrorIsFatal());
    EXPECT_NE(main->ShownError()->find("Not a directory"), std::string::npos) << *main->ShownError();
    EXPECT_NE(main->ShownError()->find("UserContent"), std::string::npos) << *main->ShownError();
    EXPECT_EQ(ReadText(temp.Path() / "UserContent"), "a file where the folder should be");
}

TEST_F(ContentFixture, TypingAndPastingAsAWindowSendsThemReachEveryField)
{
    std::filesystem::create_directories(temp.Path() / "UserContent");
    Start();

    // The new project's name, typed over the proposed one and entered by Return.
    Click(300, 83);
    // Selects the proposed name, so the next character replaces it instead of being added to it.
    WithControl(SDLK_a, SDL_SCANCODE_A);
    Key(SDLK_a, SDL_SCANCODE_A, "a");
    EXPECT_EQ(ActiveFieldText(), "a");
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Frames(2);
    ASSERT_EQ(Library().Projects().size(), 1u);
    EXPECT_EQ(Library().Projects()[0].directory, "UserContent/a");

    auto& form = Library().EditForm();
    form.Open(Library(), 0);
    Frames(2);
    ProjectInfo& edited = form.EditedProject();
    Click(300, 467); // the title
    WithControl(SDLK_a, SDL_SCANCODE_A);
    TypeKeys("Deep Caves 2");
    EXPECT_EQ(edited.title, "Deep Caves 2");

    // Tab moves on to the description (a tab is never typed into it), where a text written
    // elsewhere is pasted over the template's.
    Key(SDLK_TAB, SDL_SCANCODE_TAB);
    // SDL_SetClipboardText returns 0 on success. The line break in the text checks that the
    // description takes several lines.
    ASSERT_EQ(SDL_SetClipboardText("Written elsewhere,\nthen pasted."), 0);
    WithControl(SDLK_a, SDL_SCANCODE_A);
    WithControl(SDLK_v, SDL_SCANCODE_V);
    EXPECT_EQ(edited.description, "Written elsewhere,\nthen pasted.");
    EXPECT_EQ(edited.title, "Deep Caves 2");
    // And copied back out: the system's clipboard gets it.
    WithControl(SDLK_a, SDL_SCANCODE_A);
    // The clipboard is emptied first, so the text found afterwards can only have come from the
    // copy.
    ASSERT_EQ(SDL_SetClipboardText(""), 0);
    WithControl(SDLK_c, SDL_SCANCODE_C);
    char* copied = SDL_GetClipboardText();
    EXPECT_STREQ(copied, "Written elsewhere,\nthen pasted.");
    // SDL_GetClipboardText hands over memory that the caller owns, and SDL_free has to release it.
    SDL_free(copied);

    // The save folder prefix drops what it may not hold while it is typed, pasted text too.
    Key(SDLK_TAB, SDL_SCANCODE_TAB); // the first level
    Key(SDLK_TAB, SDL_SCANCODE_TAB);
    WithControl(SDLK_a, SDL_SCANCODE_A);
    // The blank, the hyphen and the exclamation mark go while typing; in the paste below the blank
    // and the slash go, which turns "mysaves1" into "mysaves1andmore".
    TypeKeys("my saves-1!");
    EXPECT_EQ(ActiveFieldText(), "mysaves1");
    ASSERT_EQ(SDL_SetClipboardText(" and/more"), 0);
    WithControl(SDLK_v, SDL_SCANCODE_V);
    EXPECT_EQ(ActiveFieldText(), "mysaves1andmore");
    EXPECT_EQ(edited.savePrefix, "mysaves1andmore");

    // A tag, with no-break spaces about it from a pasted text, is added by Return.
    Key(SDLK_TAB, SDL_SCANCODE_TAB);
    // C2 A0 is the UTF-8 form of a no-break space, which an ASCII-only trim would leave in place.
    // The plain blank inside the tag stays.
    TypeKeys("\xC2\xA0level pack\xC2\xA0");
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
    EXPECT_EQ(edited.tags, (std::vector<std::string>{"level pack"}));

    // "Save" writes what was typed and closes the form.
    Frames(1);
    // The frame before this lays the form out with its new tag, since the helper takes the button
    // row's height from the last layout.
    ClickEditFormButton("Save");
    EXPECT_FALSE(form.IsOpen());
    const std::string written = ReadText(temp.Path() / "UserContent/a/settings.json");
    EXPECT_NE(written.find("\"Deep Caves 2\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"level pack\""), std::string::npos) << written;

    // The change note of an update.
    Library().Projects()[0].id = 77;
    auto& upload = Library().UploadForm();
    upload.Open(Library(), 0);
    Frames(2);
    upload.Confirm();
    Frames(2);
    ASSERT_TRUE(upload.ChangeLogPopup());
    // Tab moves the focus into the note's field, so the typed text arrives there without a click.
    Key(SDLK_TAB, SDL_SCANCODE_TAB);
    TypeKeys("Fixed the door");
    EXPECT_STREQ(upload.updateChanges.data(), "Fixed the door");
    upload.CancelChangeLog();
    Frames(2);
}

TEST_F(ContentFixture, SaveKeepsTheFormOpenWithTheErrorWhenTheWriteFails)
{
    MakeProject("UserContent/p", R"({"title": "Before"})");
    Start();
    auto& form = Library().EditForm();
    form.Open(Library(), 0);
    Frames(2);
    form.EditedProject().title = "After";
    std::filesystem::create_directories(temp.Path() / "UserContent/p/settings.json.tmp");
    ClickEditFormButton("Save");
    // The button closes the form only after a write that worked; otherwise the user's edits would
    // be lost along with the failed save.
    EXPECT_TRUE(form.IsOpen());
    ASSERT_TRUE(main->ShownError());
    // The message names the file that could not be written.
    EXPECT_NE(main->ShownError()->find("settings.json.tmp"), std::string::npos) << *main->ShownError();
    Frames(2);
    EXPECT_NE(PopupWindow("Error"), nullptr);
    EXPECT_NE(PopupWindow("Edit Project Info"), nullptr);
    EXPECT_EQ(Library().Projects()[0].title, "Before");
}

TEST_F(ContentFixture, AnUploadWithoutAPreviewImageIsStoppedBeforeAnythingIsSent)
{
    MakeProject("UserContent/p", R"({"title": "No picture"})", false);
    Start();
    auto& upload = Library().UploadForm();
    upload.Open(Library(), 0);
    Frames(2);
    upload.Confirm();
    Frames(4);
    // The missing picture is reported as a problem, and no coroutine is started, so no item is
    // created that would then lack its preview.
    EXPECT_FALSE(upload.Problems().empty());
    EXPECT_FALSE(main->Coroutines().IsRunning());
    EXPECT_TRUE(UgcCalls().empty());
    for (const std::string& line : fake->Log())
        EXPECT_EQ(line.rfind("CreateItem", 0), std::string::npos) << line;
}

TEST_F(ContentFixture, AStartedGameIsReapedOnceItEnds)
{
    MakeProject("UserContent/p", R"({"title": "P"})");
    WriteStub(temp.Path() / "Vorlune");
    Start();
    Library().Play(Library(), Library().Projects()[0]);
    ASSERT_FALSE(main->ShownError());
    // Waits until the stub has written both arguments, so the child process has really run before
    // its end is looked for.
    ASSERT_EQ(WaitForLines(temp.Path() / "Vorlune.args", 2).size(), 2u);
    // Runs frames while waiting, so the program gets its chance to collect the child. 300 rounds
    // with a 10 ms pause allow at least 3 seconds, and the loop ends as soon as the count is 0.
    for (int i = 0; i < 300 && Oskvell::Content::Processes::RunningCount() > 0; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Oskvell::Content::Processes::RunningCount(), 0u);
    // Nothing is left to wait for: no child lingers as a zombie.
    int status = 0;
    // With WNOHANG, waitpid gives the ID of an ended child that nobody has collected, 0 when
    // children are still running and -1 when there are none. Only a positive result would mean a
    // zombie.
    EXPECT_LE(waitpid(-1, &status, WNOHANG), 0);
}

TEST_F(ContentFixture, LongTextsDrawAndWhatCannotBeReadIsLeftOutWithItsReason)
{
    const std::string longDescription(100'000, 'w');
    MakeProject("UserContent/long", R"({"title": "Long", "description": ")" + longDescription + "\"}");
    // Ten million characters are too many for a record, while the hundred thousand of the project
    // above are still read in full.
    MakeProject("UserContent/huge", R"({"title": "Huge", "description": ")" + std::string(10'000'000, 'h') + "\"}");
    MakeProject("UserContent/broken", "{ not json");
    MakeProject("UserContent/badimage", R"({"title": "Bad image"})", false);
    WriteText(temp.Path() / "UserContent/badimage/image.png", "not a picture");
    MakeProject("UserContent/visibility", R"({"title": "V", "visibility": 7})");
    // The folder's name holds a line break, and its record is valid JSON but an array, so the
    // folder is skipped and its name ends up in the log.
    MakeProject("UserContent/two\nlines", "[]");
    MakeProject("subscribed", R"({"id": 99, "title": "Theirs", "description": ")" + std::string(25'000, 't') + "\"}");
    fake->AddSubscribed(99, (temp.Path() / "subscribed").c_str());
    Start();
    Frames(3);
    auto& projects = Library().Projects();
    // Five of the six folders under UserContent are left out; the long project and the subscribed
    // item remain.
    ASSERT_EQ(projects.size(), 2u);
    const std::size_t mine = IndexOf("UserContent/long");
    EXPECT_EQ(projects[mine].description.size(), 100'000u);
    // The list shows about a kilobyte of it, ended by an ellipsis.
    std::string buffer;
    // The three calls share one buffer, so each result is compared before the next call may
    // overwrite it.
    const std::string_view listed = ContentForm::ListedDescription(projects[mine].description, buffer);
    EXPECT_EQ(listed, std::string(1024, 'w') + "\u2026");
    EXPECT_EQ(ContentForm::ListedDescription("short", buffer), "short");
    std::string twoByte;
    // 600 characters of two bytes make 1200 bytes, above the limit of 1024. The cut keeps 512
    // whole characters.
    for (int i = 0; i < 600; ++i)
        twoByte += "\xC3\xA9";
    const std::string_view cut = ContentForm::ListedDescription(twoByte, buffer);
    EXPECT_EQ(cut, twoByte.substr(0, 1024) + "\u2026"); // cut between two characters

    // The edit form keeps what its field cannot hold, whole, and says so.
    auto& form = Library().EditForm();
    form.Open(Library(), static_cast<int>(mine));
    Frames(3);
    EXPECT_NE(form.DescriptionTooLong().find("100000 bytes"), std::string::npos) << form.DescriptionTooLong();
    EXPECT_TRUE(form.TitleTooLong().empty());
    form.EditedProject().title = "Still long";
    ASSERT_TRUE(form.SaveChanges(static_cast<int>(mine)));
    // Saving a changed title must not shorten the description to what the field can hold; the file
    // still has all 100,000 bytes.
    EXPECT_NE(ReadText(temp.Path() / "UserContent/long/settings.json").find(longDescription), std::string::npos);

    // The program is ended and the log closed first, so that the file is complete when it is read.
    // The fixture's destructor repeats both steps afterwards.
    main.reset();
    Log::Close();
    const std::string log = ReadText(temp.Path() / "data/oskvell.txt");
    for (const char* folder : {"huge", "broken", "badimage", "visibility"}) {
        const std::string line = "Skipped the project folder \"UserContent/" + std::string(folder) + "\": ";
        EXPECT_NE(log.find(line), std::string::npos) << folder << "\n" << log.substr(0, 2000);
    }
    // The record is 10,000,000 letters and 36 bytes of JSON around them, so its size begins with
    // the digits 10000.
    EXPECT_NE(log.find("UserContent/huge/settings.json\" is 10000"), std::string::npos);
    EXPECT_NE(log.find("visibility 7"), std::string::npos);
    // A name from the file system cannot forge a line of its own.
    EXPECT_NE(log.find("Skipped the project folder \"UserContent/two?lines\": "), std::string::npos) << log;
    // A project that was read gets no line in the log.
    EXPECT_EQ(log.find("UserContent/long"), std::string::npos);
}

TEST_F(ContentFixture, TheEditFormsSingleLineFieldsReachTheWindowsRightEdge)
{
    MakeProject("UserContent/p", R"({"title": "Wide"})");
    Start();
    Library().EditForm().Open(Library(), 0);
    Frames(2);
    // Each field is W - 130 = 670 wide from its column at 120: x 760 lies inside every one.
    const struct {
        int y;
        const char* text;
    } rows[] = {{467, "Wide"}, {619, "my_level"}, {645, "my_mod_saves"}};
    for (const auto& row : rows) {
        // A field that ended short of x 760 would miss the click and not become the one being
        // edited, so its text would not be found.
        Click(760, row.y);
        EXPECT_EQ(ActiveFieldText(), row.text) << row.y;
    }
}

TEST_F(ContentFixture, TheEditFormMarksAProjectWithoutAPreviewImage)
{
    MakeProject("UserContent/with", R"({"title": "With"})");
    MakeProject("UserContent/without", R"({"title": "Without"})", false);
    Start();
    // The mark's reddish text on the heading row above the previews.
    const auto markPixels = [&](const std::string& folder) {
        auto& form = Library().EditForm();
        form.Open(Library(), static_cast<int>(IndexOf(folder)));
        Frames(3);
        const auto pixels = OskvellGL::ReadBackBuffer(main->GraphicsDevice());
        int count = 0;
        // Covers the first 40 rows of the 800 wide window, the heading row, and counts pixels with
        // strong red and middling green and blue. Smoothed edges of the letters vary, hence a
        // lower bound below and not an exact number.
        for (std::size_t i = 0; i < 40u * 800u; ++i)
            count += pixels[i].R > 180 && pixels[i].G > 50 && pixels[i].G < 130 && pixels[i].B > 50 && pixels[i].B < 130;
        // The form is closed and two frames are run, so the second project is opened and measured
        // from a fresh state.
        form.Close();
        Frames(2);
        return count;
    };
    EXPECT_GT(markPixels("UserContent/without"), 20);
    EXPECT_EQ(markPixels("UserContent/with"), 0);
}
