#include "engine/time/DutySlots.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Zividuz::Engine;

TEST(DutySlots, FourSlotsSixCallers)
{
    uint64_t step = 0;
    DutySlots slots(step);
    // Callers on duty per step, from the counter's rule: caller k works when k ≡ step (mod 4).
    const std::vector<std::vector<int>> expected = {{0, 4}, {1, 5}, {2}, {3}, {0, 4}};
    for (step = 0; step < expected.size(); ++step) {
        slots.Reset();
        std::vector<int> working;
        for (int caller = 0; caller < 6; ++caller)
            if (slots.enemyDetector.IsOnDuty())
                working.push_back(caller);
        EXPECT_EQ(working, expected[step]) << "step " << step;
    }
}

TEST(DutySlots, SlotCountsAndReset)
{
    uint64_t step = 0;
    DutySlots slots(step);
    const std::pair<const DutyCounter*, uint32_t> counts[] = {
        {&slots.enemyDetector, 4u},        {&slots.pathfinding, 16u},       {&slots.panicPropagator, 4u},
        {&slots.monsterStructureCheck, 16u}, {&slots.flameLightUpdate, 16u}, {&slots.flameDamageDetector, 16u},
        {&slots.bloodStain, 8u},           {&slots.spikeArmorUpdate, 4u},   {&slots.lightHaloCollisionDetection, 4u},
    };
    for (const auto& [counter, n] : counts)
        EXPECT_EQ(counter->MaxSlots(), n);

    // In step 0 only slot 0 is on duty: a second caller is not, until Reset hands out slot 0 again.
    std::vector<DutyCounter*> all;
    for (const auto& entry : counts)
        all.push_back(const_cast<DutyCounter*>(entry.first));
    for (DutyCounter* counter : all) {
        EXPECT_TRUE(counter->IsOnDuty());
        EXPECT_FALSE(counter->IsOnDuty());
    }
    slots.Reset();
    for (DutyCounter* counter : all)
        EXPECT_TRUE(counter->IsOnDuty());
}
