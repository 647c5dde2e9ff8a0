#pragma once
#include "Keys.h"

#include <functional>

union SDL_Event;

namespace Framework {

// Typed characters, delivered to subscribers as they arrive. The editing keys (Back, Tab,
// Enter, Escape, Delete) arrive too, with their control character and their key, so a text
// line can be edited from this one stream. SDL sends a key's press before the text it makes:
// a typed character comes with that key while the key is down, and with Keys::None once it
// is released (text of an input method, pasted or scripted text).
class TextInput {
public:
    using Handler = std::function<void(char32_t character, Keys key)>;

    // Returns a token for Unsubscribe. Handlers run on the main thread, inside event processing.
    static int Subscribe(Handler handler);
    static void Unsubscribe(int token);

    // Turns the system's text entry (and input-method windows) on or off.
    static void Start();
    static void Stop();
    static bool IsActive();

    static void HandleEvent(const SDL_Event& event);
    static void Reset(); // drops every subscriber
};

} // namespace Framework
