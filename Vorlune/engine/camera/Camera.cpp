/*
 * Turns a followed object's motion into the rectangle of the world that is drawn. Update takes
 * worldPosition from a sweep or the object, PostUpdate refreshes the chamber data, and
 * UpdateInDraw clamps, leads, smooths and shakes the position before deriving bounds and viewport.
 * A chamber change passes between them through nextChamber and the fade: UpdateInDraw requests it,
 * PostUpdate commits it at full black, and Update counts the dead steps and starts the fade back.
 * SetFrustum must come first, since clamping and bounds use its half sizes.
 */
#include "engine/camera/Camera.h"

#include "engine/display/IScreen.h"
#include "engine/errors/EngineException.h"
#include "engine/math/EngineMath.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/Interface.h"
#include "engine/output/Out.h"
#include "graphics/BatchManager.h"

#include "Color.h"
#include "NumericCast.h"

#include <algorithm>
#include <limits>

namespace Zividuz::Engine {

using Framework::Vector2;

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

// Saturates because a plain cast of a float outside the int32_t range is undefined.
int32_t Whole(float value)
{
    return Framework::SaturatingCast<int32_t>(value);
}

} // namespace

const AABB Camera::infinityAABB(-infinity, -infinity, infinity, infinity);

// The initialisers read the parameter engine, not the member, which is bound only after sweep is
// built.
Camera::Camera(ICameraHost& engine)
    : sweep(engine.CameraClock(), static_cast<int32_t>(CameraSweepFlag::DEFAULT)), engine(engine),
      followSweep(engine.CameraClock(), Vector2(0, 0), followSpeed), shakeTimer(engine.CameraClock(), 0.5f),
      directionalShakeTimer(engine.CameraClock(), 0.5f), shakeRandomTimer(engine.CameraClock(), 0.1f),
      fadeOut(engine.CreateCameraFade())
{
    // Later methods dereference fadeOut without a test, so a missing fade must stop construction.
    if (!fadeOut)
        throw EngineException("The camera was given no fade.");
}

Camera::~Camera() = default;

void Camera::DisposeManaged()
{
    fadeOut->Dispose();
}

void Camera::SetFollowed(GameObject* object)
{
    if (object && object->Is(Interface::FOLLOWABLE)) {
        followed = Handle<>(object);
        // Smoothed, displayed and wanted positions all jump together, so the view doesn't glide
        // over from the previous target.
        const Vector2 position = object->_Followable_Position(0.0f);
        followSweep.Set(position);
        centerPosition = position;
        worldPosition = position;
        return;
    }
    followed = Handle<>();
    Out::Error("Can't follod an object that doesn't implement " + std::to_string(Interface::FOLLOWABLE));
}

void Camera::SetFrustum(Framework::Rectangle value)
{
    frustum = value;
    maxWidth = value.Width;
    maxHeight = value.Height;
    maxHalfWidth = maxWidth / 2;
    maxHalfHeight = maxHeight / 2;
    boundsWithinChamber = value;
}

void Camera::SetLevel(ICameraLevel* level)
{
    if (level == currentLevel)
        return;
    currentChamber = nullptr;
    // A chamber of the old level must never be entered afterwards.
    nextChamber = nullptr;
    currentLevel = level;
}

void Camera::Update()
{
    // PostUpdate sets the counter to 10. The fade isn't stepped while it runs; the tenth Update
    // reaches 0 and aims the fade at clear, and the eleventh takes the first fade step.
    if (preFadeInDeadFrames < 1) {
        fadeOut->StepUpdate();
    } else if (--preFadeInDeadFrames == 0) {
        fadeOut->SetLevel(1.0f);
        fadeOut->SetTarget(0.0f);
    }

    if (isLocked)
        return;
    if (sweep.IsSweeping()) {
        // A sweep is held in place while a chamber change is pending, so it doesn't play on behind
        // the black picture.
        const bool transitionPending = nextChamber && nextChamber != currentChamber;
        if (!transitionPending)
            sweep.Upadate();
        if (sweep.IsSweeping() || transitionPending) {
            worldPosition = sweep.GetPosition(*this, 0.0f);
            chamberPosition = worldPosition;
        }
    } else if (GameObject* object = Followed()) {
        worldPosition = object->_Followable_Position(0.0f);
    }
}

void Camera::PostUpdate()
{
    GameObject* object = Followed();
    if (!object)
        return;
    chamberAABB = object->get__Followable_AABB();
    followedVelocity = object->get__Followable_Velocity();
    if (sweep.IsSweeping()) {
        chamberPosition = sweep.GetChamberPositionAndAABB(*this, chamberAABB);
        if (currentChamber && !currentChamber->Bounds().Overlaps(chamberAABB))
            sweep.FastForward();
    } else {
        chamberPosition = object->get__Followable_ChamberPosition();
    }

    // The swap waits for full black so that it isn't seen. Afterwards both chamber pointers are
    // equal, which keeps this block from running again while the fade stays at its maximum.
    if (fadeOut->IsMax() && nextChamber && nextChamber != currentChamber) {
        if (currentChamber) {
            currentChamber->Deactivate();
            nextChamber->TakeOverIntersectingObjects();
        }
        currentChamber = nextChamber;
        currentChamber->Activate();
        Vector2 position = chamberPosition;
        // ClampInto is used so that the new chamber's limits hold here even in record mode.
        ClampInto(position, *currentChamber);
        followSweep.Set(position);
        preFadeInDeadFrames = maxPreFadeInDeadFrames;
    }
}

void Camera::UpdateInDraw(float lerp, int64_t elapsedTicks)
{
    GameObject* object = Followed();
    if (!object)
        return;

    Vector2 target;
    Vector2 velocity(0, 0);
    if (isLocked) {
        target = worldPosition;
    } else if (sweep.IsSweeping()) {
        target = sweep.GetPosition(*this, lerp);
    } else {
        target = object->_Followable_Position(lerp);
        velocity = followedVelocity;
    }

    UpdateFade();

    if (currentLevel) {
        const bool fading = fadeOut->IsActive() && (currentChamber || nextChamber);
        const bool inside = currentChamber && currentChamber->Bounds().Overlaps(chamberAABB);
        // With no chamber yet, inside is false, so the first lookup also happens here.
        if (!fading && !inside) {
            nextChamber = currentLevel->GetChamber(chamberPosition);
            if (nextChamber && nextChamber != currentChamber)
                fadeOut->SetTarget(1.0f);
        }
    }

    // While a change is pending or the black recedes, worldPosition keeps the value it already has
    // instead of the interpolated target.
    if (nextChamber == currentChamber && !fadeOut->IsFadingOut())
        worldPosition = target;
    if (!fadeOut->IsActive()) {
        // A fifth of the object's motion over the frame's steps.
        const float steps = static_cast<float>(static_cast<double>(elapsedTicks) / 10'000'000.0 * 60.0);
        // At 333,333 ticks steps is about 2, so a velocity of 3 pixels per step leads by 1.2
        // pixels. The clamp must follow, or the lead could push the view out of the chamber.
        worldPosition += velocity * steps * 0.2f;
    }
    ClampPosition(worldPosition, currentChamber);

    if (shakeRandomTimer.IsFinished()) {
        oldShake = shake;
        bool moved = false;
        if (!shakeTimer.IsFinished()) {
            // A zero vector has no direction to turn, so a new shake starts from a random one.
            if (shake == Vector2(0, 0))
                shake = RandomExtensions::OnUnitCircle(shakeRandom);
            // Adds a sideways part, then flips the result so the shake swings across. For shake
            // (1, 0) and a sample of 0.75, a is 0.5 and turned is (1, 0.5); at half progress and
            // amplitude 10 the new shake is about (-4.5, -2.2).
            const float a = static_cast<float>(shakeRandom.Sample()) * 2.0f - 1.0f;
            const Vector2 turned(shake.X - a * shake.Y, a * shake.X + shake.Y);
            shake = -VorluneVector2Extensions::SafeNormalize(turned) * (1.0f - shakeTimer.Progress()) * shakeAmplitude;
            moved = true;
        } else {
            shake = Vector2(0, 0);
        }
        if (!directionalShakeTimer.IsFinished()) {
            shake += directionalShake * (static_cast<float>(shakeRandom.Sample()) - 0.2f);
            moved = true;
        }
        // Once both shakes end the timer isn't set again, so the next pass copies the zero shake
        // into oldShake too.
        if (moved) {
            shakeRandomTimer.Set(static_cast<float>(shakeRandom.Sample()) * 0.06f + shakeRandomTimeMin);
        }
    }

    // The previous frame's intersection may have shrunk the size, so it is restored before
    // clipping again.
    boundsWithinChamber.Width = maxWidth;
    boundsWithinChamber.Height = maxHeight;

    // Smoothing stops while the picture darkens or is black, which holds the old view until the
    // swap.
    if (!fadeOut->IsActive() || fadeOut->IsFadingOut()) {
        followSweep.target = worldPosition;
        followSweep.ProcessAsymptotic();
    }
    centerPosition = followSweep.current;

    // The shake is added after copying followSweep.current, so it never feeds back into the
    // smoothing.
    if (shake != Vector2(0, 0) || oldShake != Vector2(0, 0))
        centerPosition += (oldShake + (shake - oldShake) * shakeRandomTimer.Progress()) * shakeScale;

    const int32_t centreX = Whole(centerPosition.X);
    const int32_t centreY = Whole(centerPosition.Y);
    boundsWithinChamber.X = centreX - maxHalfWidth;
    boundsWithinChamber.Y = centreY - maxHalfHeight;
    if (currentChamber)
        boundsWithinChamber = currentChamber->Bounds().GetIntersection(boundsWithinChamber);

    // Moves the clipped bounds into picture coordinates. With half width 160, centre 100 and a
    // chamber from 0 to 400, the bounds start at -60, are clipped to 0 with width 260, and the
    // viewport starts at 60.
    viewport = boundsWithinChamber;
    viewport.X += maxHalfWidth - centreX;
    viewport.Y += maxHalfHeight - centreY;
}

void Camera::UpdateFade()
{
    if (IScreen* screen = engine.Screen())
        screen->SchedulePostprocessingEffect(*fadeOut);
}

void Camera::Shake(float amplitude, float duration)
{
    // A weaker shake never cuts a stronger one short.
    shakeAmplitude = std::max((1.0f - shakeTimer.Progress()) * shakeAmplitude, amplitude);
    shakeTimer.Set(duration);
}

void Camera::DirectionalShake(Vector2 direction, float duration)
{
    const Vector2 remaining = directionalShake * (1.0f - directionalShakeTimer.Progress());
    // The longer vector wins; on equal lengths the remaining one stays.
    directionalShake = remaining.Length() < direction.Length() ? direction : remaining;
    directionalShakeTimer.Set(duration);
}

void Camera::PrepareForSweep()
{
    sweepInitPosition = worldPosition;
    ClampPosition(sweepInitPosition, currentChamber);
}

void Camera::ClampPosition(Vector2& position, const ICameraChamber* chamber) const
{
    if (!chamber || engine.IsRecordMode())
        return;
    ClampInto(position, *chamber);
}

void Camera::ClampInto(Vector2& position, const ICameraChamber& chamber) const
{
    const AABB& box = chamber.Bounds();
    const ChamberMargin m = chamber.Margin();
    const auto halfWidth = static_cast<float>(maxHalfWidth);
    const auto halfHeight = static_cast<float>(maxHalfHeight);
    // With no margins, a chamber from 0 to 400 and half width 160 allow centres from 160 to 240. A
    // chamber from 0 to 200 gives crossed limits, 160 and 40, for which plain Clamp would throw.
    position.X = EngineMath::ClampAvg(position.X, box.minX + halfWidth - m.left, box.maxX - halfWidth + m.right);
    position.Y = EngineMath::ClampAvg(position.Y, box.minY + halfHeight - m.up, box.maxY - halfHeight + m.down);
}

void Camera::DrawDebug(Graphics::BatchManager& batches) const
{
    batches.Pixels().PutCross(centerPosition, Framework::Color::Red(), 16.0f);
}

Framework::Point Camera::DisplayPosition() const
{
    return {Whole(centerPosition.X) - maxHalfWidth, Whole(centerPosition.Y) - maxHalfHeight};
}

void Camera::SetCenterPosition(Vector2 value)
{
    const Vector2 centre = value + Vector2(static_cast<float>(boundsWithinChamber.Width / 2),
                                           static_cast<float>(boundsWithinChamber.Height / 2));
    followSweep.Set(centre);
    centerPosition = centre;
    boundsWithinChamber.X = Whole(centre.X);
    boundsWithinChamber.Y = Whole(centre.Y);
}

void Camera::SetWorldPosition(Vector2 value)
{
    // Bounds and viewport keep their old values until UpdateInDraw derives them again.
    worldPosition = value;
    centerPosition = value;
    followSweep.Set(value);
}

void Camera::SetPositionX(float value)
{
    // followSweep isn't moved, so the next UpdateInDraw with a followed object overwrites this
    // value.
    centerPosition.X = value;
    boundsWithinChamber.X = Whole(value);
}

void Camera::SetPositionY(float value)
{
    centerPosition.Y = value;
    boundsWithinChamber.Y = Whole(value);
}

} // namespace Zividuz::Engine
