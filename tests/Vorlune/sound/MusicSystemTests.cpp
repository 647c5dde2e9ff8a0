/*
 * Checks how the music system's two layers, background 0 and action 1, start, stop and resume
 * looping tracks, and how tracked parameters reach them. A request prepares a sound at once but
 * may only schedule its start, which a later update performs when the clock has passed the wait.
 * The tests therefore move a clock by hand and update the music before the sound system. Most use
 * a small bank written for the fixture; the last one loads the game's own banks and compares
 * rendered energy.
 */
#include "SoundFixture.h"

#include "engine/math/EngineRandom.h"
#include "engine/time/IEngineTime.h"
#include "sound/music/MusicSystem.h"
#include "TestSupport.h"

using namespace SoundTesting;
using namespace Zividuz::Sounds;
using Zividuz::MusicLayerType;
using Zividuz::MusicSystem;

namespace {

// Holds still until a test moves it, so the one-second wait between tracks can be met exactly.
struct Clock : Zividuz::Engine::IEngineTime {
    double Time() const override { return time; }
    int64_t ScaledDeltaTimeTicks() const override { return 166666; }
    double time = 100;
};

// Two looping tracks with the parameter "alert" driving a second, quiet-by-default layer of A.
inline const char* musicBank = R"({"format": "VorluneBank", "version": 1, "events": [
  {"path": "event:/music/a", "bus": "bus:/music", "loop": true, "fadeOut": 0.1,
   "parameters": [{"name": "kill"}, {"name": "alert"}],
   "tracks": [{"sample": "a.wav", "loop": true}, {"sample": "drums.wav", "loop": true}],
   "automation": [{"parameter": "alert", "target": "gain", "track": 1,
                   "points": [{"value": 0, "level": 0}, {"value": 1, "level": 1}]}]},
  {"path": "event:/music/b", "bus": "bus:/music", "loop": true,
   "parameters": [{"name": "alert"}], "tracks": [{"sample": "a.wav", "loop": true}]}
]})";

class MusicSystemTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        const auto audio = root / "Content" / "Audio";
        WriteFile(audio / "Music.bank", musicBank);
        WriteWav(audio / "Samples" / "a.wav", Sine(220, 0.5, 0.1));
        // The drums are written with 0.6 against 0.1 for the base track, so opening their layer
        // makes a difference that the peak test can measure.
        WriteWav(audio / "Samples" / "drums.wav", Sine(880, 0.5, 0.6));
        Start();
        sound->LoadBank("Audio/Music", false);
        sound->Studio()->WaitForSampleLoading();
        a = sound->FindSoundDescription("music/a");
        b = sound->FindSoundDescription("music/b");
        // Stops the setup when a track is missing, since the tests use both descriptions without
        // checking them.
        ASSERT_TRUE(a && b);
        music = std::make_unique<MusicSystem>(*sound, clock);
    }
    // The music system works on the sound system, so it goes while that still exists.
    void TearDown() override { music.reset(); }
    // Time moves before the music update, because that update decides whether a scheduled track is
    // due.
    void Step(double seconds)
    {
        clock.time += seconds;
        music->Update();
        sound->Update();
    }
    Sound* Current(int layer) { return music->Layer(layer)->CurrentMusic(); }
    Audio::PlaybackState State(Sound* s)
    {
        // Starting from STOPPED gives a defined answer even if the query writes nothing.
        Audio::PlaybackState state = Audio::PlaybackState::STOPPED;
        s->instance.GetPlaybackState(&state);
        return state;
    }
    Clock clock;
    SoundDescription* a = nullptr;
    SoundDescription* b = nullptr;
    std::unique_ptr<MusicSystem> music;
};

TEST_F(MusicSystemTest, ANewTrackIsPreparedAtOnceAndStartsASecondAfterTheLastStop)
{
    music->Play(MusicLayerType::BACKGROUND, a);
    Sound* first = Current(0);
    ASSERT_NE(first, nullptr);
    // Automatic release is off because the layer keeps using this sound. Music also must not be
    // muffled by walls like a sound placed in the level.
    EXPECT_FALSE(first->canAutoRelease);
    EXPECT_FALSE(first->isOccluded);
    Step(0); // nothing stopped before: no wait
    EXPECT_EQ(State(first), Audio::PlaybackState::PLAYING);

    music->Play(MusicLayerType::BACKGROUND, b);
    // Track A has a fade-out of 0.1, so right after the change it is stopping and not yet stopped.
    EXPECT_EQ(State(first), Audio::PlaybackState::STOPPING);
    Sound* second = Current(0);
    // The stop happened at time 100, so the next start is due at 101. The steps reach 100.5 and
    // 100.99, where the track still waits, and then 101, where it plays.
    Step(0.5);
    EXPECT_TRUE(music->Layer(0)->IsScheduled());
    Step(0.49);
    EXPECT_TRUE(music->Layer(0)->IsScheduled());
    Step(0.01);
    EXPECT_FALSE(music->Layer(0)->IsScheduled());
    EXPECT_EQ(State(second), Audio::PlaybackState::PLAYING);

    sound->ReleaseAllSounds(); // a level's sounds go, the music stays
    EXPECT_EQ(State(second), Audio::PlaybackState::PLAYING);
    EXPECT_EQ(Current(0), second);
}

TEST_F(MusicSystemTest, TheBackgroundResumesTheSameTrackWhereItStopped)
{
    music->Play(0, a);
    Step(0);
    // A value far from 0, so a resumed track cannot be mistaken for one that started over.
    Current(0)->SetTimelinePosition(42000);
    music->Stop(0);
    EXPECT_EQ(music->Layer(0)->TimelinePosition(), 42000);
    music->Play(0, a);
    // Resuming the same track does not shorten the wait: at 0.9 seconds it is still scheduled, and
    // at 1.0 it starts.
    Step(0.9);
    EXPECT_TRUE(music->Layer(0)->IsScheduled());
    Step(0.1);
    EXPECT_EQ(Current(0)->GetTimelinePosition(), 42000);
    // The stored position is used up by the resume and goes back to 0, so it cannot be applied a
    // second time.
    EXPECT_EQ(music->Layer(0)->TimelinePosition(), 0);

    // With another track in between, A starts from the beginning.
    Current(0)->SetTimelinePosition(42000);
    music->Play(0, b);
    music->Play(0, a);
    Step(1);
    EXPECT_EQ(Current(0)->GetTimelinePosition(), 0);

    // Asking again for the track already requested neither restarts it nor keeps a position.
    Sound* playing = Current(0);
    playing->SetTimelinePosition(5000);
    music->Play(0, b);
    music->Play(0, a);
    EXPECT_EQ(music->Layer(0)->TimelinePosition(), 0); // B was requested in between
    Step(1);
    playing = Current(0);
    // The track is already requested and playing, so the call must leave the same sound running
    // and remember no track to resume.
    music->Play(0, a);
    EXPECT_EQ(Current(0), playing);
    EXPECT_EQ(State(playing), Audio::PlaybackState::PLAYING);
    EXPECT_EQ(music->Layer(0)->TimelineMusic(), nullptr);
}

TEST_F(MusicSystemTest, TheActionLayerNeverResumes)
{
    // The same steps as for the background, on layer 1: the position is dropped and the track
    // starts at 0.
    music->Play(1, a);
    Step(0);
    Current(1)->SetTimelinePosition(42000);
    music->Stop(1);
    music->Play(1, a);
    Step(1);
    EXPECT_EQ(Current(1)->GetTimelinePosition(), 0);
}

TEST_F(MusicSystemTest, BlankNamesEmptyListsAndMissingEventsStopTheLayer)
{
    Lines lines;
    Zividuz::Engine::EngineRandom random(7);
    const std::vector<SoundDescription*> none;
    // Each round starts the track again and then stops it in a different way: a blank name, an
    // empty list, an unknown event.
    for (int round = 0; round < 3; ++round) {
        music->Play(0, "music/a");
        // From the second round on, the layer was stopped just before, so a full second has to
        // pass before the track can play.
        Step(1);
        ASSERT_TRUE(music->IsPlaying(0));
        if (round == 0)
            music->Play(0, "  ");
        else if (round == 1)
            music->PlayRandom(0, random, none);
        else
            music->Play(0, "music/missing");
        EXPECT_FALSE(music->IsPlaying(0)) << round;
        EXPECT_FALSE(music->IsPlaying());
    }
    // One of the three rounds asks for the unknown event, and that request is reported once.
    EXPECT_EQ(lines.Count("Could not find sound event: music/missing"), 1);
}

TEST_F(MusicSystemTest, LayersOutsideTheTwoAreIgnored)
{
    Zividuz::Engine::EngineRandom random(7);
    // The values next to the valid range of 0 to 1 on either side.
    for (int layer : {-1, 2}) {
        music->Play(layer, a);
        music->Play(layer, "music/a");
        music->PlayRandom(layer, random, {a});
        music->Stop(layer);
        EXPECT_FALSE(music->IsPlaying(layer));
        // The list holds a null entry, which must not be taken as a match for a layer that does
        // not exist.
        EXPECT_FALSE(music->IsPlayingList(layer, {nullptr}));
        EXPECT_EQ(music->Layer(layer), nullptr);
    }
    EXPECT_FALSE(music->IsPlaying());
    // The ignored requests must not have created sounds either.
    EXPECT_EQ(sound->ActiveSounds(), 0);
}

TEST_F(MusicSystemTest, TrackedParametersFollowEveryTrackOnEitherLayer)
{
    const SoundPath alert("alert"), kill("kill");
    int alertIndex = -1, killIndex = -1, again = -1;
    // Numbers are handed out from 0 in the order of registration, and the caller passes them back
    // to set values.
    music->TrackParameter(alert, alertIndex);
    music->TrackParameter(kill, killIndex);
    EXPECT_EQ(alertIndex, 0);
    EXPECT_EQ(killIndex, 1);

    // Set while nothing plays: applied when the next music starts, on either layer.
    music->SetParameter(alertIndex, 1.0f);
    music->SetParameter(killIndex, 0.25f);
    // Two numbers were given out, so 7 and -1 belong to no parameter. They must be ignored without
    // disturbing the stored values.
    music->SetParameter(7, 1.0f); // not a number handed out
    music->SetParameter(-1, 1.0f);
    music->Play(1, a);
    Step(0);
    EXPECT_FLOAT_EQ(Current(1)->GetParameter(alert), 1.0f);
    EXPECT_FLOAT_EQ(Current(1)->GetParameter(kill), 0.25f);
    // Track B lacks the second parameter. It has to start normally and still receive the one it
    // does declare.
    music->Play(0, b); // has "alert" only
    Step(0);
    EXPECT_FLOAT_EQ(Current(0)->GetParameter(alert), 1.0f);

    // Reaches the playing tracks on both layers directly, without an update in between.
    music->SetParameter(alertIndex, 0.5f);
    EXPECT_FLOAT_EQ(Current(0)->GetParameter(alert), 0.5f);
    EXPECT_FLOAT_EQ(Current(1)->GetParameter(alert), 0.5f);

    // Registering again gives the same number and resets the value everywhere.
    music->TrackParameter(alert, again);
    EXPECT_EQ(again, alertIndex);
    EXPECT_EQ(music->TrackedParameterCount(), 2);
    EXPECT_FLOAT_EQ(music->ParameterValue(alertIndex), 0.0f);
    EXPECT_FLOAT_EQ(Current(1)->GetParameter(alert), 0.0f);
}

TEST_F(MusicSystemTest, AParameterRegisteredWhileMusicPlaysReachesItAtOnce)
{
    music->Play(1, a);
    Step(0);
    const SoundPath kill("kill");
    int killIndex = -1;
    // The track was already playing before this parameter was known, so registration has to
    // connect it to the current sound too.
    music->TrackParameter(kill, killIndex);
    music->SetParameter(killIndex, 0.75f);
    EXPECT_FLOAT_EQ(Current(1)->GetParameter(kill), 0.75f);
    music->Stop(1); // the stopped layer no longer takes it
    // The value is stored although no layer plays, ready for the next track.
    music->SetParameter(killIndex, 0.5f);
    EXPECT_FLOAT_EQ(music->ParameterValue(killIndex), 0.5f);
}

TEST_F(MusicSystemTest, AlertAudiblyRaisesTheLayerItDrives)
{
    int alertIndex = -1;
    music->TrackParameter(SoundPath("alert"), alertIndex);
    music->Play(0, a);
    Step(0);
    // At alert 0 the automation holds the drums at level 0, so this stretch contains the base
    // track alone.
    Render(4800);
    const float calm = Peak(4800);
    music->SetParameter(alertIndex, 1.0f);
    sound->Update();
    Render(4800);
    const float alerted = Peak(4800);
    EXPECT_GT(calm, 0.05f);
    // With the drums at full level their 0.6 alone is more than three times the base track's 0.1.
    EXPECT_GT(alerted, calm * 3);
}

// The game's own banks: every music event carries the nine music parameters, and "alert"
// audibly raises the percussion layer it drives.
TEST(GameMusic, EveryTrackCarriesTheParametersAndAlertRaisesItsLayer)
{
    SoundSystem::Options o;
    o.contentFolder = (TestSupport::SourceDir() / "Content").string();
    // With pull output the mix comes from the Render calls below, so the test decides how much of
    // it is produced.
    o.output = Audio::OutputMode::Pull;
    SoundSystem sound(o);
    sound.LoadBank("Audio/MasterBank", false);
    sound.LoadBank("Audio/MasterBank.strings", false);
    sound.LoadBank("Audio/Sounds", false);
    sound.Studio()->WaitForSampleLoading();
    Clock clock;
    MusicSystem music(sound, clock);
    const char* names[] = {"enemies", "player_hurt", "hostile_count", "alert", "hostile_alert",
                           "kill", "upgrade", "progress", "system_progress"};
    int alert = -1, number = -1;
    // The number of the alert is the one needed later. The others share a variable that each call
    // overwrites.
    for (const char* name : names)
        music.TrackParameter(SoundPath(name), std::string(name) == "alert" ? alert : number);
    // Renders 96000 frames of two samples each and adds up the squares. The sum is not averaged,
    // so results compare only because each call renders the same length.
    auto energy = [&] {
        std::vector<float> out(2 * 96000);
        EXPECT_EQ(sound.Studio()->Render(out.data(), 96000), Audio::Result::OK);
        double sum = 0;
        for (float v : out)
            sum += double(v) * v;
        return sum;
    };
    for (const char* track : {"music/levels/menu", "music/levels/demo", "music/action/general_action_01",
                              "music/action/mech_action_01", "music/action/missile_tank_action_01",
                              "music/action/drone_action_01", "music/levels/epilogue"}) {
        music.Stop();
        // Longer than the one-second wait after a stop, so the single update below starts the new
        // track.
        clock.time += 2;
        music.Play(MusicLayerType::BACKGROUND, track);
        music.Update();
        Sound* playing = music.Layer(0)->CurrentMusic();
        ASSERT_NE(playing, nullptr) << track;
        for (const char* name : names)
            EXPECT_NE(playing->GetParameterIndex(SoundPath(name)), -1) << track << " " << name;
        // The previous track left the alert at 1, and a new track takes over the stored value. It
        // must go back to 0 before the calm measurement.
        music.SetParameter(alert, 0.0f);
        sound.Update();
        const double calm = energy();
        music.SetParameter(alert, 1.0f);
        playing->SetTimelinePosition(0); // the same stretch of the loop again
        sound.Update();
        const double alerted = energy();
        EXPECT_GT(calm, 0.0) << track;
        // Energy grows with the square of the level, so a factor of 1.3 means a rise of about 14
        // percent in amplitude.
        EXPECT_GT(alerted, calm * 1.3) << track;
    }
}

} // namespace
