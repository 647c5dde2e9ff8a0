/*
 * Feeds a parsed script into SDL as if devices had produced it. Key, mouse and text events go into
 * SDL's queue, while pad events change the state of a virtual joystick that Start attaches and
 * Stop removes. QueueThrough walks the script with next, a cursor that only moves forward, and
 * hands each due event to Queue. A script with pad events needs Start before its first pad event
 * is due, since Queue throws when no pad is open.
 */
#include "host/headless/ScriptedInput.h"

#include "KeyboardMapping.h"
#include "Mouse.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <cstring>

namespace Zividuz::Engine {

namespace {

constexpr size_t keyCount = 256;

// For each key, an SDL event the framework reads as that key: by layout key code where one
// names it, else by physical key; the scan code is the physical key's where there is one.
const std::array<std::optional<SdlKey>, keyCount>& KeyTable()
{
    // Built once, on the first call, by asking KeyFromSdl about candidate events and noting which
    // key each one gives.
    static const std::array<std::optional<SdlKey>, keyCount> table = [] {
        std::array<std::optional<SdlKey>, keyCount> t{};
        auto note = [&t](SDL_Keycode sym, SDL_Scancode scancode) {
            const auto key = static_cast<size_t>(Framework::KeyFromSdl(sym, scancode));
            // The first event found for a key stays, so the order of the passes below is the order
            // of preference.
            if (key != 0 && key < keyCount && !t[key])
                t[key] = SdlKey{sym, scancode};
        };
        // Plain character key codes come first, then the key codes SDL derives from scan codes,
        // and last scan codes without a key code, for keys the first two passes did not reach.
        for (SDL_Keycode sym = 1; sym < 128; ++sym)
            note(sym, SDL_SCANCODE_UNKNOWN);
        for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc)
            note(SDL_SCANCODE_TO_KEYCODE(sc), SDL_SCANCODE_UNKNOWN);
        for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc)
            note(SDLK_UNKNOWN, static_cast<SDL_Scancode>(sc));
        // Entries found by key code still lack a scan code. This adds the first one that gives the
        // same key, and leaves the entry alone once it has one.
        for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc) {
            const auto key = static_cast<size_t>(Framework::KeyFromSdl(SDLK_UNKNOWN, static_cast<SDL_Scancode>(sc)));
            if (key != 0 && key < keyCount && t[key] && t[key]->scancode == SDL_SCANCODE_UNKNOWN)
                t[key]->scancode = sc;
        }
        return t;
    }();
    return table;
}

void Push(SDL_Event& event)
{
    event.common.timestamp = SDL_GetTicks();
    // SDL_PushEvent returns 1 only if the event was queued. 0 means an event filter dropped it,
    // which would silently change the run, so that throws as well.
    if (SDL_PushEvent(&event) != 1)
        throw EngineException(std::string("Cannot queue a scripted input event: ") + SDL_GetError());
}

// SDL's text events hold at most 31 bytes; longer texts are cut between characters.
void PushText(std::string_view text)
{
    constexpr size_t room = sizeof(SDL_TextInputEvent::text) - 1;
    while (!text.empty()) {
        size_t size = std::min(text.size(), room);
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until the
        // next piece starts on a whole one. With 30 ASCII letters followed by a two-byte
        // character, size goes from 31 to 30 and the character travels in the second event.
        while (size < text.size() && size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
            --size;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event was zeroed and size is at most 31, so a terminating zero always follows the
        // copied bytes.
        std::memcpy(e.text.text, text.data(), size);
        Push(e);
        text.remove_prefix(size);
    }
}

} // namespace

std::optional<SdlKey> SdlKeyOf(Framework::Keys key)
{
    const auto index = static_cast<size_t>(key);
    return index < keyCount ? KeyTable()[index] : std::nullopt;
}

ScriptedInput::~ScriptedInput()
{
    Stop();
}

// Does nothing if the pad is already open or the script has no pad events, so a repeated call
// attaches no second pad.
void ScriptedInput::Start()
{
    if (pad || !script.UsesPad())
        return;
    // SDL drops a pad's presses while no window of the process has the keyboard focus, which
    // a headless window never gets.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // The counts cover SDL's whole controller numbering, so the control number stored in an event
    // serves directly as the index of the virtual axis or button.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Scripted pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0)
        throw EngineException(std::string("Cannot attach the scripted pad: ") + SDL_GetError());
    // A device index can shift when other joysticks come or go. The instance ID stays the same, so
    // Stop uses it to find the pad again.
    padId = SDL_JoystickGetDeviceInstanceID(index);
    pad = SDL_JoystickOpen(index);
    if (!pad) {
        // Copied before Stop, whose own SDL calls may replace the error text.
        const std::string reason = SDL_GetError();
        Stop();
        throw EngineException("Cannot open the scripted pad: " + reason);
    }
}

// May be called repeatedly: it resets pad and padId, so a later call, such as the destructor's,
// finds nothing left to do. It also cleans up when the pad was attached but could not be opened.
void ScriptedInput::Stop()
{
    // Ending SDL's joystick support closed and removed the pad already.
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) {
        pad = nullptr;
        padId = -1;
        return;
    }
    if (pad)
        SDL_JoystickClose(pad);
    pad = nullptr;
    if (padId < 0)
        return;
    // Detaching takes a device index, so the current one is looked up by instance ID.
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == padId) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    padId = -1;
}

// Events come in order of step, so the loop can stop at the first later one. With events at steps
// 1 and 11, a call for 1 queues the first, calls for 2 to 10 queue nothing, and 11 queues the
// second. Skipped steps are caught up, as the test is "up to" and not "equal".
void ScriptedInput::QueueThrough(uint64_t step)
{
    const std::vector<ScriptedEvent>& events = script.Events();
    movedThisStep = false;
    while (next < events.size() && events[next].step <= step)
        Queue(events[next++]);
}

void ScriptedInput::Queue(const ScriptedEvent& event)
{
    using Kind = ScriptedEvent::Kind;
    SDL_Event e{};
    switch (event.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp: {
        // ParseEvent accepts only keys that have an entry, so the optional holds a value here.
        const SdlKey key = *SdlKeyOf(event.key);
        const bool down = event.kind == Kind::KeyDown;
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key.sym;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(key.scancode);
        Push(e);
        break;
    }
    case Kind::MouseMove: {
        // Relative motion from where the pointer was, for readers of relative mode.
        const Framework::MouseState state = Framework::Mouse::GetState();
        e.type = SDL_MOUSEMOTION;
        // The previous position must be read before mouseX and mouseY are overwritten below. With
        // the pointer at 100,100, a move to 320,180 gives 220,80; a second move in the same call
        // to 330,180 gives 10,0, measured from the queued position because input has not seen the
        // first move yet.
        e.motion.xrel = event.x - (movedThisStep ? mouseX : state.X);
        e.motion.yrel = event.y - (movedThisStep ? mouseY : state.Y);
        e.motion.x = mouseX = event.x;
        e.motion.y = mouseY = event.y;
        movedThisStep = true;
        Push(e);
        break;
    }
    case Kind::MouseDown:
    case Kind::MouseUp: {
        const bool down = event.kind == Kind::MouseDown;
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = event.control;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        // Where the pointer is by then: a move queued just before, else where input has it.
        const Framework::MouseState state = Framework::Mouse::GetState();
        e.button.x = movedThisStep ? mouseX : state.X;
        e.button.y = movedThisStep ? mouseY : state.Y;
        Push(e);
        break;
    }
    case Kind::Text:
        PushText(event.text);
        break;
    case Kind::PadDown:
    case Kind::PadUp:
        // The pad's change becomes SDL's controller event when the loop next polls.
        if (!pad)
            throw EngineException("The scripted pad is not attached (ScriptedInput::Start).");
        if (SDL_JoystickSetVirtualButton(pad, event.control, event.kind == Kind::PadDown) != 0)
            throw EngineException(std::string("Cannot press the scripted pad's button: ") + SDL_GetError());
        break;
    case Kind::PadAxis: {
        const bool stickY = event.control == SDL_CONTROLLER_AXIS_LEFTY || event.control == SDL_CONTROLLER_AXIS_RIGHTY;
        // The script's y points up and SDL's points down, so LeftY 0.5 becomes -0.5 and then, as
        // lround rounds halves away from zero, -16384. Values within -1..1 stay within ±32767 and
        // fit Sint16.
        const float value = stickY ? -event.value : event.value;
        const auto raw = static_cast<Sint16>(std::lround(value * 32767.0f));
        if (!pad)
            throw EngineException("The scripted pad is not attached (ScriptedInput::Start).");
        if (SDL_JoystickSetVirtualAxis(pad, event.control, raw) != 0)
            throw EngineException(std::string("Cannot move the scripted pad's axis: ") + SDL_GetError());
        break;
    }
    }
}

} // namespace Zividuz::Engine
