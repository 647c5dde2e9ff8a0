// A map's "Sentry_Drone" makes a drone until its seating exists: the drone above the seat, with
// a small mind that fires at whatever its rays meet. A released one flies at once; the others
// wait unactivated.
#include "engine/errors/EngineException.h"
#include "engine/input/Controller.h"
#include "engine/objects/Owned.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/machines/IMachineWorld.h"
#include "gameplay/objects/machines/SentryDrone.h"
#include "gameplay/objects/machines/SentryDroneWorld.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Vector2;

// Scans every step and, while a ray meets an enemy, aims at it with shield and gun.
class StandInDroneController final : public Engine::Controller {
public:
    void Update() override
    {
        if (!drone)
            return;
        Engine::Handle<> target;
        Vector2 at;
        utilityAction = true;
        const bool seen = drone->DetectMonster(target, at);
        isAlarmed = defensiveAction = offensiveAction = seen;
        if (seen) {
            Vector2 aim = at - drone->get_Position();
            const float length = aim.Length();
            if (length > 0.0f) {
                aim = aim / length;
                aimX = aim.X;
                aimY = aim.Y;
            }
        }
        x = y = 0.0f;
    }
    void DrawDebug() override {}
    void Reset() override { ResetValuesToDefault(); }

    SentryDrone* drone = nullptr;
};

const Scene::ObjectCreatorRegistration<Scene::SentrySeatingArguments> creator(
    [](Engine::GameSystem* game, const Scene::SentrySeatingArguments& a) {
        if (!game)
            throw Engine::EngineException("A sentry drone needs a running game.");
        auto drone = Engine::MakeOwned<SentryDrone>();
        drone->ownedMachineWorld = MakeGameMachineWorld(*game);
        drone->ownedWorld = MakeGameSentryDroneWorld(*game, *drone->ownedMachineWorld);
        std::unique_ptr<Engine::Controller> controller = MakeStandInDroneController(*drone);
        drone->ownedDrop = std::make_unique<ItemDrop>();
        drone->ownedDrop->Initialize(*drone->ownedWorld);
        drone->Initialize(*drone->ownedWorld, a.seatingPosition - Vector2(0, 4), controller.get(),
                          drone->ownedDrop.get());
        drone->ownedController = std::move(controller);
        if (a.isReleased)
            drone->Activate(SentryDroneStartMode::IMMEDIATE);
        return Engine::Owned<Engine::GameObject>(std::move(drone));
    });

} // namespace

std::unique_ptr<Engine::Controller> MakeStandInDroneController(SentryDrone& drone)
{
    auto controller = std::make_unique<StandInDroneController>();
    controller->drone = &drone;
    return controller;
}

} // namespace Zividuz::Gameplay::Objects
