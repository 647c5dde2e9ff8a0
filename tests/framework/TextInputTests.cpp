/*
 * Checks which characters TextInput hands to its subscribers and which key it reports with each.
 * The fixture subscribes a handler that records (character, key) pairs; a test pushes key and text
 * events in the order a keyboard would produce them, pumps, and compares the record. Order
 * matters, because the key reported with a text depends on the presses and releases queued before
 * it.
 */
#include "InputEventsFixture.h"
#include "TextInput.h"

#include <cstring>
#include <vector>

using namespace Framework;

namespace {

class TextInputTest : public InputEventsFixture {
protected:
    void SetUp() override
    {
        InputEventsFixture::SetUp();
        // The token is kept in a member so that a test can remove this handler and put its own in
        // its place.
        token = TextInput::Subscribe([this](char32_t c, Keys k) { received.push_back({c, k}); });
    }
    void PushText(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event was zeroed and the last byte is never written, so the text stays terminated.
        // Longer text would be cut at the array's size, so keep the samples short.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        Push(e);
    }
    std::vector<std::pair<char32_t, Keys>> received;
    int token = 0;
};

} // namespace

TEST_F(TextInputTest, TypedTextArrivesAsCodePoints)
{
    PushText("a\xC3\xA9\xE2\x82\xAC"); // a, é, €
    Pump();
    const std::vector<std::pair<char32_t, Keys>> expected = {
        {U'a', Keys::None}, {U'\u00E9', Keys::None}, {U'\u20AC', Keys::None}};
    EXPECT_EQ(received, expected);
}

TEST_F(TextInputTest, MalformedUtf8BecomesReplacementCharacters)
{
    PushText("\xC3x\xED\xA0\x80"); // truncated sequence, then an encoded surrogate
    Pump();
    // The lone lead byte gives one replacement and does not swallow the 'x' after it. The
    // surrogate's three bytes give one replacement each: 1 + 1 + 3 = 5.
    ASSERT_EQ(received.size(), 5u);
    EXPECT_EQ(received[0].first, U'\uFFFD');
    EXPECT_EQ(received[1].first, U'x');
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_EQ(received[i].first, U'\uFFFD');
}

TEST_F(TextInputTest, EditingKeysArriveWithTheirKeyAndOthersDoNot)
{
    // No text event is pushed here, so these characters must come from the key presses themselves.
    Push(Key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE));
    Push(Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN));
    Push(Key(SDL_KEYDOWN, SDLK_DELETE, SDL_SCANCODE_DELETE));
    Push(Key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT));   // no character
    Push(Key(SDL_KEYUP, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)); // releases type nothing
    Pump();
    const std::vector<std::pair<char32_t, Keys>> expected = {
        {U'\b', Keys::Back}, {U'\r', Keys::Enter}, {U'\x7F', Keys::Delete}};
    EXPECT_EQ(received, expected);
}

TEST_F(TextInputTest, UnsubscribedHandlersHearNothingEvenMidDelivery)
{
    int other = 0;
    int otherToken = 0;
    // The first handler removes the second while a character is being delivered.
    TextInput::Unsubscribe(token);
    // otherToken is captured by reference because it gets its value only after this handler is
    // subscribed. For the second character the same token is removed again, which must do no harm.
    token = TextInput::Subscribe([&](char32_t, Keys) { TextInput::Unsubscribe(otherToken); });
    otherToken = TextInput::Subscribe([&](char32_t, Keys) { ++other; });
    PushText("ab");
    Pump();
    // Zero, not one: the removal already counts for the 'a' being delivered, not just from the
    // next character on.
    EXPECT_EQ(other, 0);
}

TEST_F(TextInputTest, ATypedCharacterComesWithTheKeyPressedForIt)
{
    Push(Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT));
    Push(Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A));
    PushText("A");
    Push(Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A));
    // This key is never released in the test. That "xy" still arrives without a key shows that a
    // press is paired with one text only.
    Push(Key(SDL_KEYDOWN, SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE));
    PushText("`");
    // Text with no key behind it (an input method's composition) has none; so do its later characters.
    PushText("xy");
    Pump();
    const std::vector<std::pair<char32_t, Keys>> expected = {
        {U'A', Keys::A}, {U'`', Keys::OemTilde}, {U'x', Keys::None}, {U'y', Keys::None}};
    EXPECT_EQ(received, expected);
}

// The real order of SDL's events: the press, its text, the release; text after the release
// (scripted, pasted or composed) was made by no key.
TEST_F(TextInputTest, ATypedCharacterComesWithItsKeyOnlyWhileThatKeyIsDown)
{
    struct Case {
        const char* name;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Keys key;
        const char* made;
    };
    for (const Case& c : {Case{"the console key", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, Keys::OemTilde, "`"},
                          Case{"a letter in a text field", SDLK_q, SDL_SCANCODE_Q, Keys::Q, "q"}}) {
        SCOPED_TRACE(c.name);
        // The fixture's handler keeps appending, so each round must start from an empty record.
        received.clear();
        Push(Key(SDL_KEYDOWN, c.sym, c.scancode));
        PushText(c.made);
        Push(Key(SDL_KEYUP, c.sym, c.scancode));
        PushText("help");
        Pump();
        const std::vector<std::pair<char32_t, Keys>> expected = {{static_cast<char32_t>(c.made[0]), c.key},
                                                                 {U'h', Keys::None},
                                                                 {U'e', Keys::None},
                                                                 {U'l', Keys::None},
                                                                 {U'p', Keys::None}};
        EXPECT_EQ(received, expected);
    }
    // Another key's release leaves the held key's pairing alone.
    received.clear();
    Push(Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT));
    Push(Key(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W));
    // Shift goes up between the press of W and its text. Were the pairing dropped on any release,
    // 'w' would arrive with Keys::None.
    Push(Key(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT));
    PushText("w");
    Pump();
    EXPECT_EQ(received, (std::vector<std::pair<char32_t, Keys>>{{U'w', Keys::W}}));
}
