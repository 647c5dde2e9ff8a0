// What the music hears of an enemy: its brain's hostility and threat, nothing from an object
// without one.
#include "gameplay/world/MusicEnemies.h"

#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "engine/objects/Owned.h"
#include "gameplay/ai/Brain.h"

#include <gtest/gtest.h>

namespace {

using namespace Zividuz;
using Threat = Gameplay::Objects::Components::ThreatLevel;

// Guard owns a Thinker and Thinker's constructor takes a Guard, so one of them has to be declared
// ahead.
class Thinker;

class Guard : public Engine::GameObject {
public:
    explicit Guard(uint32_t caps) : GameObject(caps) {}
    Engine::Controller* get__HasBrain_AI() override { return nullptr; }
    Gameplay::Objects::Components::Brain* get__HasBrain_Brain() override;
    // Empty until a test fills it. Until then get__HasBrain_Brain() returns null although the
    // object is created with HAS_BRAIN.
    Engine::Owned<Thinker> brain;
};

class Thinker : public Gameplay::Objects::Components::Brain {
public:
    explicit Thinker(Guard& body) : Brain(body, 0, Engine::ControlsVariant::IMPERSONATION) {}
    bool IsImpersonableByTadpole() override { return false; }
    bool CanTransformInto() override { return false; }
    Framework::Vector2 BowelPosition(float) override { return {}; }
    int32_t HostilityLevel() override { return hostility; }
    Threat ThreatLevel() override { return threat; }
    int32_t hostility = 2;
    Threat threat = Threat::DRONE;
};

// Defined after Thinker because turning a Thinker pointer into a Brain pointer needs the complete
// class.
Gameplay::Objects::Components::Brain* Guard::get__HasBrain_Brain() { return brain.get(); }

} // namespace

TEST(MusicEnemies, ABrainSaysItsHostilityAndThreatAndAnObjectWithoutOneSaysNothing)
{
    Guard guard(Engine::Interface::HAS_BRAIN);
    int hostility = -1, threat = -1;
    EXPECT_FALSE(Gameplay::EnemyHostilityAndThreat(guard, hostility, threat)) << "no brain made yet";
    guard.brain = Engine::MakeOwned<Thinker>(guard);
    ASSERT_TRUE(Gameplay::EnemyHostilityAndThreat(guard, hostility, threat));
    EXPECT_EQ(hostility, 2);
    // The threat arrives as the number behind the enum: DRONE is 3 here and NONE is 0 below.
    EXPECT_EQ(threat, 3);
    guard.brain->threat = Threat::NONE;
    ASSERT_TRUE(Gameplay::EnemyHostilityAndThreat(guard, hostility, threat));
    EXPECT_EQ(threat, 0);

    // This object lacks the HAS_BRAIN capability altogether, whereas the guard above had the
    // capability but a null brain. Both ways must give false.
    Engine::GameObject prop(Engine::Interface::HURTABLE);
    EXPECT_FALSE(Gameplay::EnemyHostilityAndThreat(prop, hostility, threat));
}
