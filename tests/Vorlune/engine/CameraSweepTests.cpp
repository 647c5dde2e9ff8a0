/*
 * Plays scripted camera moves against a clock that the tests advance by hand, and checks where the
 * camera points, when events fire and how a sweep under way survives a save. A script is a list of
 * points; handing it to the camera's sweep copes with the start and adds a last leg back to the
 * followed object. Moving the clock changes the position within a leg, but only an update of the
 * sweep or the camera goes on to the next one. The save tests write the sweep and a table of the
 * objects it refers to, pass both through bytes, and load the table first because the points refer
 * into it.
 */
#include "CameraTestSupport.h"

#include "engine/errors/EngineException.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"

#include "JsonSerializer.h"

#include <gtest/gtest.h>

#include <map>

using namespace Zividuz::Engine;
using Framework::Vector2;
using TestSupport::FollowedObject;

namespace {

constexpr int64_t stepTicks = 166666;

// Moving targets of the saves: a followable one and one that is not, each with a record
// that keeps its position.
class Beacon : public FollowedObject {
public:
    struct Data : Zividuz::Saves::DataModel<Beacon> {
        Vector2 position;
        void OnSave(Zividuz::Saves::DataInstances&, Beacon& live) override { position = live.position; }
        void OnLoad(Zividuz::Saves::DataInstances&, Zividuz::Saves::World*, Beacon& live) override
        {
            // MoveTo sets the previous position too, so a restored beacon doesn't interpolate from
            // somewhere else.
            live.MoveTo(position);
        }
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SweepTest.Beacon+Data", Zividuz::vorluneModule).Base<Zividuz::Saves::DataModel<>>();
            type.Field("position", &Data::position);
        }
    };
    static void Describe(Reflection::TypeBuilder<Beacon>& type)
    {
        // FollowedObject has no description of its own, so the base named here is GameObject.
        type.Name("SweepTest.Beacon", Zividuz::vorluneModule).Base<GameObject>();
    }
};

// Passing 0 as the interfaces gives an object with all the followable methods that still doesn't
// count as followable. Its record is empty because the tests only need the object to load, not to
// keep a position.
class Crate : public FollowedObject {
public:
    Crate() : FollowedObject(0) {}
    struct Data : Zividuz::Saves::DataModel<Crate> {
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SweepTest.Crate+Data", Zividuz::vorluneModule).Base<Zividuz::Saves::DataModel<>>();
        }
    };
    static void Describe(Reflection::TypeBuilder<Crate>& type)
    {
        type.Name("SweepTest.Crate", Zividuz::vorluneModule).Base<GameObject>();
    }
};

// The save binding's cache with the sweep's records and the two targets'.
const Zividuz::Saves::DataModelCache& SweepCache()
{
    // Both statics live for the whole run: the first call fills the cache, and later calls return
    // the same one, so tables and allow lists can share it.
    static Zividuz::Saves::DataModelCache cache;
    static const bool made = [] {
        // A further target type used in these save tests needs its record in this list.
        const std::vector<const Reflection::Type*> records{
            Reflection::TypeOf<CameraSweep::Data>(), Reflection::TypeOf<CameraSweepEvent::Data>(),
            Reflection::TypeOf<Beacon::Data>(), Reflection::TypeOf<Crate::Data>()};
        cache.Initialize(records);
        return true;
    }();
    (void)made;
    return cache;
}

// The save serializer's binary form, as the save manager writes it.
struct SaveForm {
    // The allow list is declared before the serializer, so it is built first and destroyed last,
    // and outlives the serializer it is installed in.
    SaveForm() : allowed(SweepCache())
    {
        Zividuz::Saves::CopiedData::AddSaveFormatters(json);
        allowed.Install(json);
    }
    // The value goes through bytes and comes back as a new one, so a test sees only what the
    // binary form keeps.
    template <class T> T RoundTrip(const T& value) { return json.DeserializeFromBinary<T>(json.SerializeToBinary(value)); }
    Zividuz::Saves::SaveAllowList allowed;
    VorluneJson::JsonSerializer json{VorluneJson::JsonOptions::MINIFIED | VorluneJson::JsonOptions::TYPE_NAME_LOOKUP |
                                     VorluneJson::JsonOptions::DONT_SORT_KEYS};
};

class CameraSweepTest : public ::testing::Test {
protected:
    // The host is declared before the camera because the camera is built from it and must be
    // destroyed first. The object is placed at (100, 100), the spot where most sweeps here begin
    // and to which they return.
    CameraSweepTest() : camera(host)
    {
        camera.SetFrustum({0, 0, 640, 360});
        followed.MoveTo({100, 100});
        camera.SetFollowed(&followed);
        // The host's fade pointer is null until the camera asks for its fade, so this must follow
        // the camera's construction.
        host.fade->SetLevel(0.0f);
    }
    // Moves the clock only; finishing a leg this way doesn't start the next one.
    void Advance(double seconds) { host.clock.time += seconds; }
    Vector2 Position(float lerp = 0.0f) const { return camera.sweep.GetPosition(camera, lerp); }

    TestSupport::CameraTestHost host;
    Camera camera;
    FollowedObject followed;
};

TEST_F(CameraSweepTest, PointsLastAtLeastASecond)
{
    CameraSweep script;
    FollowedObject plain(0);
    // Three calls make two points: the null object adds none, 0.3 seconds is raised to 1, and 2.5
    // is kept.
    script.SweepTo(Vector2(5, 6), 0.3f).SweepTo(static_cast<GameObject*>(nullptr), 2).SweepTo(&plain, 2.5f);
    ASSERT_EQ(script.Points().size(), 2u);
    EXPECT_EQ(script.Points()[0].time, 1.0f);
    EXPECT_EQ(script.Points()[0].target, Vector2(5, 6));
    EXPECT_EQ(script.Points()[1].time, 2.5f);
    // The point still records that it was aimed at an object, though the handle is empty because
    // that object can't be followed.
    EXPECT_TRUE(script.Points()[1].hasTarget);
    EXPECT_FALSE(script.Points()[1].dynamicTarget.IsValid());
    EXPECT_EQ(script.flags, 7);

    // The object that can't be followed leaves the point aimed at (0, 0).
    camera.sweep.Sweep(camera, CameraSweep().SweepTo(&plain, 1));
    Advance(1);
    EXPECT_EQ(Position(), Vector2(0, 0));
}

TEST_F(CameraSweepTest, AScriptEasesToItsPointAndBackToTheFollowedObject)
{
    const Vector2 p(300, 200);
    CameraSweep script;
    script.SweepTo(p, 2);
    camera.sweep.Sweep(camera, script);
    ASSERT_TRUE(camera.sweep.IsSweeping());
    EXPECT_EQ(camera.SweepInitPosition(), Vector2(100, 100));
    EXPECT_EQ(Position(), Vector2(100, 100));
    Advance(1); // t = 0.5: exactly halfway (3t² − 2t³ = 0.5)
    EXPECT_EQ(Position(), Vector2(200, 150));
    // 3 · 0.5625 − 2 · 0.421875 = 0.84375, which puts the camera at (268.75, 184.375).
    Advance(0.5); // t = 0.75: 0.84375
    EXPECT_EQ(Position(), Vector2(100 + 200 * 0.84375f, 100 + 100 * 0.84375f));
    Advance(0.5);
    EXPECT_EQ(Position(), p);
    EXPECT_TRUE(camera.sweep.Upadate()); // the leg back to the creature, over one second
    // The way back aims at where the object is now, not at where it stood when the sweep began:
    // halfway from (300, 200) to (120, 100) is (210, 150).
    followed.MoveTo({120, 100});
    Advance(0.5);
    EXPECT_EQ(Position(), Vector2(210, 150));
    Advance(0.5);
    EXPECT_EQ(Position(), Vector2(120, 100));
    // False means that no leg is left, and the points are dropped with it.
    EXPECT_FALSE(camera.sweep.Upadate());
    EXPECT_TRUE(camera.sweep.Points().empty());
}

TEST_F(CameraSweepTest, AWaitingPointHoldsThePositionAndFiresWhenTheNextLegBegins)
{
    const Vector2 p(300, 200);
    CameraSweepEvent arrived;
    int fired = 0;
    arrived.OnNotify.Subscribe([&] { ++fired; });
    // The second point has no place of its own, so it holds the first one's for 2 seconds. It
    // keeps the event's address, so the event must outlive the leg.
    camera.sweep.Sweep(camera, CameraSweep().SweepTo(p, 1).SweepNotify(&arrived, 2));
    Advance(1);
    camera.sweep.Upadate();
    EXPECT_EQ(camera.sweep.CurrentSweep().sweepEvent, &arrived);
    // Checks at 0, 0.5, 1 and 1.5 seconds into the wait, and leaves the clock exactly at its end.
    for (double t = 0; t < 2; t += 0.5) {
        EXPECT_EQ(Position(), p);
        EXPECT_EQ(fired, 0);
        Advance(0.5);
    }
    // Running out of time fires nothing by itself; the update that leaves the waiting point does,
    // and does so once.
    camera.sweep.Upadate();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(camera.sweep.CurrentSweep().hasTarget, false); // the way back
}

TEST_F(CameraSweepTest, FlagsApplyOnlyWhileSweeping)
{
    CameraSweep script;
    script.SweepTo(Vector2(1, 1), 1);
    // All flags are set by default, but they count only once a sweep runs.
    EXPECT_FALSE(camera.sweep.IsFlagSetAndSweeping(3));
    EXPECT_EQ(camera.sweep.flags, 7);
    camera.sweep.Sweep(camera, script);
    EXPECT_TRUE(camera.sweep.IsFlagSetAndSweeping(3));
    EXPECT_TRUE(camera.sweep.IsFlagSetAndSweeping(CameraSweepFlag::MONSTER_INVULNERABLE));

    CameraSweep aiOnly;
    aiOnly.flags = static_cast<int32_t>(CameraSweepFlag::AI_DISABLED);
    aiOnly.SweepTo(Vector2(1, 1), 1);
    // A new sweep replaces the running one together with its flags.
    camera.sweep.Sweep(camera, aiOnly);
    // Every requested bit must be set: 3 asks for two bits and this script has only one of them,
    // while 1 alone is enough.
    EXPECT_FALSE(camera.sweep.IsFlagSetAndSweeping(3));
    EXPECT_TRUE(camera.sweep.IsFlagSetAndSweeping(1));
}

TEST_F(CameraSweepTest, WithoutALegThePositionIsTheCurrentPoint)
{
    camera.SetWorldPosition({40, 50});
    // Started without points, the sweep uses the camera's own place as both previous and current
    // point, so there is nothing to ease between.
    camera.sweep.Start(camera);
    EXPECT_TRUE(camera.sweep.PreviousSweep().Equals(camera.sweep.CurrentSweep()));
    EXPECT_EQ(Position(), Vector2(40, 50));
    EXPECT_EQ(camera.sweep.GetTarget(camera, 0.0f), Vector2(40, 50));
}

TEST_F(CameraSweepTest, TheCameraTakesItsPositionsFromTheSweep)
{
    TestSupport::TestLevel level;
    level.Add("A", {0, 0, 1000, 600});
    camera.SetLevel(&level);
    host.fade->SetLevel(1.0f);
    // Runs whole frames until the camera has its chamber and the fade is gone. At 5 per second the
    // fade needs 0.2 seconds; the limit of 40 rounds keeps a camera that never settles from
    // hanging the test.
    for (int i = 0; i < 40 && (!camera.CurrentChamber() || camera.FadeLevel() > 0); ++i) {
        Advance(IEngineTime::fixedStepSeconds);
        camera.Update();
        camera.PostUpdate();
        camera.UpdateInDraw(0.0f, stepTicks);
    }
    ASSERT_NE(camera.CurrentChamber(), nullptr);
    // Placed after settling, so that the sweep below starts from a known point.
    camera.SetWorldPosition({400, 300});

    camera.sweep.Sweep(camera, CameraSweep().SweepTo(Vector2(600, 300), 2));
    Advance(1);
    camera.Update();
    // One of two seconds has passed, so the camera is halfway between 400 and 600.
    EXPECT_EQ(camera.WorldPosition(), Vector2(500, 300));
    EXPECT_EQ(camera.ChamberPosition(), Vector2(500, 300));
    camera.PostUpdate();
    EXPECT_EQ(camera.ChamberPosition(), Vector2(600, 300)); // the current point's
    // The box reaches 8 to each side of the point: 600 − 8 = 592.
    EXPECT_EQ(camera.ChamberAABB().minX, 592.0f);
    EXPECT_FALSE(camera.sweep.Timer()->IsFinished());

    // A leg whose box lies outside the chamber is finished at once.
    camera.sweep.Sweep(camera, CameraSweep().SweepTo(Vector2(1500, 300), 2));
    camera.PostUpdate();
    // The clock hasn't moved since the sweep began; PostUpdate alone ended the leg, because x =
    // 1500 lies beyond the chamber's right edge at 1000.
    EXPECT_TRUE(camera.sweep.Timer()->IsFinished());
    camera.Update();
    EXPECT_FALSE(camera.sweep.CurrentSweep().hasTarget); // already on the way back
}

TEST_F(CameraSweepTest, APendingTransitionHoldsTheSweep)
{
    TestSupport::TestLevel level;
    level.Add("A", {0, 0, 1000, 600});
    level.Add("B", {1000, 0, 2000, 600});
    camera.SetLevel(&level);
    host.fade->SetLevel(1.0f);
    for (int i = 0; i < 40 && (!camera.CurrentChamber() || camera.FadeLevel() > 0); ++i) {
        Advance(IEngineTime::fixedStepSeconds);
        camera.Update();
        camera.PostUpdate();
        camera.UpdateInDraw(0.0f, stepTicks);
    }
    camera.sweep.Sweep(camera, CameraSweep().SweepTo(Vector2(600, 300), 1));
    // The object stands in B now, but while a sweep runs the sweep's point decides the chamber.
    followed.MoveTo({1500, 300});
    camera.PostUpdate();
    camera.UpdateInDraw(0.0f, stepTicks); // the sweep's point is in A, so no switch is asked for
    ASSERT_EQ(camera.NextChamber(), level.chambers[0].get());
    camera.sweep.Sweep(camera, CameraSweep().SweepTo(Vector2(1500, 300), 1));
    camera.PostUpdate();
    camera.UpdateInDraw(0.0f, stepTicks);
    ASSERT_EQ(camera.NextChamber(), level.chambers[1].get());
    // Far longer than the one-second leg, so only the pending switch to B can be what keeps the
    // index at 1.
    Advance(5);
    camera.Update();
    EXPECT_EQ(camera.sweep.CurrentIndex(), 1); // not moved on
    EXPECT_TRUE(camera.sweep.IsSweeping());
}

TEST_F(CameraSweepTest, ASavedSweepResumesWhereItWas)
{
    Beacon target;
    target.MoveTo({700, 0});
    CameraSweepEvent event;
    camera.sweep.Sweep(camera, CameraSweep().SweepTo(Vector2(300, 200), 2).SweepTo(&target, 1).SweepNotify(&event, 1));
    // Stops partway through the first leg, so the save has to carry the time into it.
    Advance(0.7);

    Zividuz::Saves::DataInstances table(&SweepCache());
    CameraSweep::Data data;
    data.OnSave(table, camera.sweep);
    EXPECT_EQ(data.timeTracker.p, 2.0f); // the leg's period
    EXPECT_DOUBLE_EQ(data.timeTracker.dt, 0.7); // and the time into it
    EXPECT_EQ(data.currentIndex, 1);
    // The script's three points and the added way back; the starting place isn't among them.
    ASSERT_EQ(data.sweep.size(), 4u);
    EXPECT_EQ(data.sweep[0].dynamicTarget, Zividuz::Saves::Ref::invalidIndex);
    EXPECT_EQ(table.Count(), 2); // the target and the event, each once
    EXPECT_GE(data.sweep[1].dynamicTarget, 1);
    EXPECT_GE(data.sweep[2].sweepEvent, 1);

    SaveForm form;
    const CameraSweep::Data loaded = form.RoundTrip(data);
    // Comparing the bytes covers everything the serializer writes, without listing the fields.
    EXPECT_EQ(form.json.SerializeToBinary(loaded), form.json.SerializeToBinary(data));
    Zividuz::Saves::DataInstances read = form.RoundTrip(table);
    // The table gets its record cache, then InitializeRead, and only after that are references
    // resolved.
    read.UseCache(SweepCache());
    read.InitializeRead(nullptr);

    // A new level: later clock, a fresh camera, the objects restored from the save.
    TestSupport::CameraTestHost newHost;
    // The save holds the time into the leg, not a clock reading, so at 50 the timer must still
    // show 0.7 seconds gone.
    newHost.clock.time = 50;
    Camera restored(newHost);
    loaded.Load(read, newHost.clock, restored.sweep);
    EXPECT_TRUE(restored.sweep.IsSweeping());
    EXPECT_EQ(restored.sweep.flags, 7);
    EXPECT_EQ(restored.sweep.CurrentIndex(), 1);
    EXPECT_NEAR(restored.sweep.Timer()->TimeDifference(), 0.7, 1e-9);
    EXPECT_EQ(restored.sweep.Timer()->Period(), 2.0f);
    ASSERT_EQ(restored.sweep.Points().size(), 4u);
    // The index is 1 while the current point is the list's first, so it counts the points already
    // taken.
    EXPECT_EQ(restored.sweep.CurrentSweep().target, Vector2(300, 200));
    EXPECT_TRUE(restored.sweep.PreviousSweep().wrapper);
    const auto* beacon = dynamic_cast<Beacon*>(restored.sweep.Points()[1].dynamicTarget.Value());
    ASSERT_NE(beacon, nullptr);
    // The load builds its own beacon instead of finding the one that was saved.
    EXPECT_NE(beacon, &target);
    EXPECT_EQ(beacon->position, Vector2(700, 0));
    ASSERT_NE(restored.sweep.Points()[2].sweepEvent, nullptr);
    // Loading the same reference again gives the same object, so a subscriber reaching the event
    // through the table gets the one the sweep fires.
    EXPECT_EQ(restored.sweep.Points()[2].sweepEvent, read.Load<CameraSweepEvent>(data.sweep[2].sweepEvent));
    EXPECT_EQ(restored.sweep.Points()[3].time, 1.0f);
}

TEST_F(CameraSweepTest, ALoadedTargetThatIsNotFollowableGetsAnEmptyHandle)
{
    Crate crate;
    Zividuz::Saves::DataInstances table(&SweepCache());
    CameraSweep::Data data;
    data.sweep.resize(1);
    data.sweep[0].dynamicTarget = table.Save(&crate);
    data.sweep[0].hasTarget = true;
    SaveForm form;
    Zividuz::Saves::DataInstances read = form.RoundTrip(table);
    read.UseCache(SweepCache());
    read.InitializeRead(nullptr);
    // The crate itself loads, so the empty handle below comes from its not being followable and
    // not from a failed load.
    ASSERT_NE(read.Load<Crate>(data.sweep[0].dynamicTarget), nullptr);
    CameraSweep sweep(host.clock, 7);
    data.Load(read, host.clock, sweep);
    ASSERT_EQ(sweep.Points().size(), 1u);
    EXPECT_FALSE(sweep.Points()[0].dynamicTarget.IsValid());
    // Without a game world there is no clock to resume against.
    try {
        data.OnLoad(read, nullptr, sweep);
        ADD_FAILURE() << "loaded without a world";
    } catch (const EngineException& e) {
        EXPECT_NE(std::string(e.what()).find("CameraSweep+Data"), std::string::npos) << e.what();
    }
}

TEST_F(CameraSweepTest, ALoadedIndexOutsideThePointsFailsTheLoad)
{
    Zividuz::Saves::DataInstances table(&SweepCache());
    CameraSweep::Data data;
    data.sweep.resize(2);
    data.isSweeping = true;
    // With two points the valid values are 0 to 2, so 3 is the first one too large.
    for (const int32_t index : {-1, 3, 1000000}) {
        data.currentIndex = index;
        CameraSweep sweep(host.clock, 7);
        // Gives the sweep a point of its own, to show below that a refused load leaves it as it
        // was.
        sweep.SweepTo(Vector2(1, 1), 1);
        try {
            data.Load(table, host.clock, sweep);
            ADD_FAILURE() << index;
        } catch (const EngineException& e) {
            EXPECT_NE(std::string(e.what()).find("CameraSweep+Data.currentIndex"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::to_string(index)), std::string::npos) << e.what();
        }
        EXPECT_FALSE(sweep.IsSweeping());
        EXPECT_EQ(sweep.Points().size(), 1u);
    }
    // 2 equals the number of points and is accepted, since the index may stand just past the last
    // one.
    for (const int32_t index : {0, 2}) {
        data.currentIndex = index;
        CameraSweep sweep(host.clock, 7);
        data.Load(table, host.clock, sweep);
        EXPECT_EQ(sweep.CurrentIndex(), index);
    }
}

TEST_F(CameraSweepTest, ASweepWithoutTheEngineIsBuiltButNotPlayed)
{
    CameraSweep script;
    script.SweepTo(Vector2(1, 1), 1);
    // A sweep built without a clock can collect points but has nothing to time them with.
    EXPECT_THROW(script.Sweep(), EngineException);
    CameraSweep own(host.clock, 7);
    own.SweepTo(Vector2(1, 1), 1);
    own.Sweep();
    EXPECT_TRUE(own.IsSweeping());
    EXPECT_EQ(own.CurrentSweep().target, Vector2(1, 1));
}

} // namespace
