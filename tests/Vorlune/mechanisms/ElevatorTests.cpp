// The elevator: its travel of 2 pixels a step with the shake on arrival, the requests the state
// makes, its bodies by configuration, and the cars whose map lacks a floor marker.
#include "MechanismWorld.h"
#include "../graphics/BatchTestDoubles.h"

#include "engine/objects/Owned.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/mechanisms/Elevator.h"
#include "gameplay/objects/scenery/LightHalo.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/CollisionMask.h"
#include "scene/LevelException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace MechanismTesting;
using Objects::Elevator;
using Objects::ElevatorConfig;
using ::testing::HasSubstr;

namespace {

// Each test makes cars with Make, sets a number on a car's logic node, runs Step and then reads
// back where the car and its bodies are, which floor is queued and which shakes the world
// recorded. The two shared floors lie 100 pixels apart at x 300, so at 2 pixels a step a full trip
// takes 50 steps, and the step counts in the tests are chosen around that number. Y grows
// downward, so floor 1 at y 100 is the upper one and going up lowers the position. The halo test
// swaps in a world of its own that hands out light halos and reads the vertices the lamp queues.
constexpr Vector2 floor0{300, 200}, floor1{300, 100};

struct Lift : ::testing::Test {
    CreatureWorld world;
    MechanismWorld mech{world};
    std::vector<Engine::Owned<Elevator>> cars;

    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    // The cars' bodies live in this world's physics, so the physics is brought back to the main
    // thread first and the cars go while it still exists.
    void TearDown() override
    {
        world.physics.SynchronizeWithMainThread();
        cars.clear();
    }
    // The reference stays good when more cars are made, because the vector holds owning handles
    // and not the cars themselves. The car is stored before Initialize runs, so one whose
    // Initialize throws still sits in the list until TearDown.
    Elevator& Make(ElevatorConfig config = ElevatorConfig::FULLY_OPEN, int32_t defaultFloor = 0,
                   std::vector<Vector2> floors = {floor0, floor1})
    {
        cars.push_back(Engine::MakeOwned<Elevator>());
        cars.back()->Initialize(mech, defaultFloor, config, floors);
        return *cars.back();
    }
    // The cars update after the world has stepped and settled, so what an Update does to the
    // bodies first meets the physics in the next step, and a check after Step sees the car's
    // newest position.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            world.Step();
            world.Settle();
            for (auto& car : cars)
                car->Update();
        }
    }
    // Each body sits at the grid's place plus its own offset, so taking the first offset away
    // gives back the point the grid hangs on, which can be compared with the car's position
    // directly. The grid must have at least one body, since indexing an empty one throws.
    static Vector2 FirstBody(const Objects::Components::GateBodies& bodies)
    {
        return bodies[0].center->Position() - bodies.Offsets()[0];
    }
};

} // namespace

TEST_F(Lift, ACallTravelsTwoPixelsAStepStopsOnTheFloorAndShakesOnlyOnArrival)
{
    Elevator& car = Make();
    EXPECT_EQ(car.position, 200.0f);
    Step(3);
    EXPECT_TRUE(mech.shakes.empty()) << "resting is no arrival";
    car.StateNode()->SetState(1.0f);
    int moving = 0, arrivalStep = -1;
    // Fifty of the 80 steps are travel; the other 30 leave room for the start and show that the
    // car then stays still and shakes no more.
    for (int i = 0; i < 80; ++i) {
        const float before = car.position;
        const std::size_t shakes = mech.shakes.size();
        Step();
        // Comparing floats exactly works here: 200, 198, 196 and so on down to 100 are whole
        // numbers that a float holds without rounding.
        if (car.position != before) {
            ++moving;
            EXPECT_EQ(before - car.position, 2.0f) << i;
        }
        if (mech.shakes.size() != shakes)
            arrivalStep = i;
    }
    EXPECT_EQ(car.position, 100.0f) << "exactly on the floor's y";
    EXPECT_EQ(moving, 50) << "a 100-pixel trip";
    ASSERT_EQ(mech.shakes.size(), 1u);
    EXPECT_EQ(mech.shakes[0], std::make_pair(15.0f, 0.2f));
    EXPECT_GE(arrivalStep, 0);
    EXPECT_EQ(car.currentFloor, 1);
    EXPECT_EQ(car.CurrentPosition(), Vector2(300, 100));
    EXPECT_EQ(FirstBody(*car.Floor()), Vector2(300, 100)) << "the bodies are snapped onto the car";
    EXPECT_EQ(FirstBody(*car.Ceiling()), Vector2(300, 100));
}

TEST_F(Lift, TheStateIsCutTowardZeroAndARequestForTheFloorOnItsWayChangesNothing)
{
    // Cut toward zero, 0.9 and -0.5 become 0, the floor the car is on, and 1.7 becomes 1. The
    // values 2 and -1 lie outside the two floors and move nothing.
    const struct {
        float state;
        float rests;
    } cases[] = {{0.9f, 200}, {1.0f, 100}, {1.7f, 100}, {-0.5f, 200}, {2.0f, 200}, {-1.0f, 200}};
    for (const auto& c : cases) {
        Elevator& car = Make();
        car.StateNode()->SetState(c.state);
        // Ten steps more than the 50 a full trip needs, so a car that was going to move has
        // arrived.
        Step(60);
        EXPECT_EQ(car.position, c.rests) << c.state;
        // Each case starts with a new car resting on floor 0, not with one left where the last
        // case put it.
        cars.clear();
    }
    Elevator& car = Make();
    car.StateNode()->SetState(1.0f);
    // All the checks below fall in mid-trip: 10 + 5 + 5 steps move the car at most 40 of its 100
    // pixels.
    Step(10);
    ASSERT_EQ(car.nextFloor, 1);
    car.StateNode()->SetState(0.0f);
    Step(5);
    // A queued floor of -1 means that nothing is waiting.
    EXPECT_EQ(car.queuedFloor, -1) << "the floor it left waits until it has arrived";
    car.StateNode()->SetState(1.0f);
    Step(5);
    EXPECT_EQ(car.queuedFloor, -1) << "the floor it travels to";
}

TEST_F(Lift, TheClosedSideGetsTheWallAndAFullyOpenCarHasNone)
{
    // The expected offsets are worked out from the loaded sprites' sizes, so they follow the art
    // and not fixed numbers.
    const float bw = world.Sprites("Objects/elevator_bottom").LastSprite()->Width();
    const float gh = world.Sprites("Objects/elevator_background").LastSprite()->Height();
    const float th = world.Sprites("Objects/elevator_top").LastSprite()->Height();
    Elevator& open = Make(ElevatorConfig::FULLY_OPEN);
    EXPECT_EQ(open.Side(), nullptr);
    Elevator& left = Make(ElevatorConfig::LEFT_CLOSED);
    Elevator& right = Make(ElevatorConfig::RIGHT_CLOSED);
    Step();
    ASSERT_NE(left.Side(), nullptr);
    ASSERT_NE(right.Side(), nullptr);
    EXPECT_EQ(left.Side()->GlobalOffset(), Vector2(-32, -gh));
    EXPECT_EQ(right.Side()->GlobalOffset(), Vector2(16, -gh));
    // The wall sprites stand 24 pixels either side of the car's x of 300. That is the middle of a
    // 16-pixel column starting at -32 or at 16, the two offsets checked above.
    EXPECT_EQ(Elevator::SideSpriteX(ElevatorConfig::LEFT_CLOSED, 300), 276.0f);
    EXPECT_EQ(Elevator::SideSpriteX(ElevatorConfig::RIGHT_CLOSED, 300), 324.0f);
    // The floor under the car and the ceiling above its background, one row each.
    EXPECT_EQ(open.Floor()->BodiesX(), static_cast<int32_t>(bw / 16));
    EXPECT_EQ(open.Floor()->BodiesY(), 1);
    EXPECT_EQ(open.Floor()->GlobalOffset(), Vector2(-bw / 2, 4));
    EXPECT_EQ(open.Ceiling()->GlobalOffset(), Vector2(-bw / 2, -gh - th - 4));
    EXPECT_EQ(open.Ceiling()->BodiesY(), 1);
    ASSERT_TRUE(open.Lamp());
    EXPECT_EQ(open.Lamp()->color, Framework::Color(255, 51, 51, 255));
    EXPECT_EQ(open.Lamp()->radius, 32.0f);
}

TEST_F(Lift, WithOnlyOneFloorMarkerACallForFloorOneIsIgnored)
{
    Elevator& car = Make(ElevatorConfig::FULLY_OPEN, 0, {floor0});
    EXPECT_EQ(car.floors.size(), 1u);
    car.StateNode()->SetState(1.0f);
    // At 2 pixels a step, 120 steps would cover 240 pixels, more than the 200 between the car and
    // y 0, so a car wrongly sent off would show it.
    Step(120);
    EXPECT_EQ(car.position, 200.0f) << "not driven to the top of the level";
    EXPECT_EQ(car.queuedFloor, -1);
    EXPECT_EQ(car.minFloor, 200.0f);
    EXPECT_EQ(car.maxFloor, 200.0f);
}

TEST_F(Lift, NoFloorMarkerOrADefaultFloorItLacksStopsTheLoadNamingTheProperty)
{
    // Returns the exception's text, or a fixed phrase when nothing is thrown, so that failing and
    // passing input can be checked in the same way.
    const auto error = [](int32_t defaultFloor, std::size_t floors) {
        try {
            Elevator::Validate(defaultFloor, floors, "lab.json, an elevator");
        } catch (const Zividuz::Scene::LevelException& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    EXPECT_THAT(error(0, 0), HasSubstr("lab.json, an elevator"));
    EXPECT_THAT(error(0, 0), HasSubstr("\"Floor0\""));
    EXPECT_THAT(error(0, 0), HasSubstr("\"Floor1\""));
    // A default floor must be an index into the markers found: 1 fails with one marker but passes
    // with two, and -1 fails in any case.
    EXPECT_THAT(error(1, 1), HasSubstr("\"DefaultFloor\" 1"));
    EXPECT_THAT(error(-1, 2), HasSubstr("\"DefaultFloor\" -1"));
    EXPECT_EQ(error(1, 2), "(no error)");
    EXPECT_THROW(Make(ElevatorConfig::FULLY_OPEN, 0, {}), Zividuz::Scene::LevelException);
}

TEST_F(Lift, DisposalStopsTheMotorAtOnce)
{
    Elevator& car = Make();
    car.StateNode()->SetState(1.0f);
    // Five steps into a trip of 50 the car is still moving, so the motor is disposed of while it
    // plays.
    Step(5);
    ASSERT_NE(car.Motor(), nullptr);
    EXPECT_TRUE(car.Motor()->IsPlaying());
    car.Dispose();
    EXPECT_EQ(car.Motor(), nullptr);
}

namespace {

// A world whose cars get halos, drawn into a test sheet's queue.
struct HaloMechanismWorld : MechanismWorld, Objects::ILightHaloWorld {
    using MechanismWorld::MechanismWorld;
    Objects::ILightHaloWorld* LightHaloWorld() override { return this; }
    // The car's own bodies carry LIGHT_OPAQUE, so the object given as pass has to reach the
    // physics query; otherwise the ceiling over the lamp would hide it.
    bool IsPointObscured(Vector2 point, const Engine::GameObject* pass) override
    {
        return world->physics.IsPointObscured(point, Zividuz::Physics::CollisionMask::LIGHT_OPAQUE, pass) != nullptr;
    }
    bool IsOnDuty() override { return true; }
    // Only the halo's sheet is redirected to the test's own; the car's other sprites still come
    // from the room.
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        return world->Sprites(name == "Objects/light_halo" ? std::string("HaloTest/light_halo") : name);
    }
    const Engine::IEngineTime& Clock() override { return world->clock; }
};

} // namespace

TEST_F(Lift, TheLampsHaloShinesOverTheCarAndRidesWithIt)
{
    namespace Graphics = Zividuz::Graphics;
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{64, 64};
    auto& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    world.sprites.AddSpritesheet("HaloTest", CreatureWorld::TestSheet({{"light_halo", 32, 32, 2}}));
    // The halo's sprites are tied to the test's sheet before the lit car is made, so its quads
    // land in the queue the test reads.
    world.Sprites("HaloTest/light_halo").SetSpriteSheet(&sheet);
    layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
    fastSprites.Begin(Framework::Matrix::Identity());

    Elevator& plain = Make();
    plain.DrawAdditive();
    EXPECT_TRUE(sheet.QueuedVertices().empty()) << "a world without halos gives the lamp none";

    HaloMechanismWorld lit{world};
    cars.push_back(Engine::MakeOwned<Elevator>());
    Elevator& car = *cars.back();
    car.Initialize(lit, 0, ElevatorConfig::FULLY_OPEN, {floor0, floor1});
    // The car's own ceiling does not hide its lamp: the halo fades in over 0.2 s of frames.
    Step(4);
    // Twelve draws at 60 frames a second make up the 0.2 s of the fade.
    for (int i = 0; i < 12; ++i)
        car.DrawAdditive();
    // The queue only grows, so the last four vertices are the newest quad, and their mean Y is its
    // centre.
    const auto centreY = [&] {
        const auto& v = sheet.QueuedVertices();
        float sum = 0;
        for (std::size_t i = v.size() - 4; i < v.size(); ++i)
            sum += v[i].Position.Y;
        return sum / 4;
    };
    // This counts vertices, four to a quad.
    const std::size_t quads = sheet.QueuedVertices().size();
    EXPECT_GT(quads, 0u);
    const float atRest = centreY();
    car.StateNode()->SetState(1.0f);
    // Longer than the 50 steps of the trip, so the one draw that follows shows the halo at the
    // upper floor.
    Step(60);
    car.DrawAdditive();
    EXPECT_NEAR(atRest - centreY(), 100.0f, 0.5f) << "the halo went up with the car";
    fastSprites.End();
}
