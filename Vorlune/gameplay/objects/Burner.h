#pragma once
// The fire state of a burnable object. This form never catches fire: it keeps the members the
// creature reads until burning is built.
#include "engine/objects/Handle.h"

namespace Zividuz::Gameplay::Objects {

class Burner {
public:
    static constexpr double never = -922337203685.4766;

    double lastBurnTime = never;
    float heatUpProgress = 0;
    bool isBurning = false;
    Engine::Handle<> lastBurnedBy;

    bool IsHeatingUpOrBurning() const { return isBurning || heatUpProgress > 0; }
    void Reset()
    {
        lastBurnTime = never;
        heatUpProgress = 0;
        isBurning = false;
        lastBurnedBy = {};
    }
};

} // namespace Zividuz::Gameplay::Objects
