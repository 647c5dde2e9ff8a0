/*
 * Turns keyboard, mouse and gamepad states into answers about key codes, a normalised cursor and
 * new key bindings. UpdateInFrame reads the mouse and moves the cursor; UpdateInPhysicsFrame reads
 * the keyboard and pads and copies the mouse buttons from the state UpdateInFrame stored, so a
 * click needs both to become visible. GetAxisValue answers from these stored states, whereas
 * ProbeCombination and ProbePlayerGamepad read the devices directly. Detection and pad queries
 * share lastUsedGamepad, which picks the vendor under the AUTO setting and the pad that vibrates.
 */
#include "GameInput.h"

#include "GamepadIdentification.h"
#include "IGameInputHost.h"
#include "IVibrationSweep.h"
#include "graphics/IGraphBatches.h"
#include "VibrationSetting.h"

#include "../configuration/ConfigurationFile.h"

#include "engine/math/Vector2Extensions.h"

#include "MathHelper.h"

#include <algorithm>

namespace Zividuz::Engine {

using Framework::Buttons;
using Framework::ButtonState;
using Framework::GamePadState;
using Framework::Vector2;

namespace {

// The first value whose top four bits are not zero; keyboard codes lie below it.
constexpr uint32_t keyboardKindEnd = 0x10000000u;
constexpr uint32_t firstMouseButton = ToUnderlying(GameKeyCode::LeftMouseButton);

// The setting is a plain number from the configuration, so it is forced into the range of real
// vendors: -3 becomes 0, and anything from COUNT upward becomes COUNT - 1.
ControllerVendorCode ClampVendor(int setting)
{
    return static_cast<ControllerVendorCode>(std::clamp(setting, 0, static_cast<int>(ControllerVendorCode::COUNT) - 1));
}

bool IsPressed(ButtonState state) { return state == ButtonState::Pressed; }

} // namespace

// Subscribes to nothing yet; InitMouse does that. The vibration sweep may be null, and each use
// below tests for it.
GameInput::GameInput(IGameInputHost& host, ConfigurationFile& settings, std::unique_ptr<IVibrationSweep> vibration)
    : engine(host), vibration(std::move(vibration)), settings(settings)
{
}

// The vendor callback captures this, so it must be gone before the object is. The settings have to
// be alive at this point.
GameInput::~GameInput() { RemoveListeners(); }

void GameInput::RemoveListeners()
{
    if (vendorSubscription)
        settings.controllerVendor.Unsubscribe(*vendorSubscription);
    // Makes a second call do nothing, such as the destructor after an explicit call, and lets
    // InitMouse subscribe again.
    vendorSubscription.reset();
}

// Centres both the normalised and the real cursor and starts listening to the vendor setting. It
// can be called again to recentre.
void GameInput::InitMouse()
{
    windowSize = engine.WindowClientBounds();
    normalizedMousePosition = {};
    // Window pixels, not picture pixels: a window of 1280 by 720 gives 640, 360.
    nonCaptureModePosition = {windowSize.Width / 2, windowSize.Height / 2};
    Framework::Mouse::SetPosition(nonCaptureModePosition.X, nonCaptureModePosition.Y);
    // Without this test a repeated call would overwrite the stored handle, and the earlier
    // subscription could no longer be removed.
    if (!vendorSubscription)
        vendorSubscription = settings.controllerVendor.Subscribe(
            [this](ConfigurationField<int32_t>& field) { ControllerVendor_OnChanged(field.Value()); });
}

// A fixed vendor takes effect at once. AUTO leaves the current one in place until
// DetectGamepadVendor has a pad in use.
void GameInput::ControllerVendor_OnChanged(int setting)
{
    if (setting != static_cast<int>(ControllerVendorCode::AUTO))
        detectedGamepad = ClampVendor(setting);
}

void GameInput::UpdateInPhysicsFrame(Framework::GamePadDeadZone deadZone, bool bypassPairedTest)
{
    // With the console open, the mouse not captured or the window inactive, everything reads as
    // released, so no key stays held. isGamepadConnected is deliberately left out of the clearing
    // here: a usable pad is then not taken for a new one when input resumes. A running vibration
    // isn't advanced either.
    if (engine.IsConsoleDisplayed() || !isMouseCaptured || !engine.IsWindowActive()) {
        keyboardState = {};
        gamePadState.fill({});
        mouseButtons.fill(false);
        return;
    }
    keyboardState = Framework::Keyboard::GetState();
    // The states must be read before DetectGamepad, which judges the connections by them.
    for (int slot = 0; slot < maxGamepads; ++slot)
        gamePadState[slot] = Framework::GamePad::GetState(slot, deadZone);
    DetectGamepad(bypassPairedTest);
    // The order has to follow the mouse key codes, since GetAxisValue indexes this array by the
    // distance from LeftMouseButton. The source is the state from the latest UpdateInFrame, not a
    // new read.
    mouseButtons = {IsPressed(mouseState.LeftButton), IsPressed(mouseState.MiddleButton),
                    IsPressed(mouseState.RightButton), IsPressed(mouseState.XButton1), IsPressed(mouseState.XButton2)};
    if (vibration && !vibration->IsCompleted())
        vibration->Update();
}

// Settles the vendor first and then refreshes which slots count as connected. The order matters:
// the loop overwrites isGamepadConnected, and after it a newly plugged, paired pad would no longer
// look new to DetectGamepadVendor.
void GameInput::DetectGamepad(bool bypassPairedTest)
{
    const int vendorSetting = settings.controllerVendor.Value();
    if (vendorSetting == static_cast<int>(ControllerVendorCode::AUTO))
        DetectGamepadVendor(detectedGamepad);
    else
        detectedGamepad = ClampVendor(vendorSetting);

    connectedGamepads = 0;
    for (int slot = 0; slot < maxGamepads; ++slot) {
        // A pad that is plugged in but not paired is ignored by the queries unless the caller
        // bypasses the test.
        const bool usable = gamePadState[slot].IsConnected && (bypassPairedTest || engine.IsGamepadPaired(slot));
        isGamepadConnected[slot] = usable;
        if (usable)
            ++connectedGamepads;
    }
}

void GameInput::DetectGamepadVendor(ControllerVendorCode& vendor)
{
    // A pad that was pulled out must not decide the vendor or receive vibration any longer.
    if (lastUsedGamepad >= 0 && !gamePadState[lastUsedGamepad].IsConnected)
        lastUsedGamepad = -1;
    // isGamepadConnected still holds the previous step: a pad seen for the first time is
    // identified and becomes the one in use.
    for (int slot = 0; slot < maxGamepads; ++slot)
        if (gamePadState[slot].IsConnected && !isGamepadConnected[slot]) {
            detectedGamepads[slot] = GamepadIdentification::IdentifyGamepad(slot);
            lastUsedGamepad = slot;
        }
    // If several pads appear in one step, the highest slot wins: with 0 and 2 both new, 2 is in
    // use. With no pad in use the vendor keeps its former value, so prompts don't change when the
    // pad is unplugged.
    if (lastUsedGamepad >= 0)
        vendor = detectedGamepads[lastUsedGamepad];
}

// Reads the mouse and updates the normalised cursor, whose origin is the middle of the window. Y
// grows downward from -1 to 1, and X runs from -ratio to ratio.
void GameInput::UpdateInFrame(bool forceRealPosition)
{
    // The empty mouse state makes the buttons read released at the next physics step, while the
    // normalised cursor stays where it was.
    if (engine.IsConsoleDisplayed() || !isMouseCaptured || !engine.IsWindowActive()) {
        mouseState = {};
        return;
    }
    // Saved before the new read, because the uncaptured branch takes its movement from the
    // difference of two reads.
    const int previousX = mouseState.X;
    const int previousY = mouseState.Y;
    mouseState = Framework::Mouse::GetState();

    pixelW = engine.PixelWidth();
    pixelH = engine.PixelHeight();
    halfPixelW = pixelW >> 1;
    halfPixelH = pixelH >> 1;
    windowSize = engine.WindowClientBounds();
    // A minimised window or an empty picture has no scale; the cursor keeps its place.
    if (pixelH <= 0 || windowSize.Height <= 0)
        return;
    ratio = static_cast<float>(pixelW) / static_cast<float>(pixelH);
    mouseMidX = windowSize.Width / 2;
    mouseMidY = windowSize.Height / 2;
    // Scales window pixels so that the height spans 2 units: at a height of 720, 360 pixels from
    // the middle make 1. X uses the same factor, so a unit is equally long on both axes.
    const float m = 2.0f / static_cast<float>(windowSize.Height);

    // The forced mode holds for this call only and leaves mouseCaptureMode as it is.
    const MouseCaptureMode mode = forceRealPosition ? MouseCaptureMode::REAL_POSITION : mouseCaptureMode;
    if (mode != lastRenderedCaptureMode) {
        lastRenderedCaptureMode = mode;
        // Capturing keeps the real cursor in the middle of the window, so on leaving that mode it
        // goes back to its last uncaptured place.
        if (mode == MouseCaptureMode::REAL_POSITION)
            Framework::Mouse::SetPosition(nonCaptureModePosition.X, nonCaptureModePosition.Y);
    }

    if (mode == MouseCaptureMode::CAPTURED) {
        // The previous captured frame left the cursor in the middle, so its distance from there is
        // the movement since then. In a window of 1280 by 720 a read of X = 676 gives (676 - 640)
        // * 2 / 720 = 0.1.
        normalizedMouseDelta = {static_cast<float>(mouseState.X - mouseMidX) * m,
                                static_cast<float>(mouseState.Y - mouseMidY) * m};
        // Recentring after the read gives the next frame a known starting point and keeps the
        // cursor from running into the screen's edge.
        Framework::Mouse::SetPosition(mouseMidX, mouseMidY);
        normalizedMousePosition += normalizedMouseDelta;
        // The position is a running sum, so it has to be clamped each time; otherwise movement
        // beyond the edge would have to be undone before the cursor came back.
        normalizedMousePosition.X = Framework::MathHelper::Clamp(normalizedMousePosition.X, -ratio, ratio);
        normalizedMousePosition.Y = Framework::MathHelper::Clamp(normalizedMousePosition.Y, -1.0f, 1.0f);
    } else {
        normalizedMouseDelta = {static_cast<float>(mouseState.X - previousX) * m,
                                static_cast<float>(mouseState.Y - previousY) * m};
        // Here the position comes straight from the real cursor, not from a sum of movements.
        normalizedMousePosition = {
            Framework::MathHelper::Clamp(static_cast<float>(mouseState.X - mouseMidX) * m, -ratio, ratio),
            Framework::MathHelper::Clamp(static_cast<float>(mouseState.Y - mouseMidY) * m, -1.0f, 1.0f)};
        nonCaptureModePosition = mouseState.Position();
    }
}

InputType GameInput::GetKeyCodeInputType(GameKeyCode code)
{
    switch (GameKeyCodes::Kind(code)) {
    case 0x0: return InputType::KEYBOARD;
    case 0x4: return InputType::MOUSE;
    case 0x8: return InputType::GAMEPAD;
    // The 2D kind covers two devices: only MouseMove belongs to the mouse, and the other codes of
    // this kind count as gamepad.
    case 0xC: return code == GameKeyCode::MouseMove ? InputType::MOUSE : InputType::GAMEPAD;
    default: return InputType::NONE;
    }
}

// Returns whether the code is active and writes its strength. Keys, buttons and one-way axes set
// only X and leave Y as the caller had it; 2D moves set both. An unknown code returns false and
// leaves value untouched, so callers should start from a zero vector. Pad queries also change
// lastUsedGamepad, which is why this can't be const.
bool GameInput::GetAxisValue(GameKeyCode code, Vector2& value)
{
    const uint32_t raw = ToUnderlying(code);
    if (raw < keyboardKindEnd) {
        // Codes come from settings text too: anything outside the key table is released.
        const bool pressed = raw != 0 && raw < 256 && keyboardState.IsKeyDown(static_cast<Framework::Keys>(raw));
        value.X = pressed ? 1.0f : 0.0f;
        return pressed;
    }
    switch (GameKeyCodes::Kind(code)) {
    case 0x4: {
        // _MOUSE itself and values past the last button read released.
        const uint32_t index = raw - firstMouseButton;
        const bool pressed = raw >= firstMouseButton && index < mouseButtons.size() && mouseButtons[index];
        value.X = pressed ? 1.0f : 0.0f;
        return pressed;
    }
    case 0x8: return GetGamePadAxisValue(code, value.X);
    case 0xC: return GetDragAxisValue(code, value);
    default: return false;
    }
}

// Combines all usable pads: strengths are added and capped at 1, and the code is pressed if one of
// them holds it.
bool GameInput::GetGamePadAxisValue(GameKeyCode code, float& value)
{
    Buttons button = Buttons::None;
    // Sorts the codes before any pad is read. Directions and triggers keep Buttons::None, as the
    // loop reads them one by one; plain buttons get the flag that the loop's default case tests;
    // unknown codes leave before value is written.
    switch (code) {
    case GameKeyCode::DPadUp:
    case GameKeyCode::DPadDown:
    case GameKeyCode::DPadLeft:
    case GameKeyCode::DPadRight:
    case GameKeyCode::RightTrigger:
    case GameKeyCode::LeftTrigger:
    case GameKeyCode::RightThumbstickLeft:
    case GameKeyCode::RightThumbstickUp:
    case GameKeyCode::RightThumbstickRight:
    case GameKeyCode::RightThumbstickDown:
    case GameKeyCode::LeftThumbstickLeft:
    case GameKeyCode::LeftThumbstickUp:
    case GameKeyCode::LeftThumbstickRight:
    case GameKeyCode::LeftThumbstickDown: break;
    case GameKeyCode::PadStart: button = Buttons::Start; break;
    case GameKeyCode::PadBack: button = Buttons::Back; break;
    case GameKeyCode::LeftStick: button = Buttons::LeftStick; break;
    case GameKeyCode::RightStick: button = Buttons::RightStick; break;
    case GameKeyCode::LeftShoulder: button = Buttons::LeftShoulder; break;
    case GameKeyCode::RightShoulder: button = Buttons::RightShoulder; break;
    case GameKeyCode::BigButton: button = Buttons::BigButton; break;
    case GameKeyCode::PadA: button = Buttons::A; break;
    case GameKeyCode::PadB: button = Buttons::B; break;
    case GameKeyCode::PadX: button = Buttons::X; break;
    case GameKeyCode::PadY: button = Buttons::Y; break;
    default: return false;
    }

    value = 0.0f;
    bool pressed = false;
    for (int slot = 0; slot < maxGamepads; ++slot) {
        if (!isGamepadConnected[slot])
            continue;
        const GamePadState& s = gamePadState[slot];
        bool p = false;
        switch (code) {
        case GameKeyCode::DPadUp: p = IsPressed(s.DPad.Up); value += p ? 1.0f : 0.0f; break;
        case GameKeyCode::DPadDown: p = IsPressed(s.DPad.Down); value += p ? 1.0f : 0.0f; break;
        case GameKeyCode::DPadLeft: p = IsPressed(s.DPad.Left); value += p ? 1.0f : 0.0f; break;
        case GameKeyCode::DPadRight: p = IsPressed(s.DPad.Right); value += p ? 1.0f : 0.0f; break;
        // The strength is the analogue pull, but pressed comes from the framework's button test,
        // so a light pull may give a strength above 0 without counting as pressed.
        case GameKeyCode::RightTrigger:
            value += s.Triggers.Right;
            p = s.IsButtonDown(Buttons::RightTrigger);
            break;
        case GameKeyCode::LeftTrigger:
            value += s.Triggers.Left;
            p = s.IsButtonDown(Buttons::LeftTrigger);
            break;
        // Each direction takes only its half of the axis: X = -0.6 gives 0.6 for left and 0 for
        // right.
        case GameKeyCode::RightThumbstickLeft:
            value += std::max(0.0f, -s.ThumbSticks.Right.X);
            p = s.IsButtonDown(Buttons::RightThumbstickLeft);
            break;
        case GameKeyCode::RightThumbstickUp:
            value += std::max(0.0f, s.ThumbSticks.Right.Y);
            p = s.IsButtonDown(Buttons::RightThumbstickUp);
            break;
        case GameKeyCode::RightThumbstickRight:
            value += std::max(0.0f, s.ThumbSticks.Right.X);
            p = s.IsButtonDown(Buttons::RightThumbstickRight);
            break;
        case GameKeyCode::RightThumbstickDown:
            value += std::max(0.0f, -s.ThumbSticks.Right.Y);
            p = s.IsButtonDown(Buttons::RightThumbstickDown);
            break;
        case GameKeyCode::LeftThumbstickLeft:
            value += std::max(0.0f, -s.ThumbSticks.Left.X);
            p = s.IsButtonDown(Buttons::LeftThumbstickLeft);
            break;
        case GameKeyCode::LeftThumbstickUp:
            value += std::max(0.0f, s.ThumbSticks.Left.Y);
            p = s.IsButtonDown(Buttons::LeftThumbstickUp);
            break;
        case GameKeyCode::LeftThumbstickRight:
            value += std::max(0.0f, s.ThumbSticks.Left.X);
            p = s.IsButtonDown(Buttons::LeftThumbstickRight);
            break;
        case GameKeyCode::LeftThumbstickDown:
            value += std::max(0.0f, -s.ThumbSticks.Left.Y);
            p = s.IsButtonDown(Buttons::LeftThumbstickDown);
            break;
        default:
            p = s.IsButtonDown(button);
            value += p ? 1.0f : 0.0f;
            break;
        }
        // Asking about a held code is what marks its pad as the one in use. If several pads hold
        // it, the highest slot remains.
        if (p) {
            pressed = true;
            lastUsedGamepad = slot;
        }
    }
    // Two triggers pulled to 0.7 add up to 1.4 and are returned as 1.
    value = std::min(1.0f, value);
    return pressed;
}

bool GameInput::GetDragAxisValue(GameKeyCode code, Vector2& value) const
{
    switch (code) {
    // The value is the cursor's position, but the result tells whether it moved. A resting mouse
    // returns false with a valid position.
    case GameKeyCode::MouseMove:
        value = normalizedMousePosition;
        return normalizedMouseDelta != Vector2();
    case GameKeyCode::LeftStickMove:
    case GameKeyCode::RightStickMove:
    case GameKeyCode::DPadMove: {
        Vector2 sum;
        for (int slot = 0; slot < maxGamepads; ++slot) {
            if (!isGamepadConnected[slot])
                continue;
            const GamePadState& s = gamePadState[slot];
            // Y is positive upward for the sticks and for the d-pad sum below, whereas the mouse
            // position grows downward.
            if (code == GameKeyCode::LeftStickMove)
                sum += s.ThumbSticks.Left;
            else if (code == GameKeyCode::RightStickMove)
                sum += s.ThumbSticks.Right;
            else
                sum += Vector2((IsPressed(s.DPad.Right) ? 1.0f : 0.0f) - (IsPressed(s.DPad.Left) ? 1.0f : 0.0f),
                               (IsPressed(s.DPad.Up) ? 1.0f : 0.0f) - (IsPressed(s.DPad.Down) ? 1.0f : 0.0f));
        }
        // Several pads can add up beyond the range of one, so the sum is limited again. Opposite
        // pushes on two pads cancel out and return false.
        value = Vector2Extensions::Clamp(sum, 1.0f);
        return value != Vector2();
    }
    default: return false;
    }
}

// Every code other than None has to be held. With four None codes nothing can fail, so an empty
// combination returns true.
bool GameInput::IsCombinationPressed(GameKeyCode a, GameKeyCode b, GameKeyCode c, GameKeyCode d)
{
    for (GameKeyCode code : {a, b, c, d}) {
        if (code == GameKeyCode::None)
            continue;
        Vector2 value;
        if (!GetAxisValue(code, value))
            return false;
    }
    return true;
}

// Codes that no longer fit the buffer are dropped; count is both the next free index and the
// number stored.
void GameInput::ProbeButton(bool pressed, GameKeyCode code, int& count)
{
    if (pressed && count < maxProbedCodes)
        tmpPressedKeycodes[count++] = code;
}

// Adds what is held right now to the combination and returns whether anything was held, even if it
// was already included. Since codes stay in the combination between calls, keys pressed one after
// another build up. The devices are read directly, so this also works while the stored states are
// blanked.
bool GameInput::ProbeCombination(KeyCombinationValue& combination, InputType listened)
{
    int count = 0;
    if (SharesFlag(listened, InputType::KEYBOARD)) {
        const Framework::KeyboardState keyboard = Framework::Keyboard::GetState();
        // More keys than the buffer holds is a hand on the keyboard, not a binding.
        if (keyboard.PressedKeyCount() <= maxProbedCodes) {
            const std::size_t held = keyboard.GetPressedKeys(tmpPressedKeys);
            // Escape is left out and can't become part of a binding; held alone it counts as
            // nothing pressed.
            for (std::size_t i = 0; i < held; ++i)
                if (tmpPressedKeys[i] != Framework::Keys::Escape)
                    ProbeButton(true, static_cast<GameKeyCode>(static_cast<uint32_t>(tmpPressedKeys[i])), count);
        }
    }
    if (SharesFlag(listened, InputType::MOUSE)) {
        const Framework::MouseState mouse = Framework::Mouse::GetState();
        ProbeButton(IsPressed(mouse.LeftButton), GameKeyCode::LeftMouseButton, count);
        ProbeButton(IsPressed(mouse.MiddleButton), GameKeyCode::MiddleMouseButton, count);
        ProbeButton(IsPressed(mouse.RightButton), GameKeyCode::RightMouseButton, count);
        ProbeButton(IsPressed(mouse.XButton1), GameKeyCode::XButton1, count);
        ProbeButton(IsPressed(mouse.XButton2), GameKeyCode::XButton2, count);
    }
    if (SharesFlag(listened, InputType::GAMEPAD)) {
        // Only codes listed here can be bound from a pad. PadStart, PadBack, BigButton and the
        // whole-stick moves are not among them.
        static constexpr std::pair<Buttons, GameKeyCode> probed[] = {
            {Buttons::A, GameKeyCode::PadA},
            {Buttons::B, GameKeyCode::PadB},
            {Buttons::X, GameKeyCode::PadX},
            {Buttons::Y, GameKeyCode::PadY},
            {Buttons::DPadLeft, GameKeyCode::DPadLeft},
            {Buttons::DPadRight, GameKeyCode::DPadRight},
            {Buttons::DPadUp, GameKeyCode::DPadUp},
            {Buttons::DPadDown, GameKeyCode::DPadDown},
            {Buttons::LeftStick, GameKeyCode::LeftStick},
            {Buttons::LeftThumbstickLeft, GameKeyCode::LeftThumbstickLeft},
            {Buttons::LeftThumbstickRight, GameKeyCode::LeftThumbstickRight},
            {Buttons::LeftThumbstickUp, GameKeyCode::LeftThumbstickUp},
            {Buttons::LeftThumbstickDown, GameKeyCode::LeftThumbstickDown},
            {Buttons::RightStick, GameKeyCode::RightStick},
            {Buttons::RightThumbstickLeft, GameKeyCode::RightThumbstickLeft},
            {Buttons::RightThumbstickRight, GameKeyCode::RightThumbstickRight},
            {Buttons::RightThumbstickUp, GameKeyCode::RightThumbstickUp},
            {Buttons::RightThumbstickDown, GameKeyCode::RightThumbstickDown},
            {Buttons::LeftShoulder, GameKeyCode::LeftShoulder},
            {Buttons::RightShoulder, GameKeyCode::RightShoulder},
            {Buttons::LeftTrigger, GameKeyCode::LeftTrigger},
            {Buttons::RightTrigger, GameKeyCode::RightTrigger},
        };
        for (int slot = 0; slot < maxGamepads; ++slot) {
            // Any connected pad is accepted, paired or not, and the dead zone is fixed,
            // independent of the one used in the physics step.
            const GamePadState s = Framework::GamePad::GetState(slot, Framework::GamePadDeadZone::Circular);
            if (!s.IsConnected)
                continue;
            for (const auto& [button, code] : probed)
                ProbeButton(s.IsButtonDown(button), code, count);
        }
    }
    if (count == 0)
        return false;
    // Codes enter in the order keyboard, mouse, pads until the combination is full, and the rest
    // is dropped. The Contains test keeps a key that is still held from filling further places on
    // later calls.
    for (int i = 0; i < count && combination.count < KeyCombinationValue::maxSize; ++i)
        if (!combination.Contains(tmpPressedKeycodes[i]))
            combination = KeyCombinationValue(combination, tmpPressedKeycodes[i]);
    return true;
}

// Returns the lowest slot whose pad holds the button, or -1. Codes other than PadB, PadX and PadY
// are treated as A. Pairing isn't tested, so an unpaired pad can answer too.
int GameInput::ProbePlayerGamepad(GameKeyCode code) const
{
    Buttons button = Buttons::A;
    if (code == GameKeyCode::PadB)
        button = Buttons::B;
    else if (code == GameKeyCode::PadX)
        button = Buttons::X;
    else if (code == GameKeyCode::PadY)
        button = Buttons::Y;
    for (int slot = 0; slot < maxGamepads; ++slot) {
        const GamePadState s = Framework::GamePad::GetState(slot, Framework::GamePadDeadZone::IndependentAxes);
        if (s.IsConnected && s.IsButtonDown(button))
            return slot;
    }
    return -1;
}

// Converts the normalised cursor to picture pixels with the origin at the top left. For 1920 by
// 1080, (0.5, -1) becomes 0.5 * 540 + 960 = 1230 and 0.
Vector2 GameInput::ScreenMousePosition() const
{
    const float h = static_cast<float>(halfPixelH);
    return {normalizedMousePosition.X * h + static_cast<float>(halfPixelW), (normalizedMousePosition.Y + 1.0f) * h};
}

// Takes cameraPosition as the world point in the middle of the picture and one world unit per
// pixel: at a height of 1080 the cursor (1, 0) lies 540 units to its right.
Vector2 GameInput::GetWorldMousePosition(Vector2 cameraPosition) const
{
    return cameraPosition + normalizedMousePosition * static_cast<float>(halfPixelH);
}

void GameInput::PlayVibration(const VibrationSetting& setting, float timeScaleDistribution,
                              float intensityDistribution, float intensityMultiplier)
{
    const int level = settings.controllerVibration.Value();
    // A level of 0 or less turns vibration off, and without a last used pad there is nothing to
    // send it to.
    if (!vibration || !IsInputType(InputType::GAMEPAD) || lastUsedGamepad < 0 || level <= 0)
        return;
    // Each level adds an eighth, so level 2 gives 0.25. The cap of 0.5 is reached at level 4, and
    // higher settings change nothing.
    const float strength = std::min(0.5f, static_cast<float>(level) * 0.125f);
    vibration->Play(lastUsedGamepad, setting, timeScaleDistribution, intensityDistribution,
                    intensityMultiplier * strength);
}

void GameInput::DrawDebug(IGraphBatches& batches, double batchTime) const
{
    // Returning before BeginPixel keeps the Begin and End calls paired.
    if (!vibration || vibration->IsCompleted())
        return;
    batches.BeginPixel();
    vibration->DrawDebug(batches, batchTime);
    batches.EndPixel();
}

} // namespace Zividuz::Engine
