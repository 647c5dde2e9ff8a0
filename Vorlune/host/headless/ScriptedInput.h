#pragma once
#include "host/headless/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <optional>

struct _SDL_Joystick;

namespace Zividuz::Engine {

// The key code and scan code of an SDL key event that the framework reads as the key; nothing
// for a key no SDL event produces.
struct SdlKey {
    int32_t sym = 0;
    int32_t scancode = 0;
};
std::optional<SdlKey> SdlKeyOf(Framework::Keys key);

// Plays a script into SDL's event queue, from where the game loop hands the events to input as
// it does with a player's. A script that uses the pad gets a virtual game controller, attached
// by Start and detached when this object dies.
class ScriptedInput {
public:
    explicit ScriptedInput(InputScript script) : script(std::move(script)) {}
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // Once SDL's input is up, before the first frame.
    void Start();
    // Queues the events of every step up to the given one not queued yet.
    void QueueThrough(uint64_t step);
    // Detaches the pad (also when SDL's input has ended before).
    void Stop();

private:
    void Queue(const ScriptedEvent& event);

    InputScript script;
    size_t next = 0;
    _SDL_Joystick* pad = nullptr;
    bool movedThisStep = false;
    int mouseX = 0, mouseY = 0;
    int32_t padId = -1;
};

} // namespace Zividuz::Engine
