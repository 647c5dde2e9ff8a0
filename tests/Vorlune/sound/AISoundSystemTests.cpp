/*
 * Tests how a sound reaches listeners in two stages. PlayOneShot searches the physics grid around
 * the source, filters the bodies by distance, owner flags, room and sieve, and queues a record for
 * each listener body that passes; the next Update hands the queued records to their listeners. The
 * fixture writes a small bank, places bodies whose userData points to the listener, and collects
 * the deliveries in heard. Tests therefore call PlayOneShot, then Update, and then read heard,
 * except where they look at the queue itself.
 */
#include "../physics/PhysicsTestSupport.h"
#include "SoundFixture.h"
#include "alloc/AllocationCounter.h"

#include "engine/camera/ICameraLevel.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSource.h"

#include <limits>

using namespace SoundTesting;
using namespace Zividuz::Sounds;
using Framework::Vector2;
using Zividuz::Engine::AABB;
using Zividuz::Engine::GameObject;
using Zividuz::Engine::Interface;

namespace {

// At 16 pixels a metre, the near event spans 16 to 320 pixels. The far one spans 640 to 800, so
// both its ends lie beyond the 600 pixel limit.
inline const char* aiBank = R"({"format": "VorluneBank", "version": 1, "events": [
  {"path": "event:/ai/near", "bus": "bus:/sounds/game_sounds", "is3D": true, "minDistance": 1, "maxDistance": 20,
   "tracks": [{"sample": "short.wav"}]},
  {"path": "event:/ai/far", "bus": "bus:/sounds/game_sounds", "is3D": true, "minDistance": 40, "maxDistance": 50,
   "tracks": [{"sample": "short.wav"}]}
]})";

struct Heard {
    Vector2 position;
    float attenuation;
    AISoundType type;
    std::string who;
};

struct Listener : GameObject {
    Listener(std::vector<Heard>& log, std::string name, uint32_t flags = Interface::CAN_HEAR_SOUNDS)
        : GameObject(flags), log(&log), name(std::move(name))
    {
    }
    void _Hearing_HearSound(Vector2 position, float attenuation, AISoundType type) override
    {
        // The delivery is logged before the callback runs, so a callback that plays another sound
        // finds its own cause already in the log.
        log->push_back({position, attenuation, type, name});
        if (onHear)
            onHear();
    }
    std::vector<Heard>* log;
    std::string name;
    std::function<void()> onHear;
};

struct Room : Zividuz::Engine::ICameraChamber {
    explicit Room(AABB box) : box(box) {}
    const AABB& Bounds() const override { return box; }
    Zividuz::Engine::ChamberMargin Margin() const override { return {}; }
    void Activate() override {}
    void Deactivate() override {}
    void TakeOverIntersectingObjects() override {}
    AABB box;
};

struct Rooms : IAISoundRooms {
    std::vector<Room*> all;
    Room* current = nullptr;
    const Zividuz::Engine::ICameraChamber* CurrentChamber() const override { return current; }
    const Zividuz::Engine::ICameraChamber* GetNewOrCurrentChamber(Vector2 p) override
    {
        // Bounds count as inside, so a point on a shared edge such as x = 320 goes to the room
        // listed first. A point in no room falls back to the current one, which is null in tests
        // that set up no rooms.
        for (Room* r : all)
            if (p.X >= r->box.minX && p.X <= r->box.maxX && p.Y >= r->box.minY && p.Y <= r->box.maxY)
                return r;
        return current;
    }
};

struct Sieve : IAISoundSieve {
    std::vector<GameObject*> asked;
    GameObject* refused = nullptr;
    bool CanObjectHearSound(GameObject* obj) override
    {
        // Each question is noted, a null object included, so a test can count what got this far. A
        // null object is accepted as long as refused is set.
        asked.push_back(obj);
        return obj != refused;
    }
};

class AISoundTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        WriteFile(root / "Content" / "Audio" / "AI.bank", aiBank);
        Start();
        sound->LoadBank("Audio/AI", false);
        sound->Studio()->WaitForSampleLoading();
        nearEvent = sound->FindSoundDescription("ai/near");
        farEvent = sound->FindSoundDescription("ai/far");
        ASSERT_TRUE(nearEvent && farEvent);
        world.SetLevel(&grid);
        ai = std::make_unique<AISoundSystem>(scratch, sound.get(), world, rooms);
    }
    // A body of the owner at the position (none: no owner).
    PhysicsTesting::Body& Add(Vector2 at, GameObject* owner)
    {
        // The body is handed a plain pointer to its point. Points are therefore held by
        // unique_ptr, so they do not move when the vector grows, and are declared before the
        // bodies, so they are destroyed after them.
        points.push_back(std::make_unique<PhysicsTesting::PhysicalPoint>(at, 1.0f, 1.0f, 0.0f));
        bodies.push_back(std::make_unique<PhysicsTesting::ProbeBody>(&world, points.back().get(), 2.0f));
        bodies.back()->userData = owner;
        bodies.back()->Activate();
        return *bodies.back();
    }
    Listener& Make(const std::string& name, uint32_t flags = Interface::CAN_HEAR_SOUNDS)
    {
        listeners.push_back(std::make_unique<Listener>(heard, name, flags));
        return *listeners.back();
    }
    Listener& At(Vector2 p, const std::string& name)
    {
        Listener& l = Make(name);
        Add(p, &l);
        return l;
    }
    const Heard* Find(const std::string& name) const
    {
        for (const Heard& h : heard)
            if (h.who == name)
                return &h;
        return nullptr;
    }

    PhysicsTesting::TestHost host;
    PhysicsTesting::TestGrid grid{64, 16}; // 2048 x 512 pixels
    PhysicsTesting::PhysicsSystem world{host};
    std::vector<std::unique_ptr<PhysicsTesting::PhysicalPoint>> points;
    std::vector<std::unique_ptr<PhysicsTesting::ProbeBody>> bodies;
    std::vector<std::unique_ptr<Listener>> listeners;
    std::vector<Heard> heard;
    std::vector<PhysicsTesting::Body*> scratch;
    Rooms rooms;
    std::unique_ptr<AISoundSystem> ai;
    SoundDescription* nearEvent = nullptr;
    SoundDescription* farEvent = nullptr;
};

// The value runs from 0 at the minimum to 1 at the maximum, times the volume. At 168 pixels it is
// (168 - 16) / 304 = 0.5; at half volume and 84 pixels it is (84 - 8) / 152 * 0.5 = 0.25. With a
// multiplier of 3 the range is 48 to 600, so 601 is out of hearing.
TEST_F(AISoundTest, HearingRangeFollowsTheEventsDistancesUpTo600Pixels)
{
    const Vector2 source(1000, 100);
    struct Case {
        float aiAttenuation, volume, distance;
        bool heard;
        float attenuation;
    };
    // Minimum 1 m and maximum 20 m: 16 and 320 pixels at a multiplier of 1.
    const Case cases[] = {
        {1, 1, 320, true, 1.0f},
        {1, 1, 321, false, 0},
        {1, 1, 16, true, 0.0f},
        {1, 1, 168, true, 0.5f},
        {1, 1, 8, true, -8.0f / 304.0f}, // closer than the minimum: below 0
        {1, 0.5f, 84, true, 0.25f},      // volume scales the range (8..160) and the value
        {3, 1, 600, true, 1.0f},         // 960 clamped to 600
        {3, 1, 601, false, 0},
    };
    for (const Case& c : cases) {
        // The earlier listener and its body must both go, or the one from the last distance could
        // be heard under the same name.
        heard.clear();
        listeners.clear();
        bodies.clear();
        At(source + Vector2(c.distance, 0), "l");
        ai->PlayOneShot(source, c.volume, c.aiAttenuation, nearEvent, AISoundType::ENVIRONMENT, true, nullptr);
        ai->Update();
        const Heard* h = Find("l");
        ASSERT_EQ(h != nullptr, c.heard) << c.distance << " at " << c.aiAttenuation;
        if (h) {
            EXPECT_NEAR(h->attenuation, c.attenuation, 1e-5f) << c.distance;
            EXPECT_EQ(h->position, source);
            EXPECT_EQ(h->type, AISoundType::ENVIRONMENT);
        }
    }
}

TEST_F(AISoundTest, ARangeWithNothingBetweenMinimumAndMaximumGivesZero)
{
    // 40 m and 50 m: 640 scaled, clamped to 600; a zero multiplier makes both 0.
    const Vector2 source(1000, 100);
    // With both ends at 600 there is no span to divide by, so each listener in range gets 0. The
    // range includes its end: 600 hears, 601 does not.
    At(source + Vector2(100, 0), "inside");
    At(source + Vector2(-600, 0), "edge");
    At(source + Vector2(0, 0), "on");
    At(source + Vector2(601, 0), "beyond");
    ai->PlayOneShot(source, 1.0f, 1.0f, farEvent, AISoundType::TERRIFYING, true, nullptr);
    ai->Update();
    ASSERT_EQ(heard.size(), 3u);
    for (const Heard& h : heard)
        EXPECT_EQ(h.attenuation, 0.0f) << h.who;
    EXPECT_EQ(Find("beyond"), nullptr);

    heard.clear();
    // The range shrinks to the source point itself, where the listener at distance 0 still hears.
    ai->PlayOneShot(source, 1.0f, 0.0f, nearEvent, AISoundType::TERRIFYING, true, nullptr);
    ai->Update();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].who, "on");
    EXPECT_EQ(heard[0].attenuation, 0.0f);
}

TEST_F(AISoundTest, VolumeZeroDoesNothingAndSilentCallsStartNoSound)
{
    At({100, 100}, "l");
    const int live = sound->Studio()->GetLiveInstanceCount();
    ai->PlayOneShot({100, 120}, 0.0f, 1.0f, nearEvent, AISoundType::ENVIRONMENT, false, nullptr);
    EXPECT_TRUE(ai->Queue().empty());
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), live);
    ai->PlayOneShot({100, 120}, 1.0f, 1.0f, nearEvent, AISoundType::ENVIRONMENT, true, nullptr);
    EXPECT_EQ(ai->Queue().size(), 1u);
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), live);
    ai->PlayOneShot({100, 120}, 1.0f, 1.0f, nearEvent, AISoundType::ENVIRONMENT, false, nullptr);
    EXPECT_EQ(ai->Queue().size(), 2u);
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), live + 1);
    ai->PlayOneShot({100, 120}, 1.0f, 1.0f, nullptr, AISoundType::ENVIRONMENT, false, nullptr);
    EXPECT_EQ(ai->Queue().size(), 2u);
}

TEST_F(AISoundTest, OnlyTheCameraRoomHears)
{
    Room left(AABB(0, 0, 320, 320)), right(AABB(320, 0, 640, 320));
    rooms.all = {&left, &right};
    rooms.current = &left;
    // Both listeners are within 320 pixels of the source at x = 300. The nearer one, at 350,
    // stands in the right room and is left out because the camera shows the left.
    At({350, 100}, "next room, 50 px");
    At({0, 100}, "same room, 300 px");
    ai->PlayOneShot({300, 100}, 1.0f, 1.0f, nearEvent, AISoundType::HUMAN_SCREAM, true, nullptr);
    ai->Update();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].who, "same room, 300 px");

    heard.clear();
    rooms.current = nullptr; // no room on screen: no room limits hearing
    ai->PlayOneShot({300, 100}, 1.0f, 1.0f, nearEvent, AISoundType::HUMAN_SCREAM, true, nullptr);
    ai->Update();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(AISoundTest, FiltersInOrderAndOneRecordPerBody)
{
    Listener& deaf = Make("deaf", Interface::FOLLOWABLE);
    Add({110, 100}, &deaf);
    Add({120, 100}, nullptr);
    Listener& refused = At({130, 100}, "refused");
    Listener& twice = At({140, 100}, "twice");
    // One owner with two bodies gets two records and so hears the sound twice.
    Add({150, 100}, &twice);
    Sieve sieve;
    sieve.refused = &refused;
    // The sieve is asked inside this call, not at delivery, so its counts can be checked before
    // Update.
    ai->PlayOneShot({100, 100}, 1.0f, 1.0f, nearEvent, AISoundType::SCARING_TAUNT, true, &sieve);
    // The deaf owner never reaches the sieve; the body without an owner does.
    EXPECT_EQ(std::count(sieve.asked.begin(), sieve.asked.end(), &deaf), 0);
    EXPECT_EQ(std::count(sieve.asked.begin(), sieve.asked.end(), nullptr), 1);
    EXPECT_EQ(std::count(sieve.asked.begin(), sieve.asked.end(), &refused), 1);
    ai->Update();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].who, "twice");
    EXPECT_EQ(heard[1].who, "twice");
    // The fixture lends this vector to the system for its search. It must come back empty, so that
    // no pointers to bodies linger in it.
    EXPECT_TRUE(scratch.empty());
}

TEST_F(AISoundTest, DeliveryIsInOrderAtTheNextUpdateAndSkipsTheGone)
{
    At({110, 100}, "first");
    At({200, 100}, "second");
    Listener& noisy = At({300, 100}, "noisy");
    ai->PlayOneShot({100, 100}, 1.0f, 1.0f, nearEvent, AISoundType::ENVIRONMENT, true, nullptr);
    EXPECT_TRUE(heard.empty()); // nothing until the next Update
    ASSERT_EQ(ai->Queue().size(), 3u);
    EXPECT_EQ(ai->Queue()[0], (AISoundPropagation{ai->Queue()[0].enemy, {100, 100}, ai->Queue()[0].attenuation,
                                                  AISoundType::ENVIRONMENT}));

    // The second listener goes with its body; the noisy one answers with a sound of its own.
    bodies[1].reset();
    // Index 1 is the second listener, by order of creation. Its record is already queued, so
    // Update has to skip it without calling the destroyed object.
    listeners[1].reset();
    bool answered = false;
    noisy.onHear = [&] {
        // The answer is played where noisy stands, so noisy hears it as well. Without the flag it
        // would answer itself again at each Update.
        if (!answered)
            ai->PlayOneShot({300, 100}, 1.0f, 1.0f, nearEvent, AISoundType::HUMAN_SCREAM, true, nullptr);
        answered = true;
    };
    ai->Update();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].who, "first");
    EXPECT_EQ(heard[1].who, "noisy");
    EXPECT_EQ(ai->Queue().size(), 2u); // the answer waits for the next Update
    heard.clear();
    ai->Update();
    ASSERT_EQ(heard.size(), 2u); // first (190 px) and noisy itself
    EXPECT_EQ(heard[0].type, AISoundType::HUMAN_SCREAM);
    ai->Update();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(AISoundTest, AGrownQueueIsNotGrownAgain)
{
    // Fifty listeners with two bodies each give 100 records a sound. Three rounds before the
    // measurement and three within it make the 600 entries reserved below.
    for (int i = 0; i < 50; ++i) {
        Listener& l = At({100.0f + static_cast<float>(i), 100}, "l");
        Add({100.0f + static_cast<float>(i), 110}, &l);
    }
    for (int round = 0; round < 3; ++round) {
        ai->PlayOneShot({100, 100}, 1.0f, 1.0f, nearEvent, AISoundType::ENVIRONMENT, true, nullptr);
        ai->Update();
    }
    const std::size_t capacity = ai->QueueCapacity();
    EXPECT_GE(capacity, 100u);
    scratch.reserve(128);
    heard.reserve(600); // the test's own log
    TestSupport::AllocationCounter counter;
    for (int round = 0; round < 3; ++round) {
        ai->PlayOneShot({100, 100}, 1.0f, 1.0f, nearEvent, AISoundType::ENVIRONMENT, true, nullptr);
        EXPECT_EQ(ai->QueueCapacity(), capacity);
        ai->Update();
    }
    EXPECT_EQ(counter.Allocations(), 0);
    EXPECT_EQ(heard.size(), 600u);
}

TEST_F(AISoundTest, TheBucketRectangleStaysOnTheGrid)
{
    using Zividuz::Physics::BucketSpan;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        AABB box;
        BucketSpan span;
    };
    // The grid has 32 pixels to a bucket. An edge at -300 is cut to bucket 0 and 300 falls in
    // bucket 9; 1800 falls in 56, and 2600 would be 81 but is cut to 63. 31.9 is still bucket 0,
    // while 32 starts bucket 1. NaN, infinite or absurdly large edges give no span instead of a
    // clamped one.
    const Case cases[] = {
        {AABB(-300, -300, 300, 300), {0, 9, 0, 9}},
        {AABB(1800, 400, 2600, 900), {56, 63, 12, 15}},
        {AABB(0, 0, 31.9f, 32), {0, 0, 0, 1}},
        {AABB(nan, 0, 10, 10), BucketSpan::None()},
        {AABB(0, 0, inf, 10), BucketSpan::None()},
        {AABB(-1e20f, 0, 10, 10), BucketSpan::None()},
    };
    for (const Case& c : cases) {
        const BucketSpan got = AISoundSystem::BucketSpanOf(c.box, &grid);
        // Empty spans may hold different numbers, so two empty ones count as equal.
        EXPECT_TRUE(got == c.span || (got.IsEmpty() && c.span.IsEmpty()))
            << c.box.minX << " " << got.minX << ".." << got.maxX << " " << got.minY << ".." << got.maxY;
    }
    EXPECT_TRUE(AISoundSystem::BucketSpanOf(AABB(0, 0, 10, 10), nullptr).IsEmpty());

    // At the edge and beyond it only existing buckets are searched; a non-finite source finds no one.
    At({2040, 500}, "corner");
    ai->PlayOneShot({2047, 511}, 1.0f, 1.0f, nearEvent, AISoundType::ENVIRONMENT, true, nullptr);
    // This source is off the grid but about 117 pixels from the listener, so it is heard. Together
    // with the source at the corner that makes the two deliveries; the NaN source adds none.
    ai->PlayOneShot({2100, 600}, 1.0f, 1.0f, nearEvent, AISoundType::ENVIRONMENT, true, nullptr);
    ai->PlayOneShot({nan, 100}, 1.0f, 1.0f, nearEvent, AISoundType::ENVIRONMENT, true, nullptr);
    ai->Update();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(AISoundTest, ASoundSourceReachesTheListenersAndPlaysOnlyItsOwnSound)
{
    At({120, 100}, "l");
    SoundSource source(*sound, ai.get());
    const int live = sound->Studio()->GetLiveInstanceCount();
    source.PlaySoundAI(nearEvent, {100, 100}, {}, 1.0f, AISoundType::TERRIFYING_TENTACLE);
    // One new instance, not two: the source plays the sound itself, and the call that informs the
    // listeners starts none.
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), live + 1);
    ai->Update();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, AISoundType::TERRIFYING_TENTACLE);
}

} // namespace
