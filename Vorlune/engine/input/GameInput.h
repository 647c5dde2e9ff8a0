#pragma once
// The engine's one reader of keyboard, mouse and pads: snapshots them once per game step
// (mouse position once per frame) and answers how far each key code is pressed.
#include "engine/services/IGameInput.h"
#include "graphics/glyphs/ControllerVendorCode.h"
#include "graphics/glyphs/GameKeyCode.h"
#include "InputType.h"
#include "engine/input/combinations/KeyCombinationValue.h"
#include "MouseCaptureMode.h"

#include "GamePad.h"
#include "Keyboard.h"
#include "Keys.h"
#include "Mouse.h"
#include "Point.h"
#include "Rectangle.h"
#include "Vector2.h"

#include <array>
#include <memory>
#include <optional>

namespace Zividuz::Engine {

class ConfigurationFile;
class IGameInputHost;
class IGraphBatches;
class IVibrationSweep;
class VibrationSetting;

class GameInput final : public IGameInput {
public:
    static constexpr int maxGamepads = 16;
    static constexpr GameKeyCode platformGamepadExecute = GameKeyCode::PadA;
    static constexpr GameKeyCode platformGamepadBack = GameKeyCode::PadB;
    static constexpr int maxProbedCodes = 16;

    // The settings outlive the reader; the vibration sweep may be null (no rumble).
    GameInput(IGameInputHost& host, ConfigurationFile& settings, std::unique_ptr<IVibrationSweep> vibration);
    ~GameInput() override;
    GameInput(const GameInput&) = delete;
    GameInput& operator=(const GameInput&) = delete;

    // Once the window exists: centres the cursor and follows the pad-family setting.
    void InitMouse() override;
    void RemoveListeners() override;
    // The settings' pad family changed: AUTO (-1) keeps the detected one, anything else is
    // taken, clamped to the known families.
    void ControllerVendor_OnChanged(int setting);

    // Once per game step, before the key-combination trees.
    void UpdateInPhysicsFrame(Framework::GamePadDeadZone deadZone, bool bypassPairedTest) override;
    // Once per drawn frame.
    void UpdateInFrame(bool forceRealPosition) override;

    // value.X for one-axis codes, the vector for two-axis codes; returns whether pressed.
    bool GetAxisValue(GameKeyCode code, Framework::Vector2& value);
    static InputType GetKeyCodeInputType(GameKeyCode code);
    bool IsCombinationPressed(GameKeyCode a, GameKeyCode b = GameKeyCode::None, GameKeyCode c = GameKeyCode::None,
                              GameKeyCode d = GameKeyCode::None);

    // Adds the held keys of the listened families to a combination of fewer than two keys
    // (the key-binding prompt); false when nothing is held.
    bool ProbeCombination(KeyCombinationValue& combination, InputType listened);
    // The first connected pad slot holding the face button of the code (A for any other), or -1.
    int ProbePlayerGamepad(GameKeyCode code) const;

    InputType UsedInputType() const { return lastUsedType; }
    bool IsInputType(InputType type) const { return SharesFlag(lastUsedType, type); }
    void SetTypeUsed(InputType type)
    {
        if (type != InputType::NONE)
            lastUsedType = type;
    }
    int ConnectedGamepads() const { return connectedGamepads; }
    ControllerVendorCode GamepadVendor() const { return detectedGamepad; }
    int LastUsedGamepad() const { return lastUsedGamepad; }

    Framework::Vector2 NormalizedMousePosition() const { return normalizedMousePosition; }
    Framework::Vector2 NormalizedMouseDelta() const { return normalizedMouseDelta; }
    // In pixels of the internal picture.
    Framework::Vector2 ScreenMousePosition() const;
    // The camera position is the world point at the picture centre.
    Framework::Vector2 GetWorldMousePosition(Framework::Vector2 cameraPosition) const;
    void ResetMousePosition() { normalizedMousePosition = {}; }
    // The keys held as this step's UpdateInPhysicsFrame read them (none while the console
    // shows, input is switched off or the window is inactive); valid for the reader's life.
    const Framework::KeyboardState& KeyboardSnapshot() const { return keyboardState; }

    MouseCaptureMode CaptureMode() const { return mouseCaptureMode; }
    void SetCaptureMode(MouseCaptureMode mode) { mouseCaptureMode = mode; }
    // The input switch: while false nothing is read and everything reads released.
    bool IsMouseCaptured() const { return isMouseCaptured; }
    void SetMouseCaptured(bool captured) override { isMouseCaptured = captured; }

    void PlayVibration(const VibrationSetting& setting, float timeScaleDistribution, float intensityDistribution,
                       float intensityMultiplier);
    // While a rumble plays: its envelopes in the pixel batch, begun with the current transform.
    void DrawDebug(IGraphBatches& batches, double batchTime) const;

private:
    void DetectGamepad(bool bypassPairedTest);
    void DetectGamepadVendor(ControllerVendorCode& vendor);
    bool GetGamePadAxisValue(GameKeyCode code, float& value);
    bool GetDragAxisValue(GameKeyCode code, Framework::Vector2& value) const;
    void ProbeButton(bool pressed, GameKeyCode code, int& count);

    // Keyboard and mouse until a pad is used: a player without one never sees pad glyphs.
    InputType lastUsedType = InputType::KEYBOARD_AND_MOUSE;
    std::array<ControllerVendorCode, maxGamepads> detectedGamepads{};
    ControllerVendorCode detectedGamepad = ControllerVendorCode::XBOX;
    IGameInputHost& engine;
    float ratio = 1.0f;
    int mouseMidX = 0;
    int mouseMidY = 0;
    int connectedGamepads = 0;
    int pixelW = 0;
    int pixelH = 0;
    int halfPixelW = 0;
    int halfPixelH = 0;
    int lastUsedGamepad = -1;
    Framework::Point nonCaptureModePosition;
    Framework::Vector2 normalizedMouseDelta;
    Framework::Vector2 normalizedMousePosition;
    std::unique_ptr<IVibrationSweep> vibration;
    MouseCaptureMode lastRenderedCaptureMode = MouseCaptureMode::CAPTURED;
    MouseCaptureMode mouseCaptureMode = MouseCaptureMode::CAPTURED;
    std::array<Framework::GamePadState, maxGamepads> gamePadState{};
    Framework::KeyboardState keyboardState;
    Framework::MouseState mouseState;
    std::array<bool, 5> mouseButtons{};
    std::array<bool, maxGamepads> isGamepadConnected{};
    bool isMouseCaptured = true;
    Framework::Rectangle windowSize;

    ConfigurationFile& settings;
    std::optional<uint64_t> vendorSubscription;

    std::array<GameKeyCode, maxProbedCodes> tmpPressedKeycodes{};
    std::array<Framework::Keys, maxProbedCodes> tmpPressedKeys{};
};

} // namespace Zividuz::Engine
