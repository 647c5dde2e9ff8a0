#pragma once
// A human that has seen or heard the creature: screams, drops its weapon, runs away from where
// it last saw the enemy, climbs away from it, and cowers when it is cornered.
#include "gameplay/objects/humans/HumanController.h"

namespace Zividuz::Gameplay::AI {

class HumanController::PanicBehavior final : public BehaviorController {
public:
    static constexpr double longAgo = -100.0;

    using BehaviorController::BehaviorController;
    void Reset(BehaviorMode previousMode, ActionMode actionMode, bool loud, bool taunted) override;
    void SetActionMode(ActionMode actionMode) override;
    void PlayActionMode(ActionMode actionMode) override;

    // Game time of the last change of running or climbing direction.
    double changeTime = longAgo;

private:
    void SetThinking();
    void SetWalking();
    void SetClimbing();
    void SetTerrified();
    void ProcessWalking();
    void ProcessClimbing();
    void ProcessTerrified();
    bool EnemyKnown() const;
    Vector2 Enemy() const;
    Vector2 Eyes() const;
    double Random() const;
};

} // namespace Zividuz::Gameplay::AI
