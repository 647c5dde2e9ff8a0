/*
 * Checks the table of key names, the KeyboardState snapshot and the path from SDL key events to
 * that snapshot. The first two parts need no SDL. The others push key events, pump them through
 * InputEvents and then fetch a new state from Keyboard. They often check the number of held keys
 * as well as a single key, which exposes keys that are stuck or set by mistake.
 */
#include "InputEventsFixture.h"
#include "Keyboard.h"

#include <set>

using namespace Framework;

TEST(Keys, TheKeySetHasItsNamesAndValues)
{
    // Fixes the size of the table, so that a key dropped or added by accident is noticed.
    EXPECT_EQ(AllKeys.size(), 159u);
    int previous = 0;
    std::set<std::string_view> names;
    for (const KeyName& k : AllKeys) {
        const int v = static_cast<int>(k.key);
        EXPECT_GT(v, previous) << k.name; // ascending, so unique
        EXPECT_GE(v, 0x08);
        EXPECT_LE(v, 0xFE);
        previous = v;
        // The insert reports false for a name that is already there, so this finds duplicate
        // names.
        EXPECT_TRUE(names.insert(k.name).second) << k.name;
        EXPECT_EQ(KeyFromName(k.name), k.key);
        EXPECT_EQ(KeyToName(k.key), k.name);
    }
    const std::pair<std::string_view, int> known[] = {
        {"Back", 0x08}, {"Tab", 0x09}, {"Enter", 0x0D}, {"Escape", 0x1B}, {"Space", 0x20},
        {"Left", 0x25}, {"Up", 0x26}, {"Right", 0x27}, {"Down", 0x28}, {"A", 0x41}, {"Z", 0x5A},
        {"D0", 0x30}, {"NumPad9", 0x69}, {"F1", 0x70}, {"F24", 0x87}, {"LeftShift", 0xA0},
        {"LeftControl", 0xA2}, {"LeftAlt", 0xA4}, {"RightAlt", 0xA5}, {"LeftWindows", 0x5B},
        {"OemTilde", 0xC0}, {"OemBackslash", 0xE2}, {"OemClear", 0xFE},
    };
    // A name that is not found becomes Keys::None and shows up as a wrong value, instead of
    // reading an empty optional.
    for (const auto& [name, value] : known)
        EXPECT_EQ(static_cast<int>(KeyFromName(name).value_or(Keys::None)), value) << name;
    EXPECT_EQ(KeyFromName("None"), Keys::None);
    EXPECT_EQ(KeyFromName("enter"), std::nullopt); // names are exact
    // A value with no key gives an empty name and not an error.
    EXPECT_EQ(KeyToName(static_cast<Keys>(0x07)), "");
}

TEST(KeyboardState, ListsHeldKeysInOrderWithinTheGivenRoom)
{
    KeyboardState s;
    s.SetKey(Keys::Z, true);
    s.SetKey(Keys::A, true);
    s.SetKey(Keys::OemClear, true);
    s.SetKey(Keys::None, true); // not a key
    EXPECT_EQ(s.PressedKeyCount(), 3u);
    // Room for two of the three held keys: the call fills what fits and returns the number
    // written. Keys come out by value and not by time of press, so A precedes Z although Z was set
    // first, and OemClear is left out.
    Keys out[2];
    ASSERT_EQ(s.GetPressedKeys(out), 2u);
    EXPECT_EQ(out[0], Keys::A);
    EXPECT_EQ(out[1], Keys::Z);
    s.SetKey(Keys::Z, false);
    EXPECT_TRUE(s.IsKeyUp(Keys::Z));
    EXPECT_TRUE(s.IsKeyDown(Keys::OemClear));
}

class KeyboardTest : public InputEventsFixture {};

TEST_F(KeyboardTest, InjectedKeyEventsChangeTheState)
{
    Push(Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A));
    Push(Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT));
    Pump();
    KeyboardState s = Keyboard::GetState();
    EXPECT_TRUE(s.IsKeyDown(Keys::A));
    EXPECT_TRUE(s.IsKeyDown(Keys::LeftShift));
    EXPECT_EQ(s.PressedKeyCount(), 2u);

    Push(Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A));
    Pump();
    // A KeyboardState is a snapshot and does not follow later events, so it must be fetched again
    // after each Pump.
    s = Keyboard::GetState();
    EXPECT_TRUE(s.IsKeyUp(Keys::A));
    EXPECT_TRUE(s.IsKeyDown(Keys::LeftShift));
}

TEST_F(KeyboardTest, SdlKeysMapToTheirKeys)
{
    struct Case { SDL_Keycode sym; SDL_Scancode scancode; Keys key; };
    // Both Enter keys share one value, so that key appears twice. The symbol 0x0444 has no key of
    // its own, so A can only come from the scancode, which tells the physical position.
    const Case cases[] = {
        {SDLK_RETURN, SDL_SCANCODE_RETURN, Keys::Enter},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, Keys::Enter},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, Keys::Back},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, Keys::OemTilde},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, Keys::NumPad5},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, Keys::NumPad0},
        {SDLK_F13, SDL_SCANCODE_F13, Keys::F13},
        {SDLK_RALT, SDL_SCANCODE_RALT, Keys::RightAlt},
        {SDLK_7, SDL_SCANCODE_7, Keys::D7},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, Keys::LeftWindows},
        // A Cyrillic layout's letter on the physical A key, and the key beside left shift.
        {0x0444, SDL_SCANCODE_A, Keys::A},
        {'<', SDL_SCANCODE_NONUSBACKSLASH, Keys::OemBackslash},
    };
    for (const Case& c : cases) {
        Push(Key(SDL_KEYDOWN, c.sym, c.scancode));
        Pump();
        EXPECT_TRUE(Keyboard::GetState().IsKeyDown(c.key)) << KeyToName(c.key);
        // Exactly one held key shows that the event set nothing else. The count of 0 after the
        // release shows that the same key was freed, so each case starts clean.
        EXPECT_EQ(Keyboard::GetState().PressedKeyCount(), 1u) << KeyToName(c.key);
        Push(Key(SDL_KEYUP, c.sym, c.scancode));
        Pump();
        EXPECT_EQ(Keyboard::GetState().PressedKeyCount(), 0u) << KeyToName(c.key);
    }
}

TEST_F(KeyboardTest, ReleaseFreesTheKeyThePhysicalKeyPressed)
{
    // The layout switches between press and release: the release still frees Z.
    Push(Key(SDL_KEYDOWN, SDLK_z, SDL_SCANCODE_Z));
    // Same scancode but another symbol. Looking the release up by its symbol would free Y and
    // leave Z held for good.
    Push(Key(SDL_KEYUP, SDLK_y, SDL_SCANCODE_Z));
    Pump();
    EXPECT_EQ(Keyboard::GetState().PressedKeyCount(), 0u);
}

TEST_F(KeyboardTest, LosingFocusReleasesEveryKey)
{
    // No key-up event follows, because the release may go to another window. Losing focus must
    // therefore clear the key by itself.
    Push(Key(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    // All window events share one type, and this field tells which of them it is.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    Pump();
    EXPECT_EQ(Keyboard::GetState().PressedKeyCount(), 0u);
}
