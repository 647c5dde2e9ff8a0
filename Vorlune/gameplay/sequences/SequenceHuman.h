#pragma once
// What the sequence actor controller reads of a human it drives. The humans' class implements
// it beside GameObject; the controller reaches it by cross-cast.
#include "Vector2.h"

namespace Zividuz::Gameplay::Sequences {

class SequenceHuman {
public:
    virtual ~SequenceHuman() = default;
    virtual Framework::Vector2 get_Position() = 0;
    // Refreshes the ladder and traffic flags below.
    virtual void UpdateAISensors() = 0;
    virtual bool isClimbing() const = 0;
    // False takes the human off its ladder.
    virtual void IsClimbing(bool value) = 0;
    virtual bool canClimb() const = 0;
    virtual bool isOnTopOfLadder() const = 0;
    virtual bool isAtBottomOfLadder() const = 0;
    // Another climbing human on the same ladder is above or below this one.
    virtual bool isAboveHuman() const = 0;
    virtual bool isBelowHuman() const = 0;
};

} // namespace Zividuz::Gameplay::Sequences
