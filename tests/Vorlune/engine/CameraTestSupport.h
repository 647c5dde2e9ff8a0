/*
 * Lets a Camera run without the engine, with its results in public fields that the tests read. The
 * host is the way in: it supplies the clock and screen and builds the fade, which steps by that
 * same clock, so time passes only when a test moves it. The level holds the chambers, and all of
 * them write to its one list, which gives the order of hand-over calls across chambers. The host
 * and the level must outlive the camera that uses them.
 */
#pragma once
// A camera's surroundings for tests: a settable clock, a fade that steps like the screen's
// (5 per second toward its target, never past it), a recording screen, a grid of chambers that
// records the hand-over calls, and a followable object placed by hand.
#include "ManualEngineTime.h"

#include "engine/camera/Camera.h"
#include "engine/display/IScreen.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "engine/time/SweepFloat.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

using Framework::Vector2;
using Zividuz::Engine::AABB;

class TestFade : public Zividuz::Engine::IFadeOutEffect {
public:
    explicit TestFade(const Zividuz::Engine::IEngineTime& time) : level(time, 1.0f, 5.0f) {}
    void StepUpdate() override
    {
        oldLevel = level.current;
        level.ProcessLinearInUpdate();
    }
    float Level() const override { return level.current; }
    void SetLevel(float value) override
    {
        // Clamped to 0 to 1, so 1.5 becomes 1; SetTarget takes its value as given.
        level.Set(value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value);
        oldLevel = level.current;
    }
    float Target() const override { return level.target; }
    void SetTarget(float value) override { level.target = value; }
    // False once the level reaches 0, so this tells a fade still running from one that is done.
    bool IsFadingOut() const override { return level.current > 0.0f && level.target == 0.0f; }
    bool IsMax() const override { return level.current >= 1.0f && level.target >= 1.0f; }
    // A level of 0 with a target above it counts as active, since the fade is about to rise.
    bool IsActive() const override { return level.current > 0.0f || level.target > 0.0f; }
    void SetIsActive(bool) override { level.Set(0.0f); }
    void Render(Framework::GraphicsDevice&, Framework::SpriteBatch&, Framework::Rectangle, Framework::RenderTarget2D&,
                Framework::RenderTarget2D&) override
    {
    }
    bool disposed = false;

protected:
    void DisposeManaged() override { disposed = true; }

private:
    Zividuz::Engine::SweepFloat level;
    float oldLevel = 1.0f;
};

struct CountingScreen : Zividuz::Engine::IScreen {
    // Addresses in the order scheduled, repeats included. They aren't owned, and
    // ClearPostprocessing leaves them here.
    std::vector<const Zividuz::Engine::PostprocessingEffect*> scheduled;
    int PixelWidth() const override { return 640; }
    int PixelHeight() const override { return 360; }
    void Begin() override {}
    void ClearToBlack() override {}
    void RenderPreUIPostprocessing() override {}
    void SchedulePostprocessingEffect(Zividuz::Engine::PostprocessingEffect& effect) override
    {
        scheduled.push_back(&effect);
    }
    void RenderPostprocessing() override {}
    void End() override {}
    void ClearPostprocessing() override {}
};

struct CameraTestHost : Zividuz::Engine::ICameraHost {
    ManualEngineTime clock;
    bool recordMode = false;
    CountingScreen screen;
    bool withScreen = true;
    // Borrowed from the camera, which owns the fade: null before CreateCameraFade and not to be
    // used once the camera is gone.
    TestFade* fade = nullptr;

    const Zividuz::Engine::IEngineTime& CameraClock() const override { return clock; }
    bool IsRecordMode() const override { return recordMode; }
    Zividuz::Engine::IScreen* Screen() const override
    {
        // The interface asks a const host for a changeable screen, hence the cast. Clearing
        // withScreen gives a camera without one.
        return withScreen ? const_cast<CountingScreen*>(&screen) : nullptr;
    }
    std::unique_ptr<Zividuz::Engine::IFadeOutEffect> CreateCameraFade() override
    {
        auto made = std::make_unique<TestFade>(clock);
        // The address is taken before ownership passes to the caller, so tests can still set the
        // level.
        fade = made.get();
        return made;
    }
};

struct TestChamber : Zividuz::Engine::ICameraChamber {
    // Keeps the address of the call list, not a copy, so the list must stay where it is while the
    // chamber lives.
    TestChamber(std::string name, AABB box, Zividuz::Engine::ChamberMargin margin, std::vector<std::string>& calls)
        : name(std::move(name)), box(box), margin(margin), calls(&calls)
    {
    }
    const AABB& Bounds() const override { return box; }
    Zividuz::Engine::ChamberMargin Margin() const override { return margin; }
    void Activate() override { calls->push_back(name + ".Activate"); }
    void Deactivate() override { calls->push_back(name + ".Deactivate"); }
    void TakeOverIntersectingObjects() override { calls->push_back(name + ".TakeOver"); }

    std::string name;
    AABB box;
    Zividuz::Engine::ChamberMargin margin;
    std::vector<std::string>* calls;
};

// Chambers side by side; GetChamber finds the first whose box holds the point, edges included.
struct TestLevel : Zividuz::Engine::ICameraLevel {
    // Held by pointer, so the references Add returns stay valid as the list grows.
    std::vector<std::unique_ptr<TestChamber>> chambers;
    std::vector<std::string> calls;
    TestChamber& Add(std::string name, AABB box, Zividuz::Engine::ChamberMargin margin = {})
    {
        chambers.push_back(std::make_unique<TestChamber>(std::move(name), box, margin, calls));
        return *chambers.back();
    }
    // The order of Add decides a shared edge: with A ending and B starting at x = 1000, that x
    // belongs to A. Outside every box the result is null.
    Zividuz::Engine::ICameraChamber* GetChamber(Vector2 position) override
    {
        for (auto& chamber : chambers)
            if (chamber->box.Contains(position))
                return chamber.get();
        return nullptr;
    }
};

// A followable object whose position, box and velocity the test sets; the chamber position
// is its position.
class FollowedObject : public Zividuz::Engine::GameObject {
public:
    // Passing 0 instead gives an object that has these methods but isn't marked followable.
    explicit FollowedObject(uint32_t interfaces = Zividuz::Engine::Interface::FOLLOWABLE) : GameObject(interfaces) {}
    AABB get__Followable_AABB() override { return {position.X - 4, position.Y - 4, position.X + 4, position.Y + 4}; }
    // A lerp of 0 gives the previous position and 1 the current one.
    Vector2 _Followable_Position(float lerp) override { return previous + (position - previous) * lerp; }
    Vector2 get__Followable_ChamberPosition() override { return position; }
    Vector2 get__Followable_Velocity() override { return velocity; }
    void MoveTo(Vector2 p)
    {
        // Both positions change together, so the object jumps and the lerp makes no difference; a
        // test of interpolation must set the two fields apart.
        previous = position = p;
    }

    Vector2 previous;
    Vector2 position;
    // Not derived from moves: MoveTo leaves it alone.
    Vector2 velocity;
};

} // namespace TestSupport
