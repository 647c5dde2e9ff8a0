// The destructible prop over the headless room: its marker and body, collision damage,
// destruction in its order, stacks, idle sounds, layers, a kind without a blueprint and saves.
#include "PropWorld.h"
#include "../saves/SaveRoundTrip.h"

#include "gameplay/objects/props/Obstacle.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "saves/DataInstances.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "animation/AnimationBatches.h"
#include "sound/SoundSource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace PropTesting;
using Zividuz::Sounds::AISoundType;

// Adds a collision helper to the headless room. A fatal assertion in SetUp makes gtest skip the
// test body, so no test runs on a room that failed to load.
struct DestructibleProps : ::testing::Test, PropRoom {
    void SetUp() override { ASSERT_TRUE(loaded); }
    // A contact of the creature's kind with the prop's body at a relative speed along x.
    static void Hit(DestructibleProp& prop, float speed)
    {
        // Calls the handler directly and with no second body, so the given velocity difference
        // alone decides the damage and no physics step has to run.
        prop.Body_OnCollision(Zividuz::Physics::BodyCollision(prop.Body(), nullptr, Vector2(speed, 0), Vector2(0, 0)));
    }
};

TEST_F(DestructibleProps, TheMarkerSnapsToEvenSizesAndTheBodySitsAtTheTiledCorner)
{
    // Half of 31 x 17 is 15.5 x 8.5, which goes to 16 x 8 and gives 32 x 16. Half of 33 x 19 is
    // 16.5 x 9.5, which goes to 16 x 10 and gives 32 x 20. Ties land on the even number, so a size
    // may grow or shrink.
    DestructibleProp& a = Make(Type::TOILET, Vector2(100, 200), Vector2(31, 17));
    DestructibleProp& b = Make(Type::TOILET, Vector2(100, 200), Vector2(33, 19));
    EXPECT_EQ(a.markerSize, Vector2(32, 16));
    // Across, 100 + 32 / 2 = 116. Down, the bottom is at 200 + 16 = 216, and less the radius of 7
    // that is 209. The snapped size counts here, not the 31 x 17 asked for.
    EXPECT_EQ(b.markerSize, Vector2(32, 20));
    // The floor rule: centred across, one body radius above the marker's bottom.
    EXPECT_EQ(a.position, Vector2(116, 209));
    ASSERT_NE(a.Body(), nullptr);
    const auto& body = *a.Body();
    // The body stays at the marker's corner, not at the prop's position, so the two must not be
    // used in place of each other.
    EXPECT_EQ(body.center->Position(), Vector2(100, 200));
    EXPECT_EQ(body.center->mass, 1.0f);
    EXPECT_EQ(body.radius, 7.0f);
    EXPECT_EQ(static_cast<uint64_t>(body.collideWith), 0x10800Au);
    EXPECT_EQ(body.collisionFlags, Zividuz::Physics::CollisionMask::NONE);
    EXPECT_FALSE(body.isDynamic);
    EXPECT_EQ(body.sponge, 0.0f);
    // This back pointer is how code that holds only the body finds the prop; the blast test below
    // depends on it.
    EXPECT_EQ(body.userData, &a);
}

TEST_F(DestructibleProps, ContactsFromSixAndAHalfAddUpAndTenBreaksAFreshProp)
{
    DestructibleProp& p = Make(Type::TOILET, Vector2(100, 200), Vector2(16, 22));
    // A contact below 6.5 does no damage at all. From 6.5 up the damage is the speed itself, so
    // the next hit leaves 10 - 6.5 = 3.5.
    Hit(p, 6.49f);
    EXPECT_EQ(p.health, 10.0f);
    Hit(p, 6.5f);
    EXPECT_FLOAT_EQ(p.health, 3.5f);
    EXPECT_FALSE(p.isDestroyed);
    // 3.5 - 6.5 would be negative, but the stored health ends at 0.
    Hit(p, 6.5f);
    EXPECT_TRUE(p.isDestroyed);
    EXPECT_EQ(p.health, 0.0f);

    DestructibleProp& q = Make(Type::TOILET, Vector2(200, 200), Vector2(16, 22));
    Hit(q, 10.0f);
    EXPECT_TRUE(q.isDestroyed);
    // The burst goes along 3 × the velocity difference, at the prop's position.
    ASSERT_EQ(props.bursts.size(), 2u);
    // Index 1 is the second prop's burst. The destruction is given 3 × 10 = 30 along x, and the
    // burst takes an eighth of it, 3.75.
    EXPECT_EQ(props.bursts[1].velocity, Vector2(30, 0) * 0.125f);
    EXPECT_EQ(props.bursts[1].position, q.position);
}

TEST_F(DestructibleProps, OneContactAtTwelveHandsTheObstacleItsClampedShareOfTheForce)
{
    DestructibleProp& computer = Make(Type::COMPUTER, Vector2(100, 200), Vector2(14, 26));
    Objects::Obstacle* o = computer.GetObstacle();
    ASSERT_NE(o, nullptr);
    // Clears whatever force the points already carry, so the values read after the hit come from
    // the hit alone.
    for (auto& point : o->points)
        point->SetForce(Vector2(0, 0));
    Hit(computer, 12);
    ASSERT_TRUE(computer.isDestroyed);
    EXPECT_TRUE(o->IsTornOff());
    // 120 × (12, 0), clamped to 1.2 on every body and once more to 6 on the one nearest the hit
    // (the body's point at the Tiled corner).
    Objects::Obstacle::Body* nearest = o->GetClosestBody(Vector2(100, 200));
    // Bodies and points share their indices. 120 × 12 = 1440 is far past both limits, so the
    // nearest body ends at 1.2 + 6 = 7.2 and the others at 1.2.
    for (size_t i = 0; i < o->bodies.size(); ++i) {
        const Vector2 f = o->points[i]->Force();
        EXPECT_FLOAT_EQ(f.X, o->bodies[i].get() == nearest ? 7.2f : 1.2f) << i;
        EXPECT_FLOAT_EQ(f.Y, 0.0f) << i;
    }
    ASSERT_EQ(props.added.size(), 1u);
    EXPECT_EQ(props.added[0].second, o);
}

TEST_F(DestructibleProps, DestroyRunsItsStepsInOrderAndASecondCallOnlyRepeatsTheSoundAndParticles)
{
    DestructibleProp& tv = Make(Type::TV_NEWS, Vector2(100, 100), Vector2(34, 22));
    DestructibleProp& computer = Make(Type::COMPUTER, Vector2(200, 200), Vector2(14, 26));
    ASSERT_TRUE(computer.IsOn());
    computer.Destroy(Vector2(1, 0), computer.position);
    EXPECT_EQ(computer.circuitNode->Value(), 0.0f) << "switched off once";
    // The comparison fixes the order as well as the content: the obstacle is released to the
    // chamber first, then comes the sound, then the discharge.
    EXPECT_EQ(props.events, (std::vector<std::string>{"add to chamber", "ai sounds/demolition/destructibles/tv", "discharge"}));
    ASSERT_EQ(props.ai.heard.size(), 1u);
    const auto& heard = props.ai.heard[0];
    EXPECT_EQ(heard.position, computer.position);
    EXPECT_EQ(heard.volume, 1.0f);
    EXPECT_EQ(heard.loudness, 1.0f);
    EXPECT_EQ(heard.type, AISoundType::TERRIFYING);

    // Emptied so that the next comparison sees only what the television logs.
    props.events.clear();
    tv.Destroy(Vector2(0, -8), tv.position);
    // This kind logs no release to the chamber, and its burst comes last, after the discharge.
    EXPECT_EQ(props.events, (std::vector<std::string>{"ai sounds/demolition/destructibles/tv", "discharge", "explode"}));
    ASSERT_EQ(props.bursts.size(), 1u);
    EXPECT_EQ(props.bursts[0].count, 30);
    EXPECT_EQ(props.bursts[0].speed, 3.0f);
    // An eighth of the (0, -8) given to Destroy.
    EXPECT_EQ(props.bursts[0].velocity, Vector2(0, -1));
    EXPECT_EQ(props.bursts[0].system, Objects::IPropWorld::Particles::RUBBLE);

    props.events.clear();
    // The computer is already destroyed, yet the sound and the discharge come again. The obstacle
    // must not be released twice, so the list of added obstacles stays at one.
    computer.Destroy(Vector2(1, 0), computer.position);
    EXPECT_EQ(props.events, (std::vector<std::string>{"ai sounds/demolition/destructibles/tv", "discharge"}))
        << "no second release";
    EXPECT_EQ(props.added.size(), 1u);
}

TEST_F(DestructibleProps, ABlastOnTheBodyReachesThePropAsTheExplosionsTarget)
{
    DestructibleProp& p = Make(Type::TOILET, Vector2(100, 200), Vector2(16, 22));
    // Goes from the body's user data to the interface, as something that holds only a body has to.
    // The user data must therefore keep pointing at an object that implements it.
    Zividuz::Gameplay::IDestructibleProp* target = dynamic_cast<Zividuz::Gameplay::IDestructibleProp*>(p.Body()->userData);
    ASSERT_NE(target, nullptr);
    target->Destroy(Vector2(2, 0), p.Body()->center->Position());
    EXPECT_TRUE(p.isDestroyed);
}

TEST_F(DestructibleProps, ADeskTakesDownTheMonitorAndComputerStackedOnItInOneCall)
{
    DestructibleProp& desk = Make(Type::OFFICE_DESK, Vector2(40, 296), Vector2(48, 24));
    // The monitor's bottom edge is at 280 + 16 = 296 and the computer's at 270 + 26 = 296, which
    // is the desk's top edge. Both lie within the desk's span from 40 to 88.
    DestructibleProp& monitor = Make(Type::COMPUTER_MONITOR_DESKTOP, Vector2(44, 280), Vector2(24, 16), 1);
    DestructibleProp& computer = Make(Type::COMPUTER, Vector2(72, 270), Vector2(14, 26));
    // Beside the desk, above its strip's reach: untouched.
    DestructibleProp& aside = Make(Type::COMPUTER, Vector2(120, 270), Vector2(14, 26));
    // In the strip but without an obstacle: skipped.
    DestructibleProp& toilet = Make(Type::TOILET, Vector2(60, 274), Vector2(16, 22));
    // The stack is gathered by this call, so it has to come before the desk is destroyed.
    system.PostLevelLoad();
    EXPECT_EQ(desk.upwardDestructionPropagation, 5.0f);
    ASSERT_EQ(desk.stackedProps, (std::vector<DestructibleProp*>{&computer, &monitor})) << "walked from the last";

    const Vector2 d(0, -2);
    // No step follows: the stacked props must be down by the time this call returns.
    desk.Destroy(d, desk.position);
    EXPECT_TRUE(monitor.isDestroyed);
    EXPECT_TRUE(computer.isDestroyed);
    EXPECT_FALSE(aside.isDestroyed);
    EXPECT_FALSE(toilet.isDestroyed);
    // Each pushed by the desk's direction plus 0.05 × the unit vector from the desk to it: its
    // obstacle's nearest body gets 40 × that, clamped to 6, plus the 1.2 of every body.
    const Vector2 toComputer = Engine::VorluneVector2Extensions::SafeNormalize(computer.position - desk.position);
    const Vector2 push = (d + toComputer * 0.05f) * 40.0f;
    // The direction has length 2 and the added part 0.05, so the push is at least 40 × 1.95 = 78
    // long. The clamp applies, and the expected force is 6 + 1.2 = 7.2.
    const float clamped = std::min(6.0f, push.Length()) + 1.2f;
    Objects::Obstacle* o = computer.GetObstacle();
    const Vector2 f = o->GetClosestBody(desk.position)->center->Force();
    EXPECT_NEAR(f.Length(), clamped, 1e-3f);
    // Clamping shortens a vector but keeps its direction, so the share along x must still match
    // the unclamped push.
    EXPECT_NEAR(f.X / f.Length(), push.X / push.Length(), 1e-4f);
    EXPECT_EQ(props.added.size(), 3u);
}

TEST_F(DestructibleProps, IdleSoundsTakeTheirListIndexModFourAndFollowThePower)
{
    std::vector<DestructibleProp*> tvs;
    // Five sets are needed to show the wrap: index 4 gives 4 mod 4 = 0, the same value as the
    // first set.
    for (int i = 0; i < 5; ++i)
        tvs.push_back(&Make(Type::TV_NOISE, Vector2(40.0f * i, 100), Vector2(34, 22)));
    system.OnChamberActivate();
    Step();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(tvs[static_cast<size_t>(i)]->soundSource->IsPlaying()) << i;
        EXPECT_EQ(tvs[static_cast<size_t>(i)]->soundSource->GetParameter(DestructibleProp::instanceParamPath),
                  static_cast<float>(i % 4))
            << i;
    }
    Power(*tvs[0], false);
    Step();
    EXPECT_FALSE(tvs[0]->soundSource->IsPlaying()) << "faded out and released at once";
    Power(*tvs[0], true);
    Step();
    EXPECT_TRUE(tvs[0]->soundSource->IsPlaying());
    // Deactivation silences the sets within the call itself, without waiting for a step.
    system.OnChamberDeactivate();
    for (DestructibleProp* tv : tvs) {
        EXPECT_FALSE(tv->soundSource->IsPlaying());
        EXPECT_FALSE(tv->chamberActive);
    }
    // The second set never lost its power, so this step shows that the inactive chamber alone
    // keeps it silent.
    Step();
    EXPECT_FALSE(tvs[1]->soundSource->IsPlaying()) << "only an active chamber's props sound";
}

TEST_F(DestructibleProps, LayersAreAssignedAfterLoadingAndAPropAddedLaterWaitsForTheNext)
{
    DestructibleProp& toilet = Make(Type::TOILET, Vector2(100, 200), Vector2(16, 22));
    DestructibleProp& chair = Make(Type::OFFICE_CHAIR, Vector2(140, 200), Vector2(14, 28));
    DestructibleProp& tv = Make(Type::TV, Vector2(40, 100), Vector2(34, 22));
    // A fresh system has its four empty lists.
    for (const auto& list : system.layers)
        EXPECT_TRUE(list.empty());
    system.PostLevelLoad();
    using L = DestructiblePropLayer;
    EXPECT_EQ(system.layers[static_cast<size_t>(L::CHARACTER_LAYER_BACK)], (std::vector<DestructibleProp*>{&toilet}));
    EXPECT_EQ(system.layers[static_cast<size_t>(L::CHARACTER_LAYER_FRONT)], (std::vector<DestructibleProp*>{&chair}));
    EXPECT_EQ(system.layers[static_cast<size_t>(L::LEVEL_BACKGROUND)], (std::vector<DestructibleProp*>{&tv}));
    DestructibleProp& late = Make(Type::TOILET, Vector2(300, 200), Vector2(16, 22));
    // The late prop belongs to the system but to none of its lists, so the count is still that of
    // the first toilet alone.
    EXPECT_EQ(system.layers[static_cast<size_t>(L::CHARACTER_LAYER_BACK)].size(), 1u);
    late.Destroy(Vector2(1, 0), late.position);
    // Read after Destroy, so the change checked below comes from the steps and not from the
    // destruction call.
    Zividuz::Animation::AnimationState* intact = late.animation->currentState;
    Step(8);
    EXPECT_NE(late.animation->currentState, intact) << "updated all the same: its look went to the ruin";
    // A layer from an edited save is refused, naming the prop.
    late.layer = static_cast<L>(7);
    try {
        system.AssignToLayers();
        // FAIL records the failure and returns from the test, so it is not mistaken for the
        // expected exception.
        FAIL() << "layer 7 was taken";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("has layer 7"), std::string::npos) << e.what();
        // The message gives the corner passed to Make, with six decimals, which is the marker's
        // place and not the centred position.
        EXPECT_NE(std::string(e.what()).find("(300.000000, 200.000000)"), std::string::npos) << e.what();
    }
}

TEST_F(DestructibleProps, AKindOutsideTheTableHasNoLookAndStillUpdates)
{
    // Without a blueprint the prop gets neither animation nor obstacle, so the update, the drawing
    // and the destruction below each have to cope with null pointers.
    DestructibleProp& odd = Make(static_cast<Type>(40), Vector2(100, 200), Vector2(16, 16));
    EXPECT_EQ(odd.blueprint, nullptr);
    EXPECT_EQ(odd.animation, nullptr);
    EXPECT_EQ(odd.GetObstacle(), nullptr);
    Step(3);
    odd.Draw(Zividuz::Animation::AnimationBatches{});
    odd.Destroy(Vector2(1, 0), odd.position);
    EXPECT_TRUE(odd.isDestroyed);
    EXPECT_TRUE(props.bursts.empty());
}

TEST_F(DestructibleProps, TornOffByTheCreatureThePropBreaksAtItsNextUpdate)
{
    DestructibleProp& cabinet = Make(Type::CABINET, Vector2(100, 200), Vector2(28, 56));
    Objects::Obstacle* o = cabinet.GetObstacle();
    ASSERT_NE(o, nullptr);
    // Tears the obstacle off directly and tells the prop nothing; the prop finds out when its next
    // update looks at the obstacle.
    o->Unattach(Vector2(0, -20), o->GetBody(), 6, 1.2f);
    ASSERT_TRUE(o->IsTornOff());
    Step();
    EXPECT_TRUE(cabinet.isDestroyed);
    // The cabinet's own burst: 25 rubble at its position, no base velocity.
    ASSERT_EQ(props.bursts.size(), 1u);
    EXPECT_EQ(props.bursts[0].count, 25);
    EXPECT_EQ(props.bursts[0].position, cabinet.position);
    // The pull of (0, -20) went to the obstacle alone. The prop's own destruction starts without a
    // direction, so its burst has none either.
    EXPECT_EQ(props.bursts[0].velocity, Vector2(0, 0));
    EXPECT_EQ(props.added.size(), 1u);
}

// Adds what saving needs: the registered types, a cache built from them, and a round trip that
// supplies the live worlds again.
struct PropSaves : DestructibleProps {
    Zividuz::Saves::DataModelCache cache;
    void SetUp() override
    {
        DestructibleProps::SetUp();
        Objects::RegisterPropSavedTypes();
        Objects::RegisterObstacleSavedTypes();
        Zividuz::Gameplay::Logic::RegisterSavedTypes();
        // Has to follow the registrations, because it works from the types registered by then.
        cache.Initialize(Zividuz::Saves::SavedTypes::Types());
    }
    Zividuz::Saves::DataInstances RoundTrip(const Zividuz::Saves::DataInstances& table)
    {
        Zividuz::Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
        // The worlds are live objects of the test and not part of the saved data. They are
        // provided before InitializeRead so that they are there when the objects are restored.
        read.Provide<Objects::IPropWorld>(&props);
        read.Provide<Objects::IObstacleWorld>(&props.obstacles);
        read.InitializeRead(nullptr);
        return read;
    }
};

TEST_F(PropSaves, ASavedRoomComesBackWithItsStateAndItsLayersAssigned)
{
    DestructibleProp& tv = Make(Type::TV, Vector2(40, 100), Vector2(34, 22));
    Make(Type::OFFICE_DESK, Vector2(40, 296), Vector2(48, 24));
    DestructibleProp& monitor = Make(Type::COMPUTER_MONITOR_GAME, Vector2(44, 280), Vector2(24, 16), 2);
    system.PostLevelLoad();
    // A fresh television has 20, so this hit leaves it at 8 and still intact. The 20 found after
    // loading therefore cannot be the saved value.
    Hit(tv, 12);
    monitor.Destroy(Vector2(0, -1), monitor.position);
    // Set by hand, apart from the destruction, so that the flag itself is seen to survive the
    // save.
    monitor.isFront = true;

    Zividuz::Saves::DataInstances table(&cache);
    const int32_t root = table.Save(&system);
    Zividuz::Saves::DataInstances restored = RoundTrip(table);
    // The number returned by Save is the key to the same object in the restored table; the result
    // is a new system beside the original one.
    auto* back = restored.Load<DestructiblePropSystem>(root);
    ASSERT_NE(back, nullptr);
    // Stops the test before the indexing below, which relies on three entities in the order in
    // which they were made.
    ASSERT_EQ(back->entities.size(), 3u);
    DestructibleProp& tv2 = *back->entities[0];
    DestructibleProp& desk2 = *back->entities[1];
    DestructibleProp& monitor2 = *back->entities[2];
    EXPECT_EQ(tv2.parentSystem, back);
    // Its blueprint runs again and gives the television its 20 anew, as a restore does.
    EXPECT_EQ(tv2.health, 20.0f);
    EXPECT_EQ(tv2.radius, 16.0f) << "set again by its blueprint";
    EXPECT_TRUE(tv2.circuitNode->IsOn());
    EXPECT_TRUE(monitor2.isDestroyed);
    EXPECT_TRUE(monitor2.isFront);
    EXPECT_EQ(monitor2.variant, 2);
    EXPECT_FALSE(monitor2.circuitNode->IsOn());
    ASSERT_NE(monitor2.GetObstacle(), nullptr);
    EXPECT_TRUE(monitor2.GetObstacle()->IsTornOff()) << "its obstacle restored, not made again";
    // The pointer must lead to the restored monitor, not the original. The stack is there although
    // the test does not call PostLevelLoad on the restored system.
    EXPECT_EQ(desk2.stackedProps, (std::vector<DestructibleProp*>{&monitor2}));
    // The television is missing from this list because its kind goes to LEVEL_BACKGROUND; the
    // other two keep the order of the entities.
    EXPECT_EQ(back->layers[static_cast<size_t>(DestructiblePropLayer::CHARACTER_LAYER_BACK)],
              (std::vector<DestructibleProp*>{&desk2, &monitor2}));
}

} // namespace
