#pragma once
// The player's controller: filled each step from the active layout, the creature's or a
// possessed human's.
#include "engine/services/IPlayerControls.h"
#include "Controller.h"
#include "engine/input/layouts/ControlsVariant.h"
#include "engine/input/layouts/ImpersonationLayout.h"
#include "engine/input/layouts/MonsterLayout.h"

#include "Vector2.h"

namespace Zividuz::Engine {

class ConfigurationFile;
class IEngineTime;
class IGameInputHost;
class KeyCombinationManager;

class PlayerControls final : public Controller, public IPlayerControls {
public:
    PlayerControls(const IEngineTime& time, IGameInputHost& engine, ConfigurationFile& settings,
                   KeyCombinationManager& manager);

    PlayerControlsLayout* Player() const { return player; }
    ControlsVariant CurrentVariant() const { return currentVariant; }
    void SwitchToVariant(ControlsVariant variant);
    // The active layout's scheme polls its key combinations.
    void Poll() override;
    // Once per step: rebuilds changed layouts, then fills the controller.
    void Update() override;
    // Once per drawn frame, after the input's.
    void UpdateInFrame() override;
    void Reset() override {}
    void DrawDebug() override {}
    void RemoveListeners() override;

    // Level s in [0, 100]: the smoothed vector follows large jumps at once and damps small
    // movements the more the higher s is.
    static void ProcessStickSmoothing(int smoothing, Framework::Vector2 target, Framework::Vector2& current);

    IGameInputHost& engine;
    MonsterLayout monster;
    ImpersonationLayout human;
    bool isActive = false;
    bool isActiveWithoutAiming = false;
    bool blockNonMenuKeys = false;

private:
    ControlsVariant currentVariant = ControlsVariant::NONE;
    PlayerControlsLayout* player = nullptr;
};

} // namespace Zividuz::Engine
