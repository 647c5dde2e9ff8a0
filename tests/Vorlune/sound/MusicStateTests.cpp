/*
 * Turns a room's enemies and the game's cues into music and checks the result: which parameters
 * rise, for how long, and whether background or action tracks are requested. A typical test places
 * enemies as physics bodies, enters a room and advances a hand-driven clock. One step then runs
 * the music state, the music system and the sound system in that order, after which the test reads
 * back parameters and requested tracks. A body's user data leads from the room scan back to its
 * enemy, whose plain fields supply the fake world's answers. The music state works on the music
 * system, so it is built after it and dropped before it.
 */
#include "../physics/PhysicsTestSupport.h"
#include "SoundFixture.h"
#include "alloc/AllocationCounter.h"

#include "engine/camera/ICameraLevel.h"
#include "engine/input/Controller.h"
#include "engine/math/EngineRandom.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "sound/music/MusicState.h"
#include "sound/music/MusicSystem.h"

using namespace SoundTesting;
using namespace Zividuz::Sounds;
using Framework::Vector2;
using Zividuz::MusicSystem;
using Zividuz::Engine::AABB;
using Zividuz::Engine::GameObject;
using Zividuz::Engine::Interface;
using Zividuz::Gameplay::IMusicStateWorld;
using Zividuz::Gameplay::MusicState;

namespace {

// Time moves when a test changes the field, so periods can be checked to a hundredth of a second.
// The scaled delta stays the same however far a step jumps.
struct Clock : Zividuz::Engine::IEngineTime {
    double Time() const override { return time; }
    int64_t ScaledDeltaTimeTicks() const override { return 166666; }
    double time = 100;
};

// Builds the bank's JSON with one looping event per track name, all sharing one sample. Leaving
// out the drone event gives a bank in which that special track cannot be found.
std::string MusicBank(bool withDrone)
{
    std::string events;
    for (const char* name : {"bg1", "bg2", "fight", "action/mech_action_01", "action/missile_tank_action_01",
                             "levels/epilogue", "action/drone_action_01"}) {
        if (!withDrone && std::string(name) == "action/drone_action_01")
            continue;
        // The comma goes before every event but the first, so skipping an entry cannot leave a
        // stray one behind.
        events += std::string(events.empty() ? "" : ",") + R"({"path": "event:/music/)" + name +
                  R"(", "bus": "bus:/music", "loop": true, "parameters": [{"name": "alert"}, {"name": "kill"},
                  {"name": "hostile_count", "maximum": 10}], "tracks": [{"sample": "short.wav", "loop": true}]})";
    }
    return R"({"format": "VorluneBank", "version": 1, "events": [)" + events + "]}";
}

struct Room : Zividuz::Engine::ICameraChamber {
    explicit Room(AABB box) : box(box) {}
    const AABB& Bounds() const override { return box; }
    Zividuz::Engine::ChamberMargin Margin() const override { return {}; }
    void Activate() override {}
    void Deactivate() override {}
    void TakeOverIntersectingObjects() override {}
    AABB box;
};

struct Brain : Zividuz::Engine::Controller {
    void Update() override {}
    void DrawDebug() override {}
    void Reset() override {}
};

// An enemy that counts by default: brain and hurtable flags set, aggressive, alive, hostility and
// threat 1. Tests change one field at a time to see what excludes it or raises the threat.
struct Enemy : GameObject {
    explicit Enemy(uint32_t flags = Interface::HAS_BRAIN | Interface::HURTABLE) : GameObject(flags) {}
    Zividuz::Engine::Controller* get__HasBrain_AI() override { return &controller; }
    bool get__Hurtable_IsDead() override { return dead; }
    Brain controller;
    bool aggressive = true, hasBrain = true, dead = false;
    int hostility = 1, threat = 1;
};

// Answers the music state's questions from the Enemy fields. The casts are unchecked, so every
// body that a test puts into this world must carry an Enemy as its user data. The fixed random
// seed keeps track draws repeatable.
struct World : IMusicStateWorld {
    PhysicsTesting::TestHost host;
    PhysicsTesting::TestGrid grid{32, 8}; // two rooms of 512 x 256 pixels
    PhysicsTesting::PhysicsSystem physics{host};
    Zividuz::Engine::EngineRandom random{11};
    bool ultimate = false;
    World() { physics.SetLevel(&grid); }
    Zividuz::Physics::PhysicsSystem& Physics() override { return physics; }
    Zividuz::Engine::EngineRandom& Random() override { return random; }
    bool IsPlayerInUltimateImpersonation() override { return ultimate; }
    bool IsAggressiveTowardMonsters(GameObject& obj) override { return static_cast<Enemy&>(obj).aggressive; }
    bool GetHostilityAndThreat(GameObject& obj, int& hostility, int& threat) override
    {
        const Enemy& e = static_cast<Enemy&>(obj);
        hostility = e.hostility;
        threat = e.threat;
        return e.hasBrain;
    }
};

class MusicStateTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        // Names the kill period alone, so the other periods show their defaults.
        WriteFile(root / "Content" / "General" / "music_interaction.json", R"({"kill": 2.5})");
        Make(true);
    }
    // Can be called again inside a test to swap the bank. The old state goes before the music
    // system it works on, and the new bank is on disk before the sound system loads it.
    void Make(bool withDrone)
    {
        state.reset();
        music.reset();
        WriteFile(root / "Content" / "Audio" / "Music.bank", MusicBank(withDrone));
        Start();
        sound->LoadBank("Audio/Music", false);
        // Samples load in the background, so the wait keeps a test from depending on loading
        // speed.
        sound->Studio()->WaitForSampleLoading();
        music = std::make_unique<MusicSystem>(*sound, clock);
        state = std::make_unique<MusicState>(world, *music, *sound, clock, scratch, root / "Content");
    }
    void TearDown() override
    {
        state.reset();
        music.reset();
    }
    // Adds an active body at the given position for a new enemy, or a further body for an existing
    // one. Bodies keep raw pointers to their point and enemy; holding those through unique_ptr
    // keeps the addresses valid when the vectors grow.
    Enemy& Put(Vector2 at, Enemy* existing = nullptr)
    {
        if (!existing) {
            enemies.push_back(std::make_unique<Enemy>());
            existing = enemies.back().get();
        }
        points.push_back(std::make_unique<PhysicsTesting::PhysicalPoint>(at, 1.0f, 1.0f, 0.0f));
        bodies.push_back(std::make_unique<PhysicsTesting::ProbeBody>(&world.physics, points.back().get(), 2.0f));
        bodies.back()->userData = existing;
        bodies.back()->Activate();
        return *existing;
    }
    void Enter(Room& room, std::vector<std::string> bg = {"music/bg1"}, std::vector<std::string> fight = {"music/fight"})
    {
        state->MusifyChamber(&room, std::move(bg), std::move(fight));
    }
    // The clock moves first so that all three updates see the new time. The state then sets
    // parameters and requests tracks, the music system acts on them, and the sound system comes
    // last.
    void Step(double seconds = 1.0 / 60)
    {
        clock.time += seconds;
        state->Update();
        music->Update();
        sound->Update();
    }
    float Parameter(int number) const { return music->ParameterValue(number); }
    // Gives the track a layer was asked for, which may still be waiting to start, or null when
    // none is requested.
    SoundDescription* Requested(int layer) { return music->Layer(layer)->Music(); }
    SoundDescription* Named(const char* name) { return sound->FindSoundDescription(name); }

    // These values must follow the order in which the music state registers its parameters,
    // because the numbers are handed out in that order. The first test compares each one with its
    // name.
    enum { ENEMIES, PLAYER_HURT, HOSTILE_COUNT, ALERT, HOSTILE_ALERT, KILL, UPGRADE, PROGRESS, SYSTEM_PROGRESS };
    Clock clock;
    World world;
    // Lent to the music state as its buffer for room scans. It is declared before the state and so
    // outlives it.
    std::vector<PhysicsTesting::Body*> scratch;
    std::vector<std::unique_ptr<Enemy>> enemies;
    std::vector<std::unique_ptr<PhysicsTesting::PhysicalPoint>> points;
    std::vector<std::unique_ptr<PhysicsTesting::ProbeBody>> bodies;
    std::unique_ptr<MusicSystem> music;
    std::unique_ptr<MusicState> state;
    Room left{AABB(0, 0, 511, 255)}, right{AABB(512, 0, 1023, 255)};
};

TEST_F(MusicStateTest, CuesHoldTheirParameterForTheConfiguredTime)
{
    EXPECT_FLOAT_EQ(state->Configuration().kill, 2.5f);
    EXPECT_FLOAT_EQ(state->Configuration().progress, 5.0f);
    EXPECT_EQ(music->TrackedParameterCount(), 9);
    int number = -1;
    for (auto [name, expected] : {std::pair{"enemies", ENEMIES}, {"player_hurt", PLAYER_HURT},
                                  {"hostile_count", HOSTILE_COUNT}, {"alert", ALERT}, {"hostile_alert", HOSTILE_ALERT},
                                  {"kill", KILL}, {"upgrade", UPGRADE}, {"progress", PROGRESS},
                                  {"system_progress", SYSTEM_PROGRESS}}) {
        // Tracking a name that is already registered returns its existing number. It also resets
        // the value to 0, so this loop has to run before the cues are raised.
        music->TrackParameter(SoundPath(name), number);
        EXPECT_EQ(number, expected) << name;
    }

    state->NotifyKill();
    state->NotifyPlayerHurt();
    state->NotifyProgress();
    // The argument 3 does not become the parameter's value: the check below reads 1 for this cue
    // as for the others.
    state->NotifyUpgrade(3);
    state->SetSystemProgress(4);
    // The cues start at time 100. Kill lasts 2.5 seconds, so it still holds at 102.49 and drops at
    // 102.50; the cues with the default 5 seconds hold at 104.99 and drop at 105.
    Step(2.49);
    for (int cue : {KILL, PLAYER_HURT, PROGRESS, UPGRADE})
        EXPECT_EQ(Parameter(cue), 1.0f) << cue;
    Step(0.01);
    EXPECT_EQ(Parameter(KILL), 0.0f);
    EXPECT_EQ(Parameter(PLAYER_HURT), 1.0f);
    Step(2.49);
    EXPECT_EQ(Parameter(PROGRESS), 1.0f);
    Step(0.01);
    for (int cue : {PLAYER_HURT, PROGRESS, UPGRADE, ALERT, ENEMIES})
        EXPECT_EQ(Parameter(cue), 0.0f) << cue;
    EXPECT_EQ(Parameter(SYSTEM_PROGRESS), 4.0f); // only ever set by SetSystemProgress

    // Reload reads the table again and sets the periods.
    WriteFile(root / "Content" / "General" / "music_interaction.json", R"({"kill": 1, "progress": 0.5})");
    state->Reload();
    EXPECT_FLOAT_EQ(state->Configuration().kill, 1.0f);
    // The new table does not name this period, so it keeps the default of 5.
    EXPECT_FLOAT_EQ(state->Configuration().hostileAlert, 5.0f);
    state->NotifyKill();
    Step(0.99);
    EXPECT_EQ(Parameter(KILL), 1.0f);
    Step(0.01);
    EXPECT_EQ(Parameter(KILL), 0.0f);
    EXPECT_EQ(state->GetAssetFileName(), "General/music_interaction.json");
}

TEST_F(MusicStateTest, AMissingOrMalformedTableRaisesTheReadersError)
{
    state.reset();
    std::filesystem::remove(root / "Content" / "General" / "music_interaction.json");
    EXPECT_THROW(MusicState(world, *music, *sound, clock, scratch, root / "Content"), std::filesystem::filesystem_error);
    // The JSON breaks off after the colon. The test accepts any exception type here, while the
    // missing file must raise a filesystem error.
    WriteFile(root / "Content" / "General" / "music_interaction.json", R"({"kill": )");
    EXPECT_ANY_THROW(MusicState(world, *music, *sound, clock, scratch, root / "Content"));
}

TEST_F(MusicStateTest, OneLowThreatEnemyAlertsAndTwoStartTheActionMusic)
{
    Put({100, 100});
    Enter(left);
    Step();
    EXPECT_EQ(Parameter(ALERT), 1.0f);
    EXPECT_EQ(Parameter(ENEMIES), 1.0f);
    EXPECT_EQ(Parameter(HOSTILE_ALERT), 0.0f);
    EXPECT_EQ(Parameter(HOSTILE_COUNT), 1.0f);
    EXPECT_EQ(Requested(0), Named("music/bg1"));
    EXPECT_EQ(Requested(1), nullptr);

    // A second one that came in later counts from the rescan at the next Update.
    Put({200, 100});
    Step();
    EXPECT_EQ(Parameter(HOSTILE_COUNT), 1.0f);
    // Asks for a new scan, which the next Update carries out. Without it the count stays at what
    // was found on entering.
    state->UpdateEnemies();
    Step();
    EXPECT_EQ(Parameter(HOSTILE_COUNT), 2.0f);
    EXPECT_EQ(Parameter(HOSTILE_ALERT), 1.0f);
    EXPECT_EQ(Requested(1), Named("music/fight"));
    // Action music replaces the background instead of playing over it, so the background layer has
    // no request now.
    EXPECT_EQ(Requested(0), nullptr);
    // Two enemies of threat 1 still give level 1: threats are not added up.
    EXPECT_EQ(state->ThreatLevel(), 1);
}

TEST_F(MusicStateTest, TheRoomScanKeepsAggressiveBrainsOncePerBody)
{
    Enemy& twoBodies = Put({100, 100});
    Put({120, 100}, &twoBodies); // counts twice: hostile count 2
    // This enemy and the next three each break one condition and carry threat 5. If one of them
    // were counted, the threat level below would read 5 instead of 1.
    Enemy& peaceful = Put({140, 100});
    peaceful.aggressive = false;
    peaceful.threat = 5;
    enemies.push_back(std::make_unique<Enemy>(Interface::HURTABLE)); // no brain flag
    enemies.back()->threat = 5;
    Put({160, 100}, enemies.back().get());
    Enemy& dead = Put({180, 100});
    dead.dead = true;
    dead.threat = 5;
    Enemy& outside = Put({600, 100}); // the other room
    outside.threat = 5;
    Enter(left);
    Step();
    EXPECT_EQ(state->HostileCount(), 2);
    EXPECT_EQ(state->ThreatLevel(), 1);
    EXPECT_EQ(Requested(1), Named("music/fight"));
    // The scan must leave the shared buffer empty, so that no body pointers stay behind in it.
    EXPECT_TRUE(scratch.empty());
}

TEST_F(MusicStateTest, AStepAllocatesNothing)
{
    Put({100, 100}).threat = 2;
    Put({200, 100});
    Enter(left);
    // Two seconds let the action track start, so the work of creating and starting it is done
    // before the counter begins.
    Step(2);
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 10; ++i) {
        state->NotifyKill();
        state->Update();
        music->Update();
    }
    EXPECT_EQ(counter.Allocations(), 0);
    EXPECT_EQ(Requested(1), Named("music/fight"));
}

TEST_F(MusicStateTest, AnAlarmedEnemyWithoutThreatRestartsOnlyTheAlert)
{
    Enemy& e = Put({100, 100});
    e.threat = 0;
    Enter(left);
    Step();
    EXPECT_EQ(Parameter(ALERT), 0.0f);
    // Being alarmed is enough to raise the alert, but with threat 0 the enemy neither counts as
    // hostile nor brings action music.
    e.controller.isAlarmed = true;
    Step();
    EXPECT_EQ(Parameter(ALERT), 1.0f);
    EXPECT_EQ(Parameter(HOSTILE_COUNT), 0.0f);
    EXPECT_EQ(Requested(1), nullptr);
}

TEST_F(MusicStateTest, HighThreatsPickTheirSpecialMusic)
{
    struct Case {
        int threat;
        const char* track;
    };
    // Threats 3, 4 and 5 each have their own track, and a single such enemy is enough. Threat 7
    // has none, so the room's own action list is used.
    for (const Case c : {Case{5, "music/action/missile_tank_action_01"}, {3, "music/action/drone_action_01"},
                         {4, "music/action/mech_action_01"}, {7, "music/fight"}}) {
        // Bodies go first because their user data points at the enemies.
        bodies.clear();
        enemies.clear();
        Put({100, 100}).threat = c.threat;
        Enter(right); // leaving ends the alert
        Step();
        Enter(left);
        Step();
        EXPECT_EQ(Requested(1), Named(c.track)) << c.threat;
        EXPECT_EQ(Requested(0), nullptr) << c.threat;
        EXPECT_EQ(state->ThreatLevel(), c.threat);
    }
}

TEST_F(MusicStateTest, TheUltimateImpersonationPlaysTheEpilogueWhateverTheRoomHolds)
{
    Enter(left);
    Step();
    world.ultimate = true;
    Step();
    EXPECT_EQ(Requested(1), Named("music/levels/epilogue"));
    EXPECT_EQ(Parameter(ALERT), 1.0f);
    state->recognizeUltimateImpersonation = false;
    // The hostile alert lasts 5 seconds by default, so this step lets it run out and the
    // background returns.
    Step(5);
    EXPECT_EQ(Requested(1), nullptr);
    EXPECT_EQ(Requested(0), Named("music/bg1"));
}

TEST_F(MusicStateTest, EmptyPlaylistsFallBackToTheRoomsActionsAndThenToNormalMusic)
{
    Make(false); // no drone track: that playlist is empty
    Put({100, 100}).threat = 3;
    Enter(left);
    Step();
    EXPECT_EQ(Requested(1), Named("music/fight"));
    Enter(right);
    // The braces pass an empty action list rather than the default one. With no special track
    // either, the background keeps playing although the hostile alert is on.
    Enter(left, {"music/bg1"}, {});
    Step();
    EXPECT_EQ(Requested(1), nullptr);
    EXPECT_EQ(Requested(0), Named("music/bg1"));
    EXPECT_TRUE(state->IsHostileAlert());
}

TEST_F(MusicStateTest, EnteringARoomEndsTheAlertAndStartsItsBackground)
{
    Put({100, 100}).threat = 2;
    Enter(left);
    Step();
    ASSERT_EQ(Requested(1), Named("music/fight"));
    Enter(right, {"music/bg2"});
    // Checked without a step in between: entering the room itself ends the alert and changes both
    // requests.
    EXPECT_FALSE(state->IsHostileAlert());
    EXPECT_EQ(Requested(1), nullptr);
    EXPECT_EQ(Requested(0), Named("music/bg2"));

    // An empty background list leaves the background silent.
    Enter(left, {}, {});
    bodies.clear();
    state->UpdateEnemies();
    Enter(right, {}, {});
    // Longer than the one second a new track may have to wait, so a pending one would have started
    // by now.
    Step(2);
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(MusicStateTest, ARoomCopyingTheMusicKeepsTheTrackPlaying)
{
    Enter(left, {"music/bg1"});
    Step(2);
    Sound* playing = music->Layer(0)->CurrentMusic();
    ASSERT_NE(playing, nullptr);
    state->MusifyChamber(&right); // copyMusicFromPrevious: the chamber hands over no lists
    Step();
    // Comparing the sound itself, not its description, shows that the track was not restarted.
    EXPECT_EQ(music->Layer(0)->CurrentMusic(), playing);
    EXPECT_FALSE(music->Layer(0)->IsScheduled());
}

TEST_F(MusicStateTest, MissingEventsLeaveAnEmptyEntryInARoomList)
{
    Lines lines;
    Enter(left, {"music/nowhere", " "}, {"music/fight"});
    // The blank name is dropped, while the unknown event keeps its place as a null entry. Two
    // names therefore leave a list of one.
    EXPECT_EQ(state->BackgroundMusic(), std::vector<SoundDescription*>{nullptr});
    EXPECT_FALSE(music->IsPlaying(0)); // drawn: the layer stops
    EXPECT_EQ(lines.Count("Could not find sound event: music/nowhere"), 1);
}

} // namespace
