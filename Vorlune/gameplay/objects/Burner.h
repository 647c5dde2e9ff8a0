#pragma once
// The fire state of a burnable object. This form never catches fire: it keeps the members the
// creature reads until burning is built.
#include "engine/objects/Handle.h"
#include "engine/time/IEngineTime.h"

namespace Zividuz::Gameplay::Objects {

class Burner {
public:
    static constexpr double never = -922337203685.4766;

    double lastBurnTime = never;
    float heatUpProgress = 0;
    bool isBurning = false;
    Engine::Handle<> lastBurnedBy;

    const Engine::IEngineTime* clock = nullptr;

    // The first ignition notes when the fire started; later ones only change the lighter.
    void Burn(Engine::GameObject* aggressor)
    {
        if (!isBurning)
            lastBurnTime = clock ? clock->Time() : 0.0;
        isBurning = true;
        lastBurnedBy = aggressor;
    }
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
