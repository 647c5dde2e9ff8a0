#pragma once
// The camera of a running level: which part of the world the pixel picture shows. It follows
// one followable object, leads it slightly, smooths its own motion, keeps the view inside the
// current chamber, shakes on request and plays scripted sweeps. When the followed object leaves
// the chamber it fades to black, switches chambers, waits ten steps and fades back in.
// The game world calls Update at the start of each fixed step, PostUpdate after the level's
// objects moved, and UpdateInDraw once per drawn frame. Positions are world pixels; the
// camera's position is the view's centre.
#include "engine/camera/CameraSweep.h"
#include "engine/camera/ICameraHost.h"
#include "engine/camera/ICameraLevel.h"
#include "engine/math/AABB.h"
#include "engine/math/EngineRandom.h"
#include "engine/objects/DisposableResource.h"
#include "engine/objects/Handle.h"
#include "engine/time/SweepVector2.h"
#include "engine/time/TimeTracker.h"

#include "Point.h"
#include "Rectangle.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>

namespace Zividuz::Graphics {
class BatchManager;
}

namespace Zividuz::Engine {

class Camera : public DisposableResource {
public:
    using Vector2 = Framework::Vector2;

    // Half-size of the box a point target stands in.
    static constexpr float margin = 8.0f;
    static constexpr int32_t maxPreFadeInDeadFrames = 10;
    static constexpr float shakeScale = 0.07f;
    static constexpr float shakeRandomTimeMin = 0.04f;
    static constexpr float shakeRandomTimeMax = 0.1f;
    static constexpr float followSpeed = 4.0f;
    static const AABB infinityAABB;

    explicit Camera(ICameraHost& engine);
    ~Camera() override;

    // The followed object, or null once it is gone (recycled).
    GameObject* Followed() const { return followed.Value(); }
    // A followable object is followed from its position at once; anything else empties the
    // camera's target with an error line.
    void SetFollowed(GameObject* object);

    // The picture, (0, 0, pixel width, pixel height).
    void SetFrustum(Framework::Rectangle value);
    const Framework::Rectangle& Frustum() const { return frustum; }
    // Another level forgets the current chamber.
    void SetLevel(ICameraLevel* level);
    ICameraLevel* Level() const { return currentLevel; }

    void Update();
    void PostUpdate();
    // lerp: the fraction of the current step; elapsedTicks: the frame's time in 100-ns ticks.
    void UpdateInDraw(float lerp, int64_t elapsedTicks);
    // Schedules the camera's fade on the screen.
    void UpdateFade();

    void Shake(float amplitude, float duration);
    void DirectionalShake(Vector2 direction, float duration);
    void PrepareForSweep();
    void ClampPosition(Vector2& position, const ICameraChamber* chamber) const;
    void DrawDebug(Graphics::BatchManager& batches) const;

    Vector2 WorldToScreen(Vector2 position) const { return position - DisplayPositionFloat(); }
    // The whole-pixel top-left of the view.
    Framework::Point DisplayPosition() const;
    Vector2 DisplayPositionFloat() const
    {
        return {centerPosition.X - static_cast<float>(maxHalfWidth), centerPosition.Y - static_cast<float>(maxHalfHeight)};
    }
    Framework::Point PointPosition() const { return boundsWithinChamber.Location(); }
    Vector2 CenterPosition() const { return centerPosition; }
    // Takes v as the view's top-left: the smoothed position jumps to v + half the bounds.
    void SetCenterPosition(Vector2 value);
    Vector2 WorldPosition() const { return worldPosition; }
    void SetWorldPosition(Vector2 value);
    float PositionX() const { return centerPosition.X; }
    float PositionY() const { return centerPosition.Y; }
    void SetPositionX(float value);
    void SetPositionY(float value);
    const Framework::Rectangle& BoundsWithinChamber() const { return boundsWithinChamber; }
    const Framework::Rectangle& Viewport() const { return viewport; }
    ICameraChamber* CurrentChamber() const { return currentChamber; }
    ICameraChamber* NextChamber() const { return nextChamber; }
    float FadeLevel() const { return fadeOut->Level(); }
    IFadeOutEffect& FadeOut() const { return *fadeOut; }
    AABB ChamberBounds() const { return currentChamber ? currentChamber->Bounds() : infinityAABB; }
    // A chamber transition runs: the picture darkens or is black; the world pauses meanwhile.
    bool IsTransition() const { return fadeOut->IsActive() && !fadeOut->IsFadingOut() && currentChamber; }
    // Edges included.
    bool IsVisible(const AABB& box) const { return box.Overlaps(boundsWithinChamber); }
    bool IsVisible(Vector2 point) const { return boundsWithinChamber.Contains(point); }

    Vector2 SweepInitPosition() const { return sweepInitPosition; }
    Vector2 ChamberPosition() const { return chamberPosition; }
    Vector2 FollowedVelocity() const { return followedVelocity; }
    const AABB& ChamberAABB() const { return chamberAABB; }
    const SweepVector2& FollowSweep() const { return followSweep; }
    Vector2 ShakeOffset() const { return shake; }
    Vector2 OldShake() const { return oldShake; }
    Vector2 DirectionalShakeVector() const { return directionalShake; }
    float ShakeAmplitude() const { return shakeAmplitude; }
    const TimeTracker& ShakeRandomTimer() const { return shakeRandomTimer; }
    EngineRandom& ShakeRandom() { return shakeRandom; }
    int32_t PreFadeInDeadFrames() const { return preFadeInDeadFrames; }

    // The camera's own sweep player (flags DEFAULT until it plays a script).
    CameraSweep sweep;
    // Stops taking new targets and keeps worldPosition.
    bool isLocked = false;

protected:
    void DisposeManaged() override;

    ICameraHost& engine;
    Framework::Rectangle frustum;
    Framework::Rectangle boundsWithinChamber;
    Framework::Rectangle viewport;
    // The displayed centre: the smoothed position plus the shake.
    Vector2 centerPosition;
    // Where the camera wants its centre, clamped to the chamber.
    Vector2 worldPosition;
    // The point that decides which chamber the followed object is in.
    Vector2 chamberPosition;
    // Per fixed step.
    Vector2 followedVelocity;
    AABB chamberAABB;
    Vector2 sweepInitPosition;
    EngineRandom shakeRandom;
    SweepVector2 followSweep;
    TimeTracker shakeTimer;
    TimeTracker directionalShakeTimer;
    TimeTracker shakeRandomTimer;
    Vector2 oldShake;
    Vector2 shake;
    Vector2 directionalShake;
    float shakeAmplitude = 0.0f;
    int32_t preFadeInDeadFrames = 0;
    ICameraLevel* currentLevel = nullptr;
    ICameraChamber* nextChamber = nullptr;
    ICameraChamber* currentChamber = nullptr;
    std::unique_ptr<IFadeOutEffect> fadeOut;
    Handle<> followed;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    int32_t maxHalfWidth = 0;
    int32_t maxHalfHeight = 0;

private:
    // ClampPosition without the record-mode exception.
    void ClampInto(Vector2& position, const ICameraChamber& chamber) const;
};

} // namespace Zividuz::Engine
