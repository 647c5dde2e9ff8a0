/*
 * Turns SDL keyboard and text events into a stream of characters for the subscribed handlers. A
 * key press outside the five editing keys only stores its key; the text event that follows takes
 * the key and hands it on with its first character. Subscribers and the pending key live in one
 * function-local static, so the order in which events are handled matters.
 */
#include "TextInput.h"

#include "KeyboardMapping.h"
#include "Utf8.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace Framework {

namespace {

struct Subscriber {
    int token;
    TextInput::Handler handler;
};

struct TextData {
    std::vector<Subscriber> subscribers;
    int nextToken = 1;
    // The key whose press the next typed text comes from.
    Keys typedKey = Keys::None;
};

TextData& Data()
{
    static TextData data;
    return data;
}

// Handlers are called from the copy, so a handler that changes the live list cannot invalidate
// this loop. One added during delivery first gets the next character.
void Deliver(char32_t c, Keys key)
{
    // A handler may unsubscribe itself (or others) while we deliver: iterate over a copy of tokens.
    const std::vector<Subscriber> current = Data().subscribers;
    for (const Subscriber& s : current) {
        const auto& live = Data().subscribers;
        const bool stillSubscribed =
            std::find_if(live.begin(), live.end(), [&](const Subscriber& x) { return x.token == s.token; }) != live.end();
        if (stillSubscribed)
            s.handler(c, key);
    }
}

// The first character goes with the key pressed for it; the rest of a composed text has none.
void DeliverUtf8(std::string_view text)
{
    // Taking the key also clears it, so a second text event without a new press arrives with
    // Keys::None.
    Keys key = std::exchange(Data().typedKey, Keys::None);
    std::size_t i = 0;
    char32_t c;
    while (NextCodePoint(text, i, c)) {
        Deliver(c, key);
        key = Keys::None;
    }
}

} // namespace

int TextInput::Subscribe(Handler handler)
{
    TextData& d = Data();
    // Reset leaves this counter alone, so an old token cannot remove a later subscriber.
    const int token = d.nextToken++;
    d.subscribers.push_back({token, std::move(handler)});
    return token;
}

void TextInput::Unsubscribe(int token)
{
    auto& subs = Data().subscribers;
    std::erase_if(subs, [token](const Subscriber& s) { return s.token == token; });
}

void TextInput::Start() { SDL_StartTextInput(); }
void TextInput::Stop() { SDL_StopTextInput(); }
bool TextInput::IsActive() { return SDL_IsTextInputActive() == SDL_TRUE; }

void TextInput::Reset()
{
    Data().subscribers.clear();
    Data().typedKey = Keys::None;
}

void TextInput::HandleEvent(const SDL_Event& event)
{
    if (event.type == SDL_TEXTINPUT) {
        DeliverUtf8(std::string_view(event.text.text, strnlen(event.text.text, sizeof event.text.text)));
        return;
    }
    if (event.type == SDL_KEYUP) {
        // Only the release of the remembered key clears it: with A then B pressed, releasing A
        // leaves B pending.
        if (KeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode) == Data().typedKey)
            Data().typedKey = Keys::None;
        return;
    }
    if (event.type != SDL_KEYDOWN)
        return;
    const Keys key = KeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode);
    switch (key) {
    case Keys::Back: Deliver(U'\b', key); break;
    case Keys::Tab: Deliver(U'\t', key); break;
    case Keys::Enter: Deliver(U'\r', key); break;
    case Keys::Escape: Deliver(U'\x1B', key); break;
    case Keys::Delete: Deliver(U'\x7F', key); break;
    default: Data().typedKey = key; break;
    }
}

} // namespace Framework
