#include "gameplay/objects/humans/HumanController.h"

#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/IHumanWorld.h"

namespace Zividuz::Gameplay::AI {

void HumanController::Update()
{
    const std::optional<Engine::AABB> chamber = world ? world->CurrentChamber() : std::nullopt;
    if (controllee)
        UpdateActiveState(chamber ? &*chamber : nullptr, controllee->get_Position());
    else
        UpdateActiveState();
    if (!isActive)
        ResetValuesToDefault();
}

} // namespace Zividuz::Gameplay::AI
