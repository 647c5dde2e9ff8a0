#pragma once
// A human whose weapon shows: patrols, searches where the enemy was last seen or heard, keeps
// its distance while aiming, fires after a short reaction, and may throw the weapon away and
// flee when the enemy charges. Whether it really fires is the manager's shooter selection.
#include "gameplay/objects/humans/HumanController.h"

namespace Zividuz::Gameplay::AI {

class HumanController::ArmedBehavior final : public BehaviorController {
public:
    static constexpr double shootingDelayMin = 0.5;
    static constexpr double shootingDelayMax = 0.6;
    static constexpr double dropWeaponDelay = 0.25;

    using BehaviorController::BehaviorController;
    void Reset(BehaviorMode previousMode, ActionMode actionMode, bool loud, bool taunted) override;
    void SetActionMode(ActionMode actionMode) override;
    void PlayActionMode(ActionMode actionMode) override;

    double shootingTime = 0;
    double aimStartTime = 0;
    float walkingPeriod = 0;
    float walkingOffset = 0;
    float luredRunDelay = 0;
    float forwardWalkingPeriod = 0;
    bool isGoingToShoot = false;
    bool aimFollowMonster = false;

private:
    void SetThinking();
    void SetWalking();
    void SetCautious();
    void ProcessWalking();
    void ProcessCautious();
    double Random() const;
};

} // namespace Zividuz::Gameplay::AI
