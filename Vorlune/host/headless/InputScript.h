#pragma once
#include "engine/errors/EngineException.h"

#include "Keys.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Engine {

// A script line the reader refuses, or a script file it cannot read; the message names the
// script and the line ("walk.txt:3: unknown key name "Spce"").
class InputScriptError : public EngineException {
public:
    using EngineException::EngineException;
};

// One input event of a script, due before a game step.
struct ScriptedEvent {
    enum class Kind : uint8_t { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, Text, PadDown, PadUp, PadAxis };

    // The game step that first sees the event; the first step of a run is step 1.
    uint64_t step = 1;
    Kind kind = Kind::KeyDown;
    Framework::Keys key = Framework::Keys::None;
    // Mouse position in window pixels.
    int x = 0, y = 0;
    // SDL's number of the mouse button, controller button or controller axis.
    uint8_t control = 0;
    // Axis position before any dead zone: sticks -1..1 with y pointing up, as the game reads
    // them; triggers 0..1.
    float value = 0;
    std::string text;
    int line = 0;
};

// The script of a headless run, one event per line, each at the current game step:
//
//     # comments start with "#", on their own line or after a command
//     key down Space            key names as in Framework::Keys ("Left", "A", "D1", "F5" ...)
//     wait 10                   the following lines happen 10 steps later
//     key up Space
//     mouse move 320 180        window pixels
//     mouse down Left           Left, Right, Middle, X1, X2; "mouse up" likewise
//     text "hello"              typed text; \" and \\ inside the quotes
//     pad down A                the virtual pad's buttons by Framework::Buttons names
//     pad axis LeftX -0.5       LeftX, LeftY, RightX, RightY (-1..1, y up), LeftTrigger, RightTrigger (0..1)
//
// The first lines happen at step 1. Every fault of a line is an InputScriptError.
class InputScript {
public:
    static InputScript Parse(std::string_view text, const std::string& name);
    static InputScript Load(const std::filesystem::path& file);

    const std::vector<ScriptedEvent>& Events() const { return events; }
    bool UsesPad() const;

private:
    std::vector<ScriptedEvent> events;
};

} // namespace Zividuz::Engine
