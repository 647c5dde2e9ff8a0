// The taser made by the weapon factory, over the machines' headless world with real physics and
// a verlet cord: its settings, the shot (gated by the cocking and by an electrode out), its
// flight, the cord's pull, the reel-in, and what the electrode meets: a machine that shorts out
// (the cord burns), and neither the creature's nodes nor a human's body.
#include "MachineWorld.h"

#include "engine/input/VibrationCurves.h"
#include "gameplay/weapons/IShortCircuitable.h"
#include "gameplay/weapons/Taser.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/joints/DistanceJoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace MachineTesting;
using Zividuz::Gameplay::Weapons::Taser;
using Zividuz::Gameplay::Weapons::Weapon;
using Physics::CollisionMask;

// A sentry drone's stand-in: a hurtable machine that shorts out.
struct Drone : Engine::GameObject, Zividuz::Gameplay::Weapons::IShortCircuitable {
    Drone() : GameObject(Engine::Interface::HURTABLE) {}
    void ShortCircuit() override { ++shorted; }
    bool get__Hurtable_IsDead() override { return false; }
    void _Hurtable_Hurt(Engine::HurtType, GameObject*, float, Vector2, Vector2, Physics::Body*) override { ++hurt; }
    int shorted = 0, hurt = 0;
};

struct TaserTest : TurretRig {
    std::unique_ptr<Taser> taser;
    const Vector2 eyes{60, 150};
    void SetUp() override
    {
        TurretRig::SetUp();
        std::unique_ptr<Weapon> made = Weapon::CreateWeapon(world, "Taser");
        ASSERT_NE(dynamic_cast<Taser*>(made.get()), nullptr);
        taser.reset(static_cast<Taser*>(made.release()));
    }
    void TearDown() override { taser.reset(); }
    // An AI carrier's first pull cocks the weapon; it fires once the base's cocking (1 s) is over.
    void Fire(Vector2 aim = {1, 0})
    {
        taser->Shoot(nullptr, eyes, aim, false);
        for (int i = 0; i < 90 && !taser->IsShooting(); ++i) {
            Step();
            taser->Shoot(nullptr, eyes, aim, false);
        }
        ASSERT_TRUE(taser->IsShooting());
    }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            world.Step();
            world.Settle();
            taser->Update();
        }
    }
    // A static body with the given flags and masks, 6 px across, owned by `owner`.
    struct Block {
        std::unique_ptr<Physics::PhysicalPoint> point;
        std::unique_ptr<Physics::Bodies::SinglePointBody> body;
        ~Block()
        {
            if (body)
                body->RemoveReferences();
        }
    };
    std::unique_ptr<Block> Place(Vector2 at, CollisionMask flags, CollisionMask collideWith, Engine::GameObject* owner)
    {
        auto block = std::make_unique<Block>();
        block->point = std::make_unique<Physics::PhysicalPoint>(at, Vector2(), 1.0f, 1.0f, 0.0f);
        block->body = std::make_unique<Physics::Bodies::SinglePointBody>(&world.physics, block->point.get(), 6.0f, 1.0f,
                                                                        true, 1.0f);
        block->body->collisionFlags = flags;
        block->body->collideWith = collideWith;
        block->body->userData = owner;
        block->body->SetIsDynamic(false);
        block->body->Activate();
        block->body->UpdateBucketIfActive();
        return block;
    }
};

TEST_F(TaserTest, TheFactoryMakesItWithItsSettings)
{
    EXPECT_EQ(taser->name, "taser");
    EXPECT_EQ(taser->tier, 1);
    EXPECT_FLOAT_EQ(taser->ShootingDuration, 3.0f);
    EXPECT_FLOAT_EQ(taser->CockDuration, 0.2f);
    EXPECT_EQ(taser->maxRoundReloadFrames, 80);
    EXPECT_TRUE(taser->IsShort);
    EXPECT_TRUE(taser->canProcessWhileConcealed);
    EXPECT_NEAR(std::atan2(taser->Recoil.Y, taser->Recoil.X), -0.05235988f, 1e-6f);
    ASSERT_TRUE(taser->muzzleFlash);
    EXPECT_EQ(taser->muzzleFlash->radius, 160.0f);
    EXPECT_EQ(taser->muzzleFlash->color, Framework::Color(229, 178, 102));
    EXPECT_EQ(taser->Electrode()->radius, 6.0f);
    EXPECT_EQ(taser->Electrode()->collideWith, static_cast<CollisionMask>(0xC1841));
    EXPECT_EQ(taser->Electrode()->collisionFlags, CollisionMask::NONE);
    EXPECT_EQ(taser->Electrode()->restitution, 0.0f);
    ASSERT_NE(taser->Cord(), nullptr);
    EXPECT_NEAR(Vector2::Distance(taser->Cord()->A()->Position(), taser->Cord()->B()->Position()), 160.0f, 1.0f);
    ASSERT_NE(taser->ElectrodeJoint(), nullptr);
    EXPECT_EQ(taser->ElectrodeJoint()->hardness, 0.85f);
}

TEST_F(TaserTest, AShotLaysTheCordAtTheMuzzleAndASecondOneWaitsForTheElectrode)
{
    Fire();
    // Not drawn since the last step: the muzzle is 6 px out from the carrier's eyes.
    const Vector2 muzzle = eyes + Vector2(6, 0);
    EXPECT_EQ(taser->Muzzle(), muzzle);
    EXPECT_EQ(taser->roundReload, 80);
    EXPECT_EQ(taser->Point()->Position(), muzzle + Vector2(1, 0));
    for (int i = 0; i < taser->Cord()->Count(); ++i)
        EXPECT_LE(Vector2::Distance(taser->Cord()->Item(i)->Position(), muzzle), 1.0f) << i;
    ASSERT_FALSE(world.vibrations.empty());
    EXPECT_EQ(world.vibrations.back().first, &Zividuz::Engine::VibrationCurves::taserShoot);
    Step(3);
    const Vector2 flying = taser->Point()->Position();
    EXPECT_GT(flying.X, muzzle.X + 20) << "pushed along the aim";
    taser->Shoot(nullptr, eyes, {1, 0}, false);
    EXPECT_EQ(taser->roundReload, 77) << "no second shot while the electrode is out";
}

TEST_F(TaserTest, AnElectrodeThatStopsLosesItsChargeAndIsReeledInOverTheLastFifteenFrames)
{
    Fire({0, 1}); // down to the floor, where it stops
    Step(44);
    EXPECT_FALSE(taser->IsCharged());
    Step(80 - 44 - 15);
    EXPECT_EQ(taser->roundReload, 15);
    EXPECT_TRUE(taser->Electrode()->IsDynamic());
    Step();
    const Vector2 start = taser->Point()->Position();
    Step(7);
    const Vector2 half = taser->Point()->Position();
    EXPECT_LT(Vector2::Distance(half, taser->Muzzle()), Vector2::Distance(start, taser->Muzzle()));
    Step(7);
    EXPECT_FALSE(taser->IsShooting());
    EXPECT_FALSE(taser->isProcessing);
    // The next shot works again.
    Fire();
    Step(3);
    EXPECT_GT(taser->Point()->Position().X, taser->Muzzle().X + 20);
}

TEST_F(TaserTest, BeyondTheCordsLengthTheElectrodeIsPulledBack)
{
    Fire();
    // 200 px out, moving away at 10 px per step: 10 × 0.3 × 40 × 0.005 = 0.6 px per step less.
    taser->Point()->TeleportTo(taser->Muzzle() + Vector2(200, 0));
    taser->Point()->SetVelocity(Vector2(10, 0));
    taser->Electrode()->SetIsDynamic(false);
    taser->Update();
    EXPECT_NEAR(taser->Point()->Velocity().X, 9.4f, 1e-4f);
}

TEST_F(TaserTest, AMachineThatShortsOutBurnsTheCordAndSpendsTheTaser)
{
    Drone drone;
    auto block = Place(eyes + Vector2(50, 0), CollisionMask::VEHICLE, CollisionMask::NONE, &drone);
    Fire();
    for (int i = 0; i < 10 && taser->IsShooting(); ++i)
        Step();
    EXPECT_EQ(drone.shorted, 1);
    EXPECT_EQ(drone.hurt, 0);
    EXPECT_FALSE(taser->IsShooting()) << "no reel-in";
    EXPECT_TRUE(taser->noAmmo);
    EXPECT_GT(set->FlameSparks().UsedParticles(), 0);
    ASSERT_FALSE(world.shakes.empty());
    EXPECT_EQ(world.shakes.back(), (std::pair<float, float>(30.0f, 0.7f)));
}

TEST_F(TaserTest, TheElectrodePassesThroughTheCreaturesNodesAndAHumansBody)
{
    Prey creature, human;
    // A creature node's flags and masks, and the human walker's.
    auto node = Place(eyes + Vector2(40, 0), static_cast<CollisionMask>(0x1030002), static_cast<CollisionMask>(0x1890c7),
                      &creature);
    auto walker = Place(eyes + Vector2(80, 0), static_cast<CollisionMask>(0x1020004), static_cast<CollisionMask>(0x281049),
                        &human);
    Fire();
    Step(10);
    EXPECT_TRUE(creature.hurtBy.empty());
    EXPECT_TRUE(human.hurtBy.empty());
    EXPECT_GT(taser->Point()->Position().X, eyes.X + 100) << "it flew on past both";
}

} // namespace
