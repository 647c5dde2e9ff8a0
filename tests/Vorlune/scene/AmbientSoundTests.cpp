// Ambient sounds over the game's sound front end in pull mode.
#include "../sound/SoundFixture.h"

#include "scene/AmbientSound.h"

#include <gtest/gtest.h>

using namespace SoundTesting;
using Zividuz::Scene::AmbientSound;
using Zividuz::Sounds::Sound;

namespace {

// Only hum declares the occlusion parameter. Both events loop, so they keep playing until they are
// stopped, and no event is called missing, which gives the silent case.
inline const char* ambientBank = R"({"format": "VorluneBank", "version": 1, "events": [
  {"path": "event:/ambient_sounds/hum", "bus": "bus:/sounds", "loop": true, "fadeOut": 0.5,
   "parameters": [{"name": "occlusion", "minimum": 0, "maximum": 1, "default": 0}],
   "tracks": [{"sample": "long.wav", "loop": true}]},
  {"path": "event:/ambient_sounds/wind", "bus": "bus:/sounds", "loop": true, "fadeOut": 0.5,
   "tracks": [{"sample": "long.wav", "loop": true}]}
]})";

class AmbientSoundTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        // LoadBank names this file without the content folder and the extension, so the path here
        // and the name below must stay in step.
        WriteFile(root / "Content" / "Audio" / "Ambient.bank", ambientBank);
        Start();
        sound->LoadBank("Audio/Ambient", false);
        // Waits for the samples so that no test starts an event while they are still loading.
        sound->Studio()->WaitForSampleLoading();
    }
    // Gives every sound the same place, volume, distances and occlusion, so the tests can compare
    // against fixed numbers. The sound is returned before any event has been created for it.
    AmbientSound Make(const std::string& path, int32_t timeline = 250)
    {
        AmbientSound s;
        s.Initialize(nullptr, path, Framework::Vector3(160, 320, 16), 0.5f, 320, 0.25f, 0.75f, timeline);
        s.InitializeForLoad(sound.get());
        return s;
    }
    static Audio::PlaybackState State(const Audio::EventInstance& instance)
    {
        // Preset, so a query that writes nothing reads as STOPPED.
        Audio::PlaybackState state = Audio::PlaybackState::STOPPED;
        instance.GetPlaybackState(&state);
        return state;
    }
};

} // namespace

TEST_F(AmbientSoundTest, PreparingCreatesAnUnstartedEventWithTheSoundsSettings)
{
    AmbientSound hum = Make("hum");
    ASSERT_NE(hum.soundDescription, nullptr);
    hum.PrepareEvents();
    Sound* s = hum.playingSound.Value();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isOccluded); // the level gives the occlusion, not the front end
    EXPECT_EQ(State(s->instance), Audio::PlaybackState::STOPPED);
    // Pixels divided by 16: 160, 320 and 16 become 10, 20 and 1.
    EXPECT_EQ(s->attributes.position.x, 10);
    EXPECT_EQ(s->attributes.position.y, 20);
    EXPECT_EQ(s->attributes.position.z, 1);
    // A value that neither query should return, so a read that writes nothing fails the check.
    float value = -1;
    s->instance.GetParameterValue("occlusion", &value);
    EXPECT_EQ(value, 0.75f);
    s->instance.GetVolume(&value);
    EXPECT_EQ(value, 0.5f);
    // 80 and 320 pixels, in the front end's sixteenths.
    s->instance.GetProperty(Audio::EventProperty::MINIMUM_DISTANCE, &value);
    // The minimum is a fraction of the maximum: 0.25 × 320 = 80 pixels, and 80 / 16 = 5.
    EXPECT_EQ(value, 5);
    s->instance.GetProperty(Audio::EventProperty::MAXIMUM_DISTANCE, &value);
    EXPECT_EQ(value, 20);
    EXPECT_EQ(s->GetTimelinePosition(), 250);
}

TEST_F(AmbientSoundTest, AChambersSoundsStartTogetherFadeWhenPreparedAgainAndStopOnceWhenLeft)
{
    // The third name is not in the bank. It stays in the list to show that a sound without a
    // description does not disturb its neighbours.
    std::vector<AmbientSound> sounds{Make("hum"), Make("wind", 0), Make("missing")};
    EXPECT_EQ(sounds[2].soundDescription, nullptr);
    AmbientSound::PlayAll(sound.get(), sounds);
    Sound* hum = sounds[0].playingSound.Value();
    Sound* wind = sounds[1].playingSound.Value();
    ASSERT_TRUE(hum && wind);
    EXPECT_FALSE(sounds[2].playingSound.IsValid()); // silent, without an error
    sound->Update();
    EXPECT_EQ(State(hum->instance), Audio::PlaybackState::PLAYING);
    EXPECT_EQ(State(wind->instance), Audio::PlaybackState::PLAYING);

    // Activated again while playing: the old events fade out and fresh ones start.
    const Audio::EventInstance oldHum = hum->instance;
    AmbientSound::PlayAll(sound.get(), sounds);
    EXPECT_EQ(State(oldHum), Audio::PlaybackState::STOPPING);
    EXPECT_TRUE(hum->isReleased);
    Sound* freshHum = sounds[0].playingSound.Value();
    ASSERT_NE(freshHum, nullptr);
    // The old Sound was released but is not reused for the fresh event, so the two pointers must
    // differ.
    EXPECT_NE(freshHum, hum);

    // Leaving the chamber stops at once; a second time finds nothing to stop.
    const Audio::EventInstance playing = freshHum->instance;
    // The loop includes the missing sound, so deactivating one that never had an event has to work
    // too.
    for (AmbientSound& s : sounds)
        s.OnChamberDeactivate();
    // Unlike the restart above there is no fade: the event may be neither STOPPING nor PLAYING.
    EXPECT_NE(State(playing), Audio::PlaybackState::STOPPING);
    EXPECT_NE(State(playing), Audio::PlaybackState::PLAYING);
    EXPECT_TRUE(freshHum->isReleased);
    for (AmbientSound& s : sounds) {
        EXPECT_FALSE(s.playingSound.IsValid());
        s.OnChamberDeactivate();
        // After the first call the handle only has to be invalid; the second call must also leave
        // its pointer null.
        EXPECT_EQ(s.playingSound.sound, nullptr);
    }
}
