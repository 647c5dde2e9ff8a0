#include "SoundFixture.h"

#include "engine/errors/EngineException.h"
#include "sound/SoundSource.h"

using namespace SoundTesting;
using namespace Zividuz::Sounds;
using Framework::Vector2;

namespace {

// Keeps the arguments of each call so a test can compare them one by one. The description and
// sieve pointers are stored as given and not owned.
struct AIRecord : IAISoundPropagation {
    struct Call {
        Vector2 position, velocity;
        float volume, attenuation;
        SoundDescription* description;
        AISoundType type;
        bool isSilent;
        IAISoundSieve* sieve;
    };
    std::vector<Call> calls;
    void PlayOneShot(Vector2 position, Vector2 velocity, float volume, float aiAttenuation, SoundDescription* d,
                     AISoundType type, bool isSilent, IAISoundSieve* sieve) override
    {
        calls.push_back({position, velocity, volume, aiAttenuation, d, type, isSilent, sieve});
    }
};

class SoundSourceTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        Start();
        plain = sound->FindSoundDescription("game/plain");
        looping = sound->FindSoundDescription("game/occluded");
        longer = sound->FindSoundDescription("game/long");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers unchecked.
        ASSERT_TRUE(plain && looping && longer);
    }
    Audio::PlaybackState State(Sound* s)
    {
        // No test here expects STARTING, so a query that leaves the value untouched is noticed.
        Audio::PlaybackState state = Audio::PlaybackState::STARTING;
        s->instance.GetPlaybackState(&state);
        return state;
    }
    SoundDescription* plain = nullptr;
    SoundDescription* looping = nullptr;
    SoundDescription* longer = nullptr;
    AIRecord ai;
};

TEST_F(SoundSourceTest, AStaleHandleNeverResolvesAgain)
{
    Sound* s = sound->CreateSound(plain, SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    const SoundHandle handle(s);
    EXPECT_EQ(handle.Value(), s);
    s->Start();
    s->Release();
    // The sample lasts 480 frames, so 960 take the sound past its end. It is already released, and
    // the next Update can reclaim it.
    Render(960);
    sound->Update();
    EXPECT_FALSE(handle.IsValid());
    // The pool hands out the same address again. A handle that compared only the pointer would now
    // resolve to the new owner's sound.
    Sound* again = sound->CreateSound(plain, SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    EXPECT_EQ(again, s); // the same object, live for another owner
    EXPECT_EQ(handle.Value(), nullptr);
    EXPECT_FALSE(SoundHandle::NULL_HANDLE.IsValid());
}

TEST_F(SoundSourceTest, PlayingAgainFadesTheFirstSoundAndReclaimsItOnceStopped)
{
    SoundSource source(*sound, &ai);
    source.PlaySound(longer, {16, 16}, {1, 0});
    Sound* first = source.RealSound().Value();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->attributes.position.x, 1.0f);
    // One pixel a frame is 60 pixels a second, and 60 / 16 = 3.75 metres a second.
    EXPECT_FLOAT_EQ(first->attributes.velocity.x, 3.75f);
    // The replaced sound is released at once but keeps playing through its fade-out, so for a
    // while two sounds are active.
    source.PlaySound(longer);
    Sound* second = source.RealSound().Value();
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->IsReleased());
    EXPECT_EQ(State(first), Audio::PlaybackState::STOPPING);
    sound->Update();
    EXPECT_TRUE(first->IsValid()); // still fading
    EXPECT_EQ(sound->ActiveSounds(), 2);
    // The fade lasts 4800 frames, and the extra 480 carry the instance safely past its end.
    Render(4800 + 480);
    sound->Update();
    EXPECT_FALSE(first->IsValid());
    EXPECT_EQ(sound->ActiveSounds(), 1);
    EXPECT_TRUE(source.IsPlaying(longer));
    EXPECT_FALSE(source.IsPlaying(plain));
}

TEST_F(SoundSourceTest, UpdateDropsAStoppedSound)
{
    SoundSource source(*sound, nullptr);
    source.PlaySound(plain, {0, 0}, {0, 0});
    // The source passes its position on to the sound: 32 pixels become 2 metres.
    source.Update({32, 0}, {0, 0});
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.RealSound().Value()->attributes.position.x, 2.0f);
    Render(960);
    // The source notices here that its sound has ended and gives it up. The system's Update below
    // then finds it released and reclaims it.
    source.Update({48, 0});
    EXPECT_FALSE(source.IsPlaying());
    sound->Update();
    EXPECT_EQ(sound->ActiveSounds(), 0);

    source.PlaySound(plain);
    // StopNow has no fade to wait for, so the source drops the sound without a frame being
    // rendered.
    source.StopNow();
    source.Update();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SoundSourceTest, ParametersByNameAndIndex)
{
    SoundSource source(*sound, nullptr);
    const SoundPath speed("speed");
    // Without a sound the source answers -1 and 0 instead of failing.
    EXPECT_EQ(source.GetParameterIndex(speed), -1);
    EXPECT_EQ(source.GetParameter(speed), 0.0f);
    source.PlaySound(looping);
    EXPECT_EQ(source.GetParameterIndex(speed), 1);
    EXPECT_EQ(source.GetParameterIndex(SoundPath("unknown")), -1);
    source.SetParameter(1, 0.75f);
    EXPECT_FLOAT_EQ(source.GetParameter(speed), 0.75f);
    // An index of -1 is ignored when writing and reads as 0, so the result of a failed lookup can
    // be passed straight on. The earlier 0.75 stays.
    source.SetParameter(-1, 0.25f);
    EXPECT_FLOAT_EQ(source.GetParameter(1), 0.75f);
    source.SetParameter(speed, 0.5f);
    EXPECT_FLOAT_EQ(source.GetParameter(1), 0.5f);
    EXPECT_EQ(source.GetParameter(-1), 0.0f);
}

TEST_F(SoundSourceTest, DelayedSoundsStartAtTheGivenTime)
{
    SoundSource source(*sound, nullptr);
    // Seconds are cut down to whole milliseconds, not rounded: 0.0019 seconds is 1.9 ms and starts
    // at 1.
    for (const auto& [seconds, ms] : {std::pair{1.5f, 1500}, std::pair{0.0019f, 1}}) {
        // This creates the sound without starting it. On the second pass it also takes the place
        // of the sound from the first.
        source.PlaySoundDelayed(longer, {0, 0}, {0, 0});
        Sound* s = source.RealSound().Value();
        EXPECT_EQ(State(s), Audio::PlaybackState::STOPPED);
        source.StartSound(seconds);
        EXPECT_EQ(State(s), Audio::PlaybackState::PLAYING);
        EXPECT_EQ(s->GetTimelinePosition(), ms);
    }
}

TEST_F(SoundSourceTest, PlaySoundAITellsTheListenersAndPlaysItsOwnSound)
{
    SoundSource source(*sound, &ai);
    source.PlaySound(longer);
    Sound* old = source.RealSound().Value();
    source.PlaySoundAI(plain, {32, 64}, {2, 3}, 0.1f, AISoundType::TERRIFYING);
    ASSERT_EQ(ai.calls.size(), 1u);
    const auto& call = ai.calls[0];
    EXPECT_EQ(call.position, Vector2(32, 64));
    // The velocity goes only to the source's own sound, where 3 pixels a frame become 3 * 3.75 =
    // 11.25. The listener is told of a sound at rest.
    EXPECT_EQ(call.velocity, Vector2(0, 0));
    EXPECT_EQ(call.volume, 1.0f);
    EXPECT_EQ(call.attenuation, 0.1f);
    EXPECT_EQ(call.description, plain);
    EXPECT_EQ(call.type, AISoundType::TERRIFYING);
    EXPECT_TRUE(call.isSilent);
    EXPECT_EQ(call.sieve, nullptr);
    EXPECT_TRUE(old->IsReleased());
    EXPECT_TRUE(source.IsPlaying(plain));
    EXPECT_FLOAT_EQ(source.RealSound().Value()->attributes.velocity.y, 11.25f);

    // A missing description gives up the old sound, keeps none and tells no one.
    source.PlaySoundAI(nullptr, 1.0f, AISoundType::ENVIRONMENT);
    EXPECT_EQ(ai.calls.size(), 1u);
    EXPECT_FALSE(source.IsPlaying());
    source.PlaySound(plain);
    source.PlaySoundDelayed(nullptr, {}, {});
    EXPECT_FALSE(source.IsPlaying());
    // A source accepts a null description, but creating a sound directly from one throws.
    EXPECT_THROW(sound->CreateSound(nullptr, SOUND_OCCLUSION_MODE::OCCLUDE), Zividuz::Engine::EngineException);
}

TEST_F(SoundSourceTest, OccludedSoundsFollowTheMuffleTestEveryUpdate)
{
    int asked = 0;
    sound->muffleTest = [&](Vector2, Vector2 at) {
        ++asked;
        return at.X > 100 ? 1.0f : 0.0f;
    };
    Sound* quiet = sound->CreateSound(looping, SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    quiet->Start();
    sound->Update();
    EXPECT_EQ(asked, 0);
    // This sound loops and would not end by itself, so it is stopped as well as released.
    quiet->StopNow();
    quiet->Release();

    SoundSource source(*sound, nullptr);
    source.PlaySound(looping, {16, 0}, {0, 0});
    sound->Update();
    EXPECT_EQ(source.GetParameter(SoundSystem::occlusionParameter), 0.0f);
    // The source first moves the sound, and the system's Update then asks the muffle test about
    // the new place. 200 lies beyond 100, so the answer is 1.
    source.Update({200, 0});
    sound->Update();
    EXPECT_EQ(source.GetParameter(SoundSystem::occlusionParameter), 1.0f);
    source.Update({16, 0});
    sound->Update();
    EXPECT_EQ(source.GetParameter(SoundSystem::occlusionParameter), 0.0f);

    Lines log;
    // The event has no occlusion parameter, so the request is dropped with one error at creation.
    // Later updates neither ask about this sound nor log again.
    Sound* lacking = sound->CreateSound(plain, SOUND_OCCLUSION_MODE::OCCLUDE);
    EXPECT_FALSE(lacking->isOccluded);
    EXPECT_EQ(log.Count("ERROR: event:/game/plain doesn't have the 'occlusion' parameter"), 1) << log.All();
    const int before = asked;
    lacking->Start();
    sound->Update();
    EXPECT_EQ(asked, before + 1); // the looping source only
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SoundSourceTest, DeadSoundsAnswerDefaultsAndDistancesAreScaled)
{
    Sound* s = sound->CreateSound(looping, SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    s->SetMinMaxDistance(16, 320);
    float value = 0;
    s->instance.GetProperty(Audio::EventProperty::MINIMUM_DISTANCE, &value);
    EXPECT_FLOAT_EQ(value, 1.0f);
    s->instance.GetProperty(Audio::EventProperty::MAXIMUM_DISTANCE, &value);
    EXPECT_FLOAT_EQ(value, 20.0f);
    s->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(s->Volume(), 0.5f);
    s->SetParameter(SoundSystem::occlusionParameter, 0.5f);
    EXPECT_FLOAT_EQ(s->GetParameter(SoundSystem::occlusionParameter), 0.5f);
    // The pooled object outlives its release, so the old pointer can still be called. What it must
    // not do is reach the instance it had.
    sound->ReleaseAllSounds();
    EXPECT_FALSE(s->IsValid());
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->GetParameterIndex(SoundSystem::occlusionParameter), -1);
    EXPECT_EQ(s->GetParameter(0), 0.0f);
    s->SetParameter(0, 1.0f); // nothing reaches the layer
}

TEST_F(SoundSourceTest, ThePoolGrowsAndNoSoundMoves)
{
    std::vector<Sound*> made;
    // The pool starts with 100 sounds, so the 101st makes it grow while earlier pointers are in
    // use. Moving a sound then would leave those pointers dangling.
    for (int i = 0; i < 150; ++i)
        made.push_back(sound->CreateSound(plain, SOUND_OCCLUSION_MODE::DONT_OCCLUDE));
    EXPECT_EQ(sound->ActiveSounds(), 150);
    EXPECT_GE(sound->AllocatedSounds(), 150);
    const SoundHandle first(made[0]);
    const uint32_t generation = made[0]->generation;
    EXPECT_EQ(first.Value(), made[0]);
    EXPECT_EQ(made[0]->generation, generation);
    // None of these sounds was started, yet all are reclaimed here without a call to Update.
    sound->ReleaseAllSounds();
    EXPECT_EQ(sound->ActiveSounds(), 0);
    EXPECT_FALSE(first.IsValid());
}

} // namespace
