#pragma once
// Portals, lasers, interaction spots and the palm lock in the headless creature room: the
// mechanisms' world with the level's named objects, a ray-cast list of its own, the player's
// impersonation level and a double of "is this a human; is it possessed".
#include "PowerWorld.h"

#include "gameplay/objects/creature/Zividuz.h"
#include "physics/RaycastResult.h"
#include "physics/bodies/SinglePointBody.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MechanismTesting {

struct PortalLaserWorld : MechanismWorld {
    using MechanismWorld::MechanismWorld;
    Engine::GameObject* FindObject(const std::string& name) override
    {
        const auto found = named.find(name);
        return found == named.end() ? nullptr : found->second;
    }
    std::vector<Zividuz::Physics::RaycastResult>& RaycastResults() override { return raycasts; }
    int32_t ImpersonationLevel() override { return impersonationLevel; }
    Hand ReadHand(Engine::GameObject& object) override
    {
        const auto found = hands.find(&object);
        return found == hands.end() ? Hand{} : found->second;
    }

    std::map<std::string, Engine::GameObject*> named;
    std::vector<Zividuz::Physics::RaycastResult> raycasts;
    int32_t impersonationLevel = 0;
    std::map<const Engine::GameObject*, Hand> hands;
};

// The creature room with the creature as the player's, steered by the world's controller.
struct PortalLaserRoom : PowerRoom {
    PortalLaserWorld devices{world};

    void SetUp() override
    {
        PowerRoom::SetUp();
        world.Players().SetPlayer(creature);
        creature->SetController(&world.controller);
        // The creature unfolds from its spawn first; a folding creature takes no prompt.
        for (int i = 0; i < 600 && creature->IsSqueezing(); ++i)
            Step();
        ASSERT_FALSE(creature->IsSqueezing());
    }
    // A game step, then the devices' own, as the level's update pass runs them.
    template <class... Devices>
    void StepWith(int n, Devices&... devices)
    {
        for (int i = 0; i < n; ++i) {
            world.Step();
            world.Settle();
            (devices.Update(), ...);
        }
    }
    void Press()
    {
        world.controller.interactionSpecial = true;
        world.Step();
        world.Settle();
        world.controller.interactionSpecial = false;
    }
};

// A body standing still where it is put, owned by a test object.
struct StandingBody {
    std::unique_ptr<Zividuz::Physics::PhysicalPoint> point;
    std::unique_ptr<Zividuz::Physics::Bodies::SinglePointBody> body;
    StandingBody(Zividuz::Physics::PhysicsSystem& physics, Vector2 at, Engine::GameObject& owner,
                 Zividuz::Physics::CollisionMask flags, float radius = 6.0f)
    {
        point = std::make_unique<Zividuz::Physics::PhysicalPoint>(at, Vector2(), 1.0f, 1.0f, 0.0f);
        body = std::make_unique<Zividuz::Physics::Bodies::SinglePointBody>(&physics, point.get(), radius, 1.0f, true, 1.0f);
        body->collisionFlags = flags;
        body->userData = &owner;
        body->Activate();
        body->UpdateBucketIfActive();
    }
    ~StandingBody() { body->RemoveReferences(); }
};

} // namespace MechanismTesting
