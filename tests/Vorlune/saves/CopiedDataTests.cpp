/*
 * Checks how live physics points, bodies, joints, timers and sweeps turn into compact copies, how
 * those copies become fixed byte images, and how a saved record loads back into objects that
 * already exist. The early tests fill a copy from a live source and write it to a second object
 * built with different values, so a field that was not carried shows up. The middle ones run
 * copies through formatters and a JsonSerializer and compare the output with hand-built bytes. The
 * last saves and loads an object through DataInstances. Time comes from clocks the tests set by
 * hand.
 */
#include "saves/AutoDataFieldProcessor.h"
#include "saves/CopiedDataFormatters.h"
#include "gameplay/OverworldLevelInfoFormatter.h"
#include "gameplay/OverworldState.h"
#include "saves/DataInstances.h"

#include "engine/objects/GameObject.h"

#include "JsonSerializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <limits>

using namespace Zividuz;
using namespace Zividuz::Saves;
using Framework::Vector2;
namespace Copied = Zividuz::Saves::CopiedData;

namespace CopiedTest {

// Time stands still until a test assigns it, so elapsed times come out as exact numbers.
class Clock : public Engine::IEngineTime {
public:
    double Time() const override { return time; }
    int64_t ScaledDeltaTimeTicks() const override { return 0; }
    double time = 0;
};

// The four positions all differ, so an assertion can tell which of them a copy picked up.
struct MovingPoint : Physics::PhysicalPoint {
    MovingPoint() : PhysicalPoint({1, 2}, {3, 4}, 5.0f, 0.9f, 0.5f)
    {
        SetForce({7, 8});
        SetOldPosition({-1, -1});
        displayPosition = {-2, -2};
        oldDisplayPosition = {-3, -3};
    }
};

TEST(CompactCopies, PointsLandWithoutImpliedMotionAndForceOnlyFromTheFullCopy)
{
    MovingPoint source;
    Copied::PhysicalPointSmall small;
    Copied::PhysicalPointMedium medium;
    Copied::PhysicalPointFull full;
    small.CopyFrom(source);
    medium.CopyFrom(source);
    full.CopyFrom(source);
    // Expected values per copy size. The small copy carries neither mass nor decay, so the target
    // keeps its own 1.0 and 0.1; the medium one brings mass 5; the full one also brings decay 0.9
    // and the force.
    struct Case {
        const Copied::Copy* copy;
        Vector2 force;
        float mass;
        float decay;
    } cases[] = {{&small, {0, 0}, 1.0f, 0.1f}, {&medium, {0, 0}, 5.0f, 0.1f}, {&full, {7, 8}, 5.0f, 0.9f}};
    for (const Case& c : cases) {
        Physics::PhysicalPoint target({50, 50}, 1.0f, 0.1f, 1.0f);
        // A nonzero starting force shows that the small and medium copies reset it to zero instead
        // of leaving it alone.
        target.SetForce({9, 9});
        c.copy->CopyToObject(&target);
        EXPECT_EQ(target.Position(), Vector2(1, 2));
        // Old and display positions must equal the new position. Keeping the target's (50, 50), or
        // taking the source's (-1, -1), would leave a gap that reads as movement.
        EXPECT_EQ(target.OldPosition(), Vector2(1, 2));
        EXPECT_EQ(target.displayPosition, Vector2(1, 2));
        EXPECT_EQ(target.oldDisplayPosition, Vector2(1, 2));
        EXPECT_EQ(target.Velocity(), Vector2(3, 4));
        EXPECT_EQ(target.Force(), c.force);
        EXPECT_EQ(target.mass, c.mass);
        EXPECT_EQ(target.decay, c.decay);
    }
    EXPECT_EQ(full.gM, 0.5f);
}

TEST(CompactCopies, APointOwnedByTheCollisionThreadRefusesBothWays)
{
    MovingPoint point;
    point.PrepareForThreading();
    Copied::PhysicalPointFull copy;
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // two lambdas have different types and the braced list cannot be deduced.
    for (auto action : {+[](Copied::PhysicalPointFull& c, Physics::PhysicalPoint& p) { c.CopyFrom(p); },
                        +[](Copied::PhysicalPointFull& c, Physics::PhysicalPoint& p) { c.CopyTo(p); }}) {
        try {
            action(copy, point);
            // Reached when the copy returned normally, which counts as a failure because both
            // directions must throw.
            ADD_FAILURE();
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Can't read this property in this thread.");
        }
    }
}

TEST(CompactCopies, BodiesJointsTimersAndSweeps)
{
    MovingPoint center;
    Physics::Bodies::SinglePointBody body(nullptr, &center, 6.25f, 1.0f, false, 1.0f);
    body.SetBuoyancyCoef(0.37f);
    // Bits 63, 2 and 0 are set. A copy that narrowed the mask to 32 bits would bring back just 5,
    // so the top bit proves the full width survives.
    body.collideWith = static_cast<Physics::CollisionMask>(0x8000000000000005ull);
    body.collisionFlags = Physics::CollisionMask::CHARACTER;
    Copied::SinglePointBodyFull bodyCopy;
    bodyCopy.CopyFrom(body);
    Physics::PhysicalPoint otherCenter({0, 0}, 1, 1, 1);
    Physics::Bodies::SinglePointBody restored(nullptr, &otherCenter, 1.0f, 1.0f, false, 1.0f);
    bodyCopy.CopyTo(restored);
    EXPECT_EQ(restored.radius, 6.25f);
    EXPECT_EQ(restored.BuoyancyCoef(), 0.37f);
    EXPECT_EQ(restored.collideWith, body.collideWith);
    EXPECT_EQ(restored.collisionFlags, Physics::CollisionMask::CHARACTER);
    // Copying into a body also writes through to the center point it was given, so the separate
    // point moves from (0, 0) to (1, 2).
    EXPECT_EQ(otherCenter.Position(), Vector2(1, 2));

    Physics::PhysicalPoint a({0, 0}, 1, 1, 1), b({3, 4}, 1, 1, 1);
    Physics::DistanceJoint joint(nullptr, &a, &b);
    // A default copy holds distance zero. Writing it must refresh the stored inverse as well, and
    // that becomes infinity instead of raising an error.
    Copied::DistanceJointSmall zero;
    zero.CopyTo(joint);
    EXPECT_EQ(joint.Distance(), 0.0f);
    EXPECT_TRUE(std::isinf(joint.invDistance));

    Clock clock;
    clock.time = 10;
    Engine::TimeTracker running(clock, 4.0f), idle(clock, 1.0f);
    running.Set();
    // The timer started at 10 and is copied at 12.5, so 2.5 has elapsed. Loaded at 100, it must
    // start at 100 - 2.5 = 97.5 with 1.5 of its period 4 left. Restoring the original start of 10
    // would make it finish at once.
    clock.time = 12.5;
    Copied::TimeTracker runningCopy, idleCopy;
    runningCopy.CopyFrom(running);
    idleCopy.CopyFrom(idle);
    clock.time = 100;
    Engine::TimeTracker loaded(clock, 0.0f), loadedIdle(clock, 0.0f);
    runningCopy.CopyTo(loaded);
    idleCopy.CopyTo(loadedIdle);
    EXPECT_DOUBLE_EQ(loaded.StartTime(), 97.5);
    EXPECT_EQ(loaded.Period(), 4.0f);
    EXPECT_TRUE(loadedIdle.IsFinished());

    Engine::SweepVector2 sweep(clock, {1, 1}, 3.0f);
    // The target is changed after construction so that it differs from the current value and
    // swapping the two would be noticed.
    sweep.target = {5, 6};
    Copied::SweepVector2 sweepCopy;
    sweepCopy.CopyFrom(sweep);
    Engine::SweepVector2 back(clock, {0, 0}, 0.0f);
    sweepCopy.CopyTo(back);
    EXPECT_EQ(back.current, Vector2(1, 1));
    EXPECT_EQ(back.target, Vector2(5, 6));
    EXPECT_EQ(back.sweepSpeed, 3.0f);
}

// Little-endian bytes of the given values, written out by hand.
struct Bytes {
    std::vector<uint8_t> data;
    // Copies the bit pattern with memcpy, since reading a float through an integer pointer is
    // undefined behaviour.
    Bytes& F(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return U(bits, 4);
    }
    Bytes& D(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return U(bits, 8);
    }
    // Emits the low n bytes, lowest first. Shifting makes the result independent of the host's
    // byte order: U(0xFFFFFFFE, 4) gives FE FF FF FF. Returning the object lets calls be chained
    // in image order.
    Bytes& U(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
};

// Saves, reads back and saves again, comparing images so that T needs no equality operator. The
// round trip alone would miss a field order that is wrong in both directions, which is why callers
// also compare the returned image with bytes written by hand. The buffer has exactly Size() bytes,
// so a formatter must not write past that.
template <class T>
std::vector<uint8_t> ImageOf(VorluneJson::CustomJsonFormatterOf<T>& formatter, const T& value)
{
    std::vector<uint8_t> image(static_cast<size_t>(formatter.Size()));
    formatter.SaveObject(value, image.data());
    const T back = formatter.ReadObject(image.data());
    std::vector<uint8_t> again(image.size());
    formatter.SaveObject(back, again.data());
    EXPECT_EQ(again, image) << "reading the image back changes it";
    return image;
}

TEST(CopyImages, EachFormatterWritesTheTableImage)
{
    Copied::PhysicalPointSmall ps;
    ps.p = {1, 2};
    ps.v = {3, 4};
    Copied::PhysicalPointMedium pm;
    pm.p = {1, 2};
    pm.v = {3, 4};
    pm.m = 5;
    Copied::PhysicalPointFull pf;
    pf.p = {1, 2};
    pf.v = {3, 4};
    pf.f = {5, 6};
    pf.m = 7;
    pf.d = 8;
    pf.gM = 9;
    Copied::SinglePointBodySmall bs;
    bs.point = ps;
    bs.r = 10;
    // Eight different bytes, so a reversed or shortened mask changes the image.
    bs.cW = 0x0102030405060708ull;
    bs.cF = 0x11;
    Copied::SinglePointBodyMedium bm;
    bm.point = pm;
    bm.r = 10;
    bm.cW = 1;
    bm.cF = 2;
    Copied::SinglePointBodyFull bf;
    bf.point = pf;
    bf.r = 10;
    bf.bC = 11;
    bf.cW = 1;
    bf.cF = 2;
    Copied::DistanceJointSmall dj;
    dj.distance = 2.5f;
    Copied::StretchableJointSmall sj;
    sj.distance = 2.5f;
    sj.springCoef = 0.25f;
    Copied::TimeTracker tt;
    tt.p = 1.5f;
    tt.dt = 2.25;
    Copied::SweepVector2 sv;
    sv.sweepSpeed = 9;
    sv.current = {1, 2};
    sv.target = {3, 4};
    Copied::SweepFloat sf;
    sf.sweepSpeed = 9;
    sf.current = 1;
    sf.target = 2;

    Copied::DataRefFormatter ref;
    Copied::PhysicalPointSmallFormatter pointSmall;
    Copied::PhysicalPointMediumFormatter pointMedium;
    Copied::PhysicalPointFullFormatter pointFull;
    Copied::SinglePointBodySmallFormatter bodySmall;
    Copied::SinglePointBodyMediumFormatter bodyMedium;
    Copied::SinglePointBodyFullFormatter bodyFull;
    Copied::DistanceJointSmallFormatter distance;
    Copied::StretchableJointSmallFormatter stretchable;
    Copied::TimeTrackerFormatter timer;
    Copied::SweepVector2Formatter sweep2;
    Copied::SweepFloatFormatter sweep1;

    EXPECT_EQ(ImageOf(ref, Ref{-2}), Bytes().U(0xFFFFFFFE, 4).data);
    EXPECT_EQ(ImageOf(pointSmall, ps), Bytes().F(1).F(2).F(3).F(4).data);
    EXPECT_EQ(ImageOf(pointMedium, pm), Bytes().F(1).F(2).F(3).F(4).F(5).data);
    // The image order is not the order of assignment above: after the force come d (8) and gM (9),
    // and m (7) is last. The full body's image embeds the same run.
    EXPECT_EQ(ImageOf(pointFull, pf), Bytes().F(1).F(2).F(3).F(4).F(5).F(6).F(8).F(9).F(7).data);
    EXPECT_EQ(ImageOf(bodySmall, bs), Bytes().F(1).F(2).F(3).F(4).F(10).U(bs.cW, 8).U(0x11, 8).data);
    EXPECT_EQ(ImageOf(bodyMedium, bm), Bytes().F(1).F(2).F(3).F(4).F(5).F(10).U(1, 8).U(2, 8).data);
    EXPECT_EQ(ImageOf(bodyFull, bf),
              Bytes().F(1).F(2).F(3).F(4).F(5).F(6).F(8).F(9).F(7).F(10).F(11).U(1, 8).U(2, 8).data);
    EXPECT_EQ(ImageOf(distance, dj), Bytes().F(2.5f).data);
    EXPECT_EQ(ImageOf(stretchable, sj), Bytes().F(2.5f).F(0.25f).data);
    // The double follows the float directly, giving 12 bytes with no alignment padding.
    EXPECT_EQ(ImageOf(timer, tt), Bytes().F(1.5f).D(2.25).data);
    EXPECT_EQ(ImageOf(sweep2, sv), Bytes().F(1).F(2).F(3).F(4).F(9).data);
    EXPECT_EQ(ImageOf(sweep1, sf), Bytes().F(1).F(2).F(9).data);
    // Sizes are plain sums: 16 for the point, 4 for the radius and two masks of 8 make 36. The
    // medium point adds 4 for its mass, and the full body is 36 + 4 + 4 + 16 = 60.
    EXPECT_EQ(bodySmall.Size(), 36);
    EXPECT_EQ(bodyMedium.Size(), 40);
    EXPECT_EQ(bodyFull.Size(), 60);
}

// Holds the level info as a map value, so the serializer has to find the formatter by type while
// walking a reflected object.
struct ProgressBoard {
    std::map<std::string, Scene::OverworldLevelInfo> info;
    static void Describe(Reflection::TypeBuilder<ProgressBoard>& type)
    {
        type.Name("CopiedTest.ProgressBoard", vorluneModule);
        type.Field("info", &ProgressBoard::info);
    }
};

TEST(CopyImages, ALevelsProgressCountsAreTwentyFourBytesWithEachCountBeforeItsSolvedNumber)
{
    Gameplay::OverworldLevelInfoFormatter formatter;
    // Members 1 to 6 come out pairwise swapped as 2, 1, 4, 3, 6, 5, four bytes apiece.
    const Scene::OverworldLevelInfo info{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(formatter.Size(), 24);
    EXPECT_EQ(ImageOf(formatter, info), Bytes().U(2, 4).U(1, 4).U(4, 4).U(3, 4).U(6, 4).U(5, 4).data);

    // Every save serializer made after the overworld's registration writes that image.
    Gameplay::RegisterSaveFormatters();
    VorluneJson::JsonSerializer serializer(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP);
    Copied::AddSaveFormatters(serializer);
    ProgressBoard board;
    board.info["crypt"] = info;
    const auto bytes = serializer.SerializeToBinary(board);
    const auto image = Bytes().U(2, 4).U(1, 4).U(4, 4).U(3, 4).U(6, 4).U(5, 4).data;
    // Searching for the run keeps the test independent of the bytes around it. Names or separators
    // between the numbers would break the match.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), image.begin(), image.end()), bytes.end());
    EXPECT_EQ(serializer.DeserializeFromBinary<ProgressBoard>(bytes).info.at("crypt"), info);
    const auto formatted = Copied::FormattedTypes();
    EXPECT_NE(std::find(formatted.begin(), formatted.end(), Reflection::TypeOf<Scene::OverworldLevelInfo>()), formatted.end());
}

struct PointList {
    std::vector<Copied::PhysicalPointSmall> points;
    static void Describe(Reflection::TypeBuilder<PointList>& type)
    {
        type.Name("CopiedTest.PointList", vorluneModule);
        type.Field("points", &PointList::points);
    }
};

TEST(CopyImages, AListOfSmallPointsIsARunOfSixteenByteImages)
{
    VorluneJson::JsonSerializer serializer(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP);
    Copied::AddSaveFormatters(serializer);
    PointList one, ten;
    one.points.resize(1);
    ten.points.resize(10);
    for (size_t i = 0; i < 10; ++i)
        ten.points[i].p = {static_cast<float>(i), 0.5f};
    const auto oneBytes = serializer.SerializeToBinary(one);
    const auto tenBytes = serializer.SerializeToBinary(ten);
    // Subtracting the two sizes cancels whatever surrounds the list. Nine more points must cost
    // exactly 144 bytes, which leaves no room for per-element overhead.
    EXPECT_EQ(tenBytes.size() - oneBytes.size(), 9u * 16u);
    const auto last = Bytes().F(9).F(0.5f).F(0).F(0).data;
    EXPECT_NE(std::search(tenBytes.begin(), tenBytes.end(), last.begin(), last.end()), tenBytes.end());
    const PointList back = serializer.DeserializeFromBinary<PointList>(tenBytes);
    ASSERT_EQ(back.points.size(), 10u);
    EXPECT_EQ(back.points[9].p, Vector2(9, 0.5f));
}

// A live object whose physics and timer are owned elsewhere.
class Swimmer : public Engine::GameObject {
public:
    Clock* clock = nullptr;
    std::unique_ptr<Physics::PhysicalPoint> point;
    std::vector<Physics::PhysicalPoint*> tail;
    // Swimmers share one static clock, so moving it affects the saved and the restored object
    // alike.
    Engine::TimeTracker breath{Swimmer::DefaultClock(), 2.0f};

    static Clock& DefaultClock()
    {
        static Clock clock;
        return clock;
    }

    // Mirrors the three Swimmer fields by name, with copies where the live class holds pointers or
    // a tracker. The type name and field names appear in the load errors checked below, so
    // renaming them changes those messages.
    struct Data : DataModel<Swimmer> {
        Copied::PhysicalPointSmall point;
        std::vector<Copied::PhysicalPointSmall> tail;
        Copied::TimeTracker breath;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("CopiedTest.Swimmer+Data", vorluneModule).Base<DataModel<>>();
            BoundMembers<Data> bound(type);
            bound.Field("point", &Data::point);
            bound.Field("tail", &Data::tail);
            bound.Field("breath", &Data::breath);
        }
    };
    static void Describe(Reflection::TypeBuilder<Swimmer>& type)
    {
        type.Name("CopiedTest.Swimmer", vorluneModule).Base<Engine::GameObject>();
        type.Field("point", &Swimmer::point);
        type.Field("tail", &Swimmer::tail);
        type.Field("breath", &Swimmer::breath);
    }
};

// Builds a new cache for each test. DataInstances receives a pointer to it, so the fixture's cache
// has to outlive the table.
struct Bound : ::testing::Test {
    Bound()
    {
        const Reflection::Type* records[] = {Reflection::TypeOf<Swimmer::Data>()};
        cache.Initialize(records);
    }
    DataModelCache cache;
};

TEST_F(Bound, CopiesGoIntoTheExistingLiveObjects)
{
    Clock& clock = Swimmer::DefaultClock();
    clock.time = 1;
    Physics::PhysicalPoint t1({1, 1}, 1, 1, 1), t2({2, 2}, 1, 1, 1);
    Swimmer saved;
    saved.point = std::make_unique<Physics::PhysicalPoint>(Vector2(4, 4), Vector2(1, 0), 1.0f, 1.0f, 1.0f);
    saved.tail = {&t1, &t2};
    saved.breath.Set();
    // One unit passes between starting the timer at 1 and saving at 2. The load at 50 therefore
    // expects a start time of 49.
    clock.time = 2;
    DataInstances table(&cache);
    table.Save(&saved);

    // The restored level made its own points; the copies write into them.
    clock.time = 50;
    Physics::PhysicalPoint n1({0, 0}, 1, 1, 1), n2({0, 0}, 1, 1, 1);
    Swimmer fresh;
    fresh.point = std::make_unique<Physics::PhysicalPoint>(Vector2(), 1.0f, 1.0f, 1.0f);
    // Remembers the address so the test can prove that loading fills the existing point and does
    // not replace it.
    Physics::PhysicalPoint* kept = fresh.point.get();
    fresh.tail = {&n1, &n2};
    table.data[0]->LoadData(&table, nullptr, &fresh);
    EXPECT_EQ(fresh.point.get(), kept);
    EXPECT_EQ(kept->Position(), Vector2(4, 4));
    EXPECT_EQ(n2.Position(), Vector2(2, 2));
    EXPECT_DOUBLE_EQ(fresh.breath.StartTime(), 49.0);

    // Loads the same saved record into another target and returns the error text. The fallback
    // string matches neither expected message, so a load that wrongly succeeds still fails the
    // comparison.
    auto failure = [&](Swimmer& target) -> std::string {
        try {
            table.data[0]->LoadData(&table, nullptr, &target);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no failure";
    };
    // Has a point but one tail entry against the two saved, so the size mismatch is what stops the
    // load.
    Swimmer shortTail;
    shortTail.point = std::make_unique<Physics::PhysicalPoint>(Vector2(), 1.0f, 1.0f, 1.0f);
    shortTail.tail = {&n1};
    EXPECT_EQ(failure(shortTail), "CopiedTest.Swimmer+Data.tail - inconsistent collection sizes.");
    // The tail has the right length here, leaving the null point as the reason for the failure.
    Swimmer noPoint;
    noPoint.tail = {&n1, &n2};
    EXPECT_EQ(failure(noPoint), "CopiedTest.Swimmer+Data.point: no live object to copy into");
}

} // namespace CopiedTest
