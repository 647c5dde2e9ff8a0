/*
 * Gives each kind of work its own DutyCounter, so the callers of one do not shift the turns of
 * another, while all read the same step counter.
 */
#pragma once
#include "engine/time/DutyCounter.h"

#include <initializer_list>

namespace Zividuz::Engine {

// The duty counters of the gameplay systems; the host resets them at the start of each step.
class DutySlots {
public:
    // The second argument is the power of two: 2, 3 and 4 spread the work over 4, 8 and 16 steps.
    // With 4, step 35 serves callers 3, 19, 35 and so on.
    explicit DutySlots(const uint64_t& physicsFrame)
        : enemyDetector(physicsFrame, 2), pathfinding(physicsFrame, 4), panicPropagator(physicsFrame, 2),
          monsterStructureCheck(physicsFrame, 4), flameLightUpdate(physicsFrame, 4),
          flameDamageDetector(physicsFrame, 4), bloodStain(physicsFrame, 3), spikeArmorUpdate(physicsFrame, 2),
          lightHaloCollisionDetection(physicsFrame, 2) {}

    void Reset()
    {
        // A new counter must be added here too, or its caller numbers would run on from the
        // previous step and objects would lose their fixed turn.
        for (DutyCounter* counter : {&enemyDetector, &pathfinding, &panicPropagator, &monsterStructureCheck,
                                     &flameLightUpdate, &flameDamageDetector, &bloodStain, &spikeArmorUpdate,
                                     &lightHaloCollisionDetection})
            counter->Reset();
    }

    DutyCounter enemyDetector;
    DutyCounter pathfinding;
    DutyCounter panicPropagator;
    DutyCounter monsterStructureCheck;
    DutyCounter flameLightUpdate;
    DutyCounter flameDamageDetector;
    DutyCounter bloodStain;
    DutyCounter spikeArmorUpdate;
    DutyCounter lightHaloCollisionDetection;
};

} // namespace Zividuz::Engine
