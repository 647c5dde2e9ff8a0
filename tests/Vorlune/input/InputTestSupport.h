/*
 * Builds a GameInput and a KeyCombinationManager on top of a fake host, a storage that throws and
 * a vibration sweep that only records. A test changes device state through Key, MouseButton,
 * MouseMoveTo, PadButton or PadAxis, each of which pumps the events before it returns. Step then
 * lets GameInput sample that state and the manager update after it. The host and the sweep log are
 * plain fixture members, so a test can alter or inspect them between steps.
 */
#pragma once
// Drives the game's input through SDL events, as the frame loop does: keys, mouse and
// virtual game controllers are injected and pumped through the framework.
#include "engine/configuration/ConfigurationFile.h"
#include "engine/input/GameInput.h"
#include "engine/input/IGameInputHost.h"
#include "engine/input/IVibrationSweep.h"
#include "engine/input/combinations/KeyCombinationManager.h"
#include "engine/input/VibrationSetting.h"

#include "InputEventsFixture.h"
#include "Keys.h"
#include "Storage.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace InputTesting {

struct FakeHost final : Zividuz::Engine::IGameInputHost {
    bool consoleDisplayed = false;
    bool windowActive = true;
    Framework::Rectangle bounds{0, 0, 800, 600};
    int pixelWidth = 640;
    int pixelHeight = 360;
    // A plain {} would leave all sixteen slots unpaired, so the lambda fills the array with true;
    // a test clears single slots to simulate an unpaired pad.
    std::array<bool, 16> paired = [] {
        std::array<bool, 16> a{};
        a.fill(true);
        return a;
    }();

    bool IsConsoleDisplayed() const override { return consoleDisplayed; }
    bool IsWindowActive() const override { return windowActive; }
    Framework::Rectangle WindowClientBounds() const override { return bounds; }
    int PixelWidth() const override { return pixelWidth; }
    int PixelHeight() const override { return pixelHeight; }
    // The slot indexes the array unchecked, so it has to lie between 0 and 15.
    bool IsGamepadPaired(int slot) override { return paired[slot]; }
};

// Input never reads or writes the settings item.
struct UnusedStorage final : PlatformAPI::Storage {
    std::unique_ptr<PlatformAPI::StorageContext> CreateReadContext(PlatformAPI::StorageCategory,
                                                                   const std::vector<std::string>&) override
    {
        throw std::logic_error("storage not expected");
    }
    std::unique_ptr<PlatformAPI::StorageContext> CreateWriteContext(PlatformAPI::StorageCategory,
                                                                    const std::vector<std::string>&) override
    {
        throw std::logic_error("storage not expected");
    }
    bool StorageItemExists(PlatformAPI::StorageCategory, const std::string&) override
    {
        throw std::logic_error("storage not expected");
    }
};

struct PlayedRumble {
    int slot;
    // Points at the object passed to Play rather than at a copy, so it may be compared by address
    // and is valid only while that object lives.
    const Zividuz::Engine::VibrationSetting* setting;
    float timeScaleDistribution, intensityDistribution, intensity;
};

// Kept outside the sweep because GameInput takes ownership of the sweep through a unique_ptr; the
// fixture can still read the log afterwards. completed starts as true, so the sweep counts as idle
// until the first Play.
struct SweepLog {
    std::vector<PlayedRumble> played;
    int updates = 0;
    mutable int debugDraws = 0;
    bool completed = true;
};

struct RecordingSweep final : Zividuz::Engine::IVibrationSweep {
    SweepLog& log;
    explicit RecordingSweep(SweepLog& log) : log(log) {}
    bool IsCompleted() const override { return log.completed; }
    void Update() override { ++log.updates; }
    void Play(int slot, const Zividuz::Engine::VibrationSetting& setting, float t, float i, float intensity) override
    {
        log.played.push_back({slot, &setting, t, i, intensity});
        // Nothing here sets this back to true: a test that wants the rumble to end must set
        // completed itself.
        log.completed = false;
    }
    void DrawDebug(Zividuz::Engine::IGraphBatches&, double) const override { ++log.debugDraws; }
};

class InputFixture : public InputEventsFixture {
protected:
    void SetUp() override
    {
        InputEventsFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // tested for here. The pointers then stay null, which the resets in TearDown accept.
        if (HasFatalFailure())
            return;
        // The order follows the dependencies: GameInput is given the settings, and the manager is
        // given the GameInput.
        settings = std::make_unique<Zividuz::Engine::ConfigurationFile>(storage, Zividuz::Engine::SettingsDefaults{});
        input = std::make_unique<Zividuz::Engine::GameInput>(host, *settings, std::make_unique<RecordingSweep>(sweep));
        manager = std::make_unique<Zividuz::Engine::KeyCombinationManager>(*input);
        input->InitMouse();
    }
    void TearDown() override
    {
        // Reverse order of SetUp, so nothing is destroyed while an object built on it still
        // exists; the base fixture goes last.
        manager.reset();
        input.reset();
        settings.reset();
        InputEventsFixture::TearDown();
    }

    static void Key(SDL_Keycode sym, bool down)
    {
        const SDL_Scancode scancode = SDL_GetScancodeFromKey(sym);
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        Push(e);
        Pump();
    }
    static void MouseButton(Uint8 button, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // The event carries a cursor position, and a zeroed one would claim a click at 0,0.
        // Copying the current position keeps the pointer where MouseMoveTo left it.
        const Framework::MouseState s = Framework::Mouse::GetState();
        e.button.x = s.X;
        e.button.y = s.Y;
        Push(e);
        Pump();
    }
    static void MouseMoveTo(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
        Pump();
    }

    static void PadButton(SDL_JoystickID id, SDL_GameControllerButton button, bool down)
    {
        SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
        // A fatal assertion in a helper leaves only the helper; the calling test carries on with
        // the pad unchanged.
        ASSERT_NE(j, nullptr);
        SDL_JoystickSetVirtualButton(j, button, down ? SDL_PRESSED : SDL_RELEASED);
        Pump();
    }
    // value in [-1, 1]; SDL's stick y points down, the framework's up.
    static void PadAxis(SDL_JoystickID id, SDL_GameControllerAxis axis, float value)
    {
        SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
        ASSERT_NE(j, nullptr);
        // The cast truncates: 0.5 becomes 16383, slightly below half, so tests compare axes with a
        // tolerance. A value outside the range would not fit Sint16.
        SDL_JoystickSetVirtualAxis(j, axis, static_cast<Sint16>(value * 32767.0f));
        Pump();
    }

    // One game step without dead zones, so analog values arrive as set.
    void Step(bool bypassPairedTest = false)
    {
        input->UpdateInFrame(false);
        input->UpdateInPhysicsFrame(Framework::GamePadDeadZone::None, bypassPairedTest);
        manager->Update();
    }

    Zividuz::Engine::GameKeyCode Code(Framework::Keys key)
    {
        // Goes through the numeric value, which relies on keyboard keys having the same numbers in
        // both enums.
        return static_cast<Zividuz::Engine::GameKeyCode>(static_cast<uint32_t>(key));
    }

    // Members are destroyed in reverse order, so host, storage and sweep, which the others refer
    // to, must be declared before the pointers that use them.
    FakeHost host;
    UnusedStorage storage;
    std::unique_ptr<Zividuz::Engine::ConfigurationFile> settings;
    SweepLog sweep;
    std::unique_ptr<Zividuz::Engine::GameInput> input;
    std::unique_ptr<Zividuz::Engine::KeyCombinationManager> manager;
};

} // namespace InputTesting
