// A mind that writes no intention in any mode, for tests of the senses, the body, the weapons and
// the look alone: the behaviours would walk, turn and aim the human.
#pragma once

#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanManager.h"

#include <memory>

namespace HumanTesting {

struct QuietBehavior final : Zividuz::Gameplay::AI::HumanController::BehaviorController {
    using BehaviorController::BehaviorController;
    void Reset(Zividuz::Gameplay::AI::HumanController::BehaviorMode, Zividuz::Gameplay::AI::HumanController::ActionMode,
               bool, bool) override
    {
    }
    void SetActionMode(Zividuz::Gameplay::AI::HumanController::ActionMode) override {}
    void PlayActionMode(Zividuz::Gameplay::AI::HumanController::ActionMode) override {}
};

inline Zividuz::Gameplay::Objects::Human& Quiet(Zividuz::Gameplay::Objects::Human& human)
{
    using Mode = Zividuz::Gameplay::AI::HumanController::BehaviorMode;
    for (Mode m : {Mode::NORMAL, Mode::PANIC, Mode::ARMED})
        human.Controller().SetBehavior(m, std::make_unique<QuietBehavior>(human.Controller()));
    // A behaviour that ran before (a loaded level's first step) may have left a walk behind.
    human.Controller().x = human.Controller().y = 0.0f;
    human.Controller().isRunning = human.Controller().isMoving = false;
    return human;
}

// Quiets every human of a running level that is not quiet yet (a loaded level brings new ones).
inline void QuietAll(Zividuz::Gameplay::Objects::HumanManager& humans)
{
    using Mode = Zividuz::Gameplay::AI::HumanController::BehaviorMode;
    for (int32_t i = 0; i < humans.Count(); ++i)
        if (Zividuz::Gameplay::Objects::Human* h = humans[i];
            h && !dynamic_cast<QuietBehavior*>(&h->Controller().Behavior(Mode::NORMAL)))
            Quiet(*h);
}

} // namespace HumanTesting
