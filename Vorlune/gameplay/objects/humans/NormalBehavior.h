#pragma once
// A calm, unarmed human: wanders along its floor, turns at walls and ledges, pauses, takes the
// ladders it meets, and a scientist stops now and then to work.
#include "gameplay/objects/humans/HumanController.h"

namespace Zividuz::Gameplay::AI {

class HumanController::NormalBehavior final : public BehaviorController {
public:
    static constexpr int32_t maxLadderResetFrames = 300;

    using BehaviorController::BehaviorController;
    void Reset(BehaviorMode previousMode, ActionMode actionMode, bool loud, bool taunted) override;
    void SetActionMode(ActionMode actionMode) override;
    void PlayActionMode(ActionMode actionMode) override;

    int32_t ladderResetFrames = 0;

private:
    void SetThinking();
    void SetWalking();
    void SetClimbing();
    void ProcessWalking();
    void ProcessClimbing();
    void ProcessUtility();
    double Random() const;
};

} // namespace Zividuz::Gameplay::AI
