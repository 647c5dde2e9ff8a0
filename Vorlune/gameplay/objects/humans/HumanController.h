#pragma once
// A human's own mind. Its behaviours (normal, panic, armed), its senses and its save record come
// later; until then it keeps the common rule of minds: awake near the camera's chamber, and
// without intentions while asleep.
#include "gameplay/ai/AIController.h"
#include "gameplay/ai/HumanPersonality.h"

namespace Zividuz::Gameplay::Objects {
class Human;
class IHumanWorld;
} // namespace Zividuz::Gameplay::Objects

namespace Zividuz::Gameplay::AI {

class HumanController : public AIController<Objects::Human> {
public:
    explicit HumanController(const HumanPersonality& personality) : personality(personality) {}

    void InitializeForLoad(Objects::IHumanWorld& world) { this->world = &world; }
    void Update() override;
    void DrawDebug() override {}
    void Reset() override { ResetValuesToDefault(); }

    HumanPersonality personality;
    bool canDropWeapon = true;
    bool isScientist = false;

private:
    Objects::IHumanWorld* world = nullptr;
};

} // namespace Zividuz::Gameplay::AI
