#pragma once
#include <cstdint>

namespace Zividuz::Engine {

// Spreads periodic per-object work over 2^bits steps: callers ask once per object per step in
// a stable order, and caller k is on duty in the steps whose number is k modulo the slot count.
class DutyCounter {
public:
    // physicsFrame is the host's step counter; it must outlive the counter.
    DutyCounter(const uint64_t& physicsFrame, int bits)
        : physicsFrame(&physicsFrame), maxSlots(1u << bits), maxSlotsM1(maxSlots - 1) {}

    bool IsOnDuty()
    {
        const uint32_t slot = currentSlot++;
        return (static_cast<uint32_t>(*physicsFrame) & maxSlotsM1) == (slot & maxSlotsM1);
    }
    void Reset() { currentSlot = 0; }

    uint32_t MaxSlots() const { return maxSlots; }

private:
    const uint64_t* physicsFrame;
    uint32_t maxSlots;
    uint32_t maxSlotsM1;
    uint32_t currentSlot = 0;
};

} // namespace Zividuz::Engine
