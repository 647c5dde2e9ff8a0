/*
 * Drives buttons and a label on a small screen through simulated input steps, and checks their
 * styles, sounds, captions, layout and allocations. Each test builds its own Screen, which wires
 * the language, host, stylesheet and panel together in its constructor. A step fills the host's
 * input state, updates the panel and then lays it out, so what a test reads afterwards is the
 * settled result. Styles and sounds are recognised by address, not by content.
 */
#include "UITestSupport.h"

#include "../localization/LocalizationTestSupport.h"

#include "engine/localization/Localization.h"

#include "alloc/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace UITesting;
using N = UINavigation;
using Framework::Rectangle;

namespace {

// Only the addresses of these two serve as sound handles; their values are not looked at.
const int activateSound = 1, selectSound = 2;

// Two languages with a font token, "hello" and "bye"; a stylesheet with the button's four
// styles and its sounds, and a label style; a screen of 360 × 200 holding two buttons.
struct Screen {
    TestSupport::LocaleContent locale;
    std::unique_ptr<Localization> localization;
    TestHost host;
    RecordingSound sound;
    Stylesheet sheet{host};
    std::unique_ptr<StyleDescription> screenStyle = BoxStyle(StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS));
    // Members are destroyed in reverse order, so the panel and its buttons go before the styles,
    // stylesheet and host they refer to. Keep it declared after them.
    Panel panel{host};
    // The panel owns both buttons; these pointers are valid only as long as it holds them.
    TestButton* first = nullptr;
    TestButton* second = nullptr;

    Screen()
    {
        // The position in this list is the token's index: 0 is the font, 1 "hello", 2 "bye". The
        // sources of each language below follow the same order.
        locale.UseTokens({"font_default", "hello", "bye"}, 0, 1);
        locale.AddFont("Fonts/F");
        std::vector<LocaleEntry> entries;
        entries.emplace_back("EN", TestSupport::Sources{{"Fonts/F"}, {"Hello"}, {"Bye"}});
        entries.emplace_back("FR", TestSupport::Sources{{"Fonts/F"}, {"Bonjour"}, {"Au revoir"}});
        localization = std::make_unique<Localization>(std::move(entries));
        localization->SelectLocale(locale.Content(), "EN");
        host.localization = localization.get();
        host.sound = &sound;

        for (const char* name : {"button", "button_selected", "button_active", "button_disabled", "label"}) {
            // Margins of 10 on a screen 360 wide leave a box of 340 × 20, and the 2 pixels of
            // padding on each side leave a client box of 336 × 16.
            auto style = BoxStyle(StyleRect::CreateHorizSpan(10, 10, 20, StyleUnit::PIXELS),
                                  StyleRect::CreateFullClient(2, 2, 2, 2, StyleUnit::PIXELS));
            style->font = LocToken(0, "font_default");
            sheet.AddStyle(name, std::move(style));
        }
        auto sounds = std::make_unique<SoundStyleDescription>();
        sounds->onActivate.handle = &activateSound;
        sounds->onSelect.handle = &selectSound;
        sheet.AddSoundStyle("button_sounds", std::move(sounds));
        // Reloaded only after the language is selected and the styles are added, since the styles
        // name their font by token.
        sheet.ReloadLocale();

        panel.SetStyle(screenStyle.get());
        first = &panel.AddChild(std::make_unique<TestButton>(host, Hello()));
        second = &panel.AddChild(std::make_unique<TestButton>(host, LocToken::CreateLiteral("Two")));
        // The second button covers y from 40 to 60. A mouse at y 5 is over the first, at 45 over
        // the second, and at 100 over neither.
        second->SetY(40);
        panel.SetStylesheet(sheet);
        panel.UpdateLayout();
    }
    static LocToken Hello() { return LocToken(1, "hello"); }
    // Names the stylesheet entry whose address the button currently holds, "none" for a null style
    // and "other" for one outside the four.
    std::string StyleOf(const TestButton& b)
    {
        for (const char* name : {"button", "button_selected", "button_active", "button_disabled"})
            if (b.Style() == &sheet.GetStyle(name, StylesheetContext::ANY))
                return name;
        return b.Style() ? "other" : "none";
    }
    // Runs one frame of input. The default mouse position of (-1, -1) stands for no mouse, because
    // a negative x turns IsMouseUsed off.
    void Step(N navigation, Framework::Point mouse = {-1, -1}, bool down = false, bool up = false)
    {
        InputState& input = host.input;
        input.Navigation = navigation;
        input.IsMouseCaptured = false;
        input.IsMouseUsed = mouse.X >= 0;
        // Must be worked out before the next line overwrites the old position, or the mouse would
        // never count as moved.
        input.IsMouseUpdated = input.MousePosition != mouse;
        input.MousePosition = mouse;
        input.IsMouseClickDown = down;
        input.IsMouseClickUp = up;
        panel.Update(input);
        panel.UpdateLayout();
        // Cleared only after the update, so that controls can still see what was being dragged in
        // the step that releases it.
        if (up)
            input.Dragging = nullptr;
    }
    // Returns the handles played since the last call and empties the record, so each call covers
    // just the steps in between. It also checks that each sound played at the origin and at full
    // volume.
    std::vector<const void*> Sounds()
    {
        std::vector<const void*> played;
        for (const PlayedSound& p : sound.played) {
            EXPECT_EQ(p.position, Framework::Vector2(0, 0));
            EXPECT_EQ(p.volume, 1.0f);
            played.push_back(p.sound.handle);
        }
        sound.played.clear();
        return played;
    }
};

} // namespace

TEST(Button, TheStyleFollowsTheStateInOrderOfPrecedence)
{
    Screen s;
    TestButton& b = *s.first;
    EXPECT_EQ(s.StyleOf(b), "button");
    b.SetIsSelected(true);
    EXPECT_EQ(s.StyleOf(b), "button_selected");
    b.SetActive();
    EXPECT_EQ(s.StyleOf(b), "button_active");
    b.SetIsDisabled(true);
    EXPECT_EQ(s.StyleOf(b), "button_disabled");
    // The active state ends while the button is disabled, which shows only once it is enabled
    // again: the style then drops to selected, not active.
    b.SetInactive();
    EXPECT_EQ(s.StyleOf(b), "button_disabled");
    b.SetIsDisabled(false);
    EXPECT_EQ(s.StyleOf(b), "button_selected");
    b.SetIsSelected(false);
    EXPECT_EQ(s.StyleOf(b), "button");

    // With only a regular style, a selected button has no style and so draws nothing.
    TestButton& lone = s.panel.AddChild(std::make_unique<TestButton>(s.host, Screen::Hello()));
    // Set before the stylesheet is applied, because that is when the button takes its styles.
    lone.regularOnly = true;
    lone.SetStylesheet(s.sheet);
    EXPECT_EQ(s.StyleOf(lone), "button");
    lone.SetIsSelected(true);
    EXPECT_EQ(lone.Style(), nullptr);
}

TEST(Button, TheActionKeyShowsTheActiveStyleUntilRelease)
{
    Screen s;
    int actions = 0;
    s.first->Events().AddListener("action", [&](UIControl&, UIEventArgs&) { ++actions; });
    s.first->SetIsSelected(true);
    // Throws away the selection sound, so the check at the end sees only what the key caused.
    s.Sounds();
    s.Step(N::ACTION_DOWN | N::ACTION);
    EXPECT_EQ(s.StyleOf(*s.first), "button_active");
    // The action fires on the press, before any release.
    EXPECT_EQ(actions, 1);
    // A step without ACTION_UP is not a release, so the active style stays.
    s.Step(N::NONE);
    EXPECT_EQ(s.StyleOf(*s.first), "button_active");
    s.Step(N::ACTION_UP);
    EXPECT_EQ(s.StyleOf(*s.first), "button_selected");
    EXPECT_EQ(s.Sounds(), (std::vector<const void*>{&activateSound}));
}

TEST(Button, HoverSelectsAndPlaysEachSoundOnce)
{
    Screen s;
    s.second->SetIsSelected(true);
    EXPECT_EQ(s.Sounds(), (std::vector<const void*>{&selectSound}));
    const Rectangle box = s.first->AbsoluteRect();
    EXPECT_EQ(box, Rectangle(10, 0, 340, 20));
    s.Step(N::NONE, {20, 5});
    EXPECT_TRUE(s.first->IsSelected());
    EXPECT_FALSE(s.second->IsSelected());
    EXPECT_EQ(s.StyleOf(*s.second), "button");
    // Leaving the button neither deselects it nor plays anything, so the check below still finds
    // the single sound from the hover.
    s.Step(N::NONE, {20, 100}); // off it: still selected
    EXPECT_TRUE(s.first->IsSelected());
    EXPECT_EQ(s.Sounds(), (std::vector<const void*>{&selectSound}));

    // The button is already selected, so the press adds only the activation sound, and the release
    // adds none.
    s.Step(N::NONE, {20, 5}, true);
    EXPECT_EQ(s.StyleOf(*s.first), "button_active");
    s.Step(N::NONE, {20, 5}, false, true);
    EXPECT_EQ(s.Sounds(), (std::vector<const void*>{&activateSound}));

    // A press on a disabled button still activates it, silently.
    s.second->SetIsDisabled(true);
    // Hovering does not select a disabled button, although the press that follows makes it active.
    s.Step(N::NONE, {20, 45});
    s.Step(N::NONE, {20, 45}, true);
    EXPECT_TRUE(s.second->IsActive);
    EXPECT_FALSE(s.second->IsSelected());
    EXPECT_TRUE(s.Sounds().empty());

    // Without a sound system, nothing plays and nothing fails.
    s.host.sound = nullptr;
    s.Step(N::NONE, {20, 45}, false, true);
    s.first->SetActive();
}

TEST(Button, CaptionsFollowTheLanguageAndMarkTheLayoutOnce)
{
    Screen s;
    TestButton& b = *s.first;
    EXPECT_EQ(b.DisplayedCaption(), "Hello");
    EXPECT_EQ(s.second->DisplayedCaption(), "Two");
    // The text box is the measured caption (6 × 10 per character) centred in the client box.
    EXPECT_EQ(b.ClientRect(), Rectangle(2, 2, 336, 16));
    // "Hello" is 5 × 6 = 30 wide, so x is (336 - 30) / 2 = 153 and y is (16 - 10) / 2 = 3. On the
    // screen this becomes 10 + 2 + 153 = 165 and 0 + 2 + 3 = 5.
    EXPECT_EQ(b.TextRect(), Rectangle(153, 3, 30, 10));
    EXPECT_EQ(b.AbsoluteTextRect(), Rectangle(165, 5, 30, 10));

    EXPECT_FALSE(b.IsLayoutDirty());
    b.SetCaptionID(LocToken(2, "bye"));
    EXPECT_EQ(b.DisplayedCaption(), "Bye");
    EXPECT_TRUE(b.IsLayoutDirty());
    b.UpdateLayout();
    b.SetCaptionID(LocToken(2, "something else")); // same index: the same token
    EXPECT_FALSE(b.IsLayoutDirty());
    // The text shown is the same as before, but a literal is a different token from index 2, so
    // the layout is marked. Two literals with equal text count as the same, as the next call
    // shows.
    b.SetCaptionID(LocToken::CreateLiteral("Bye"));
    EXPECT_TRUE(b.IsLayoutDirty());
    b.UpdateLayout();
    b.SetCaptionID(LocToken::CreateLiteral("Bye"));
    EXPECT_FALSE(b.IsLayoutDirty());
    b.SetCaptionID(Screen::Hello());

    // Replaces only the text shown. The caption's token stays, so the next language reload writes
    // over it.
    b.SetDisplayedCaption("Shown for now");
    EXPECT_EQ(b.DisplayedCaption(), "Shown for now");
    EXPECT_TRUE(b.CaptionID() == Screen::Hello());
    s.localization->SelectLocale(s.locale.Content(), "FR");
    // With true the layout is brought up to date in the same call: "Bonjour" is already 7 × 6 = 42
    // wide and nothing is left dirty. With false, further down, it stays marked.
    s.panel.ReloadLocale(true);
    EXPECT_EQ(b.DisplayedCaption(), "Bonjour");
    EXPECT_EQ(b.TextRect().Width, 42);
    EXPECT_FALSE(b.IsLayoutDirty());
    EXPECT_EQ(s.second->DisplayedCaption(), "Two");
    s.panel.ReloadLocale(false);
    EXPECT_TRUE(b.IsLayoutDirty());
}

TEST(Label, TakesItsStyleAndCaption)
{
    Screen s;
    TestLabel& label = s.panel.AddChild(std::make_unique<TestLabel>(s.host, Screen::Hello()));
    label.SetY(80);
    // Adding a child does not hand it the stylesheet the panel was given earlier, so the label has
    // no style until it gets one itself.
    EXPECT_EQ(label.Style(), nullptr);
    label.SetStylesheet(s.sheet);
    EXPECT_EQ(label.Style(), &s.sheet.GetStyle("label", StylesheetContext::ANY));
    s.panel.UpdateLayout();
    // The same sums as for a button, with the label at y 80: 80 + 2 + 3 = 85.
    EXPECT_EQ(label.AbsoluteTextRect(), Rectangle(165, 85, 30, 10));
    label.SetStylesheet(s.sheet);
    EXPECT_FALSE(label.IsLayoutDirty());

    label.SetCaptionID(Screen::Hello());
    EXPECT_FALSE(label.IsLayoutDirty());
    label.SetCaptionID(LocToken::CreateLiteral("Plain"));
    EXPECT_EQ(label.DisplayedCaption(), "Plain");
    label.SetDisplayedCaption("Other");
    s.localization->SelectLocale(s.locale.Content(), "FR");
    label.ReloadLocale(false);
    // The reload returns to the caption's own token, and a literal reads the same in either
    // language, so "Other" gives way to "Plain".
    EXPECT_EQ(label.DisplayedCaption(), "Plain");
    EXPECT_TRUE(label.IsLayoutDirty());
}

// Once a screen is built, its steps and its draw queue allocate nothing: hovering, pressing,
// releasing, navigating and restyling included.
TEST(Button, StepsAndDrawingAllocateNothing)
{
    Screen s;
    s.host.sound = nullptr; // the recording double keeps a list
    // Room is set aside up front, and clearing a vector keeps its capacity, so queueing the draws
    // never has to grow it.
    s.host.queue.reserve(16);
    s.first->Events().AddListener("action", [](UIControl&, UIEventArgs& args) { args.isEventHandled = true; });
    const Framework::Point mice[] = {{20, 5}, {20, 45}, {20, 100}};
    // The mouse repeats every 3 rounds and the navigation every 4, so the 12 warm-up rounds meet
    // each pairing once. The mouse presses over the first button, releases over the second, then
    // moves off both.
    auto round = [&](int i) {
        const Framework::Point mouse = mice[i % 3];
        s.Step(i % 4 == 0 ? N::DOWN : i % 4 == 1 ? N::UP | N::ACTION_DOWN | N::ACTION : N::ACTION_UP, mouse,
               i % 3 == 0, i % 3 == 1);
        s.host.queue.clear();
        s.panel.Draw();
    };
    for (int i = 0; i < 12; ++i) // warm up: every path once
        round(i);
    // Counting starts after the warm-up, so one-time allocations are left out. The 120 rounds are
    // ten full cycles.
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 120; ++i)
        round(i);
    EXPECT_EQ(counter.Allocations(), 0);
    // Shows that the last round really queued its draws, so the zero above does not come from
    // drawing nothing.
    EXPECT_EQ(s.host.queue.size(), 3u);
}
