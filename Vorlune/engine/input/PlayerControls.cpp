/*
 * Keeps two control layouts alive and forwards polling, step updates and per-frame updates to the
 * active one. The active layout gets this object in its update calls, and the activity flags are
 * then derived from the fields here. A variant with no layout leaves the pointer null, and the
 * forwarding calls then skip.
 */
#include "PlayerControls.h"

#include "IGameInputHost.h"

#include <algorithm>

namespace Zividuz::Engine {

PlayerControls::PlayerControls(const IEngineTime& time, IGameInputHost& engine, ConfigurationFile& settings,
                               KeyCombinationManager& manager)
    : engine(engine), monster(time, settings, manager), human(settings, manager), player(&monster)
{
    SwitchToVariant(ControlsVariant::MONSTER);
}

void PlayerControls::SwitchToVariant(ControlsVariant variant)
{
    PlayerControlsLayout* next = nullptr;
    if (variant == ControlsVariant::MONSTER)
        next = &monster;
    else if (variant == ControlsVariant::IMPERSONATION)
        next = &human;
    // Nothing of the old layout stays triggered.
    if (player && player != next)
        player->Scheme().Reset();
    // May be null for an unhandled variant, so callers test it before use.
    player = next;
    currentVariant = variant;
}

void PlayerControls::Poll()
{
    if (player)
        player->Scheme().Poll();
}

void PlayerControls::Update()
{
    // Rebuilds the inactive layout too, so a later switch finds it current.
    for (PlayerControlsLayout* layout : {static_cast<PlayerControlsLayout*>(&monster), static_cast<PlayerControlsLayout*>(&human)})
        if (layout->MustRebuild)
            layout->Rebuild();
    if (player)
        player->ProcessControls(*this);
    // Must follow ProcessControls so that the flags reflect this step.
    isActive = isActiveWithoutAiming =
        interaction || offensiveAction || defensiveAction || interactionTrigger || isRotating || isMoving;
}

void PlayerControls::UpdateInFrame()
{
    if (engine.IsConsoleDisplayed())
        return;
    if (player)
        player->UpdateInFrame(*this);
}

void PlayerControls::RemoveListeners()
{
    monster.RemoveListeners();
    human.RemoveListeners();
}

void PlayerControls::ProcessStickSmoothing(int smoothing, Framework::Vector2 target, Framework::Vector2& current)
{
    if (smoothing == 0) {
        current = target;
        return;
    }
    const float s = static_cast<float>(smoothing);
    const float d = Framework::Vector2::Distance(target, current);
    // Small gaps are damped most: smoothing 50 gives 0.325 at distance 0 but about 0.92 at
    // distance 1. The 0.1 floor keeps the value moving towards its target.
    float g = (100.0f - s / (d * (d * 10.0f) + 1.0f)) * 0.01f;
    g = std::clamp(g * g, 0.0f, 1.0f) * 0.9f + 0.1f;
    current = current + (target - current) * g;
}

} // namespace Zividuz::Engine
