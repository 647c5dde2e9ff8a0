#pragma once
// The demo's jars, growing tentacles and cocoons in test worlds that can't make the real ones
// (no game system, or no creature world for a cocoon manager): stand-ins that the level keeps
// in its chambers and counts, so loading the demo places every row as the game does.
#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "scene/LevelException.h"
#include "scene/objects/LevelObjectSeams.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "scene/objects/ObjectSystem.h"

#include <vector>

namespace SceneStandIns {

template <Zividuz::Scene::ObjectTypeOrder order>
struct StandIn : Zividuz::Engine::GameObject {
    StandIn() : GameObject(0) {}

    struct System final : Zividuz::Scene::ObjectSystemOf<StandIn> {
        explicit System(uint32_t subtype) : Zividuz::Scene::ObjectSystemOf<StandIn>(order, subtype) {}
        void Add(StandIn& object) override { entities.push_back(&object); }
        int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
        void InitializeForLoad(Zividuz::Engine::GameSystem&) override {}
        std::vector<StandIn*> entities;
    };
    Zividuz::Scene::ObjectSystem* CreateParentObjectSystem(Zividuz::Engine::GameSystem*, uint32_t subtype) override
    {
        return new System(subtype);
    }
};

using StandInJar = StandIn<Zividuz::Scene::ObjectTypeOrder::UPGRADE_CONTAINER>;
using StandInTentacle = StandIn<Zividuz::Scene::ObjectTypeOrder::GROWING_TENTACLE>;

// Jars and tentacles for a world without a game system; a tentacle keeps the real one's
// refusal of a short line.
inline void InstallJarsAndTentacles(Zividuz::Scene::ObjectCreators& creators)
{
    using namespace Zividuz::Scene;
    using Zividuz::Engine::GameObject;
    using Zividuz::Engine::GameSystem;
    using Zividuz::Engine::Owned;
    creators.Set<UpgradeContainerArguments>([](GameSystem*, const UpgradeContainerArguments&) {
        return Owned<GameObject>(Zividuz::Engine::MakeOwned<StandInJar>());
    });
    creators.Set<GrowingTentacleArguments>([](GameSystem*, const GrowingTentacleArguments& a) {
        if (a.polyline.size() < 3)
            throw LevelException("Growing tentacle requires at least 3 points.");
        return Owned<GameObject>(Zividuz::Engine::MakeOwned<StandInTentacle>());
    });
}

// A cocoon manager that notes where the level asks for cocoons.
class RecordingCocoons : public Zividuz::Scene::LevelCocoonManager {
public:
    Zividuz::Engine::GameObject* CreateCocoon(Framework::Vector2 position) override
    {
        placed.push_back(position);
        return nullptr;
    }
    std::vector<Framework::Vector2> placed;
};

} // namespace SceneStandIns
