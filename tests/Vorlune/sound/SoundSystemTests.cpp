/*
 * Tests the sound system as a whole: bank loading and its errors, volume groups, event lookup,
 * one-shots, the listener, the sound pool and the underwater effect. Most tests call Start and
 * then compare three things with known numbers: rendered audio, the count of live instances in the
 * layer, and the lines logged to the console. A live instance count that returns to its earlier
 * value shows that nothing was leaked. Loading tests create the system themselves, because Start
 * would already have loaded the banks.
 */
#include "SoundFixture.h"

#include "../graphics/BatchTestDoubles.h"
#include "sound/SoundException.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/PixelBatch.h"
#include "TestSupport.h"

#include <fstream>

using namespace SoundTesting;
using namespace Zividuz::Sounds;
using Framework::Vector2;

namespace {

TEST_F(SoundSystemTest, StartLogsItsSettingsLoadsTheBanksInOrderAndPoolsAHundredSounds)
{
    // Listening has to begin before Start, since the settings and load messages are printed during
    // it.
    Lines log;
    Start();
    // Some parts, such as "Engine", may turn up in more than one line, so at least one match is
    // asked for.
    for (const char* part : {"Initializing sound system...", "Engine", "FMOD", "Speaker Mode", "STEREO",
                             "Virtual Channels", "1024", "Init Flags", "Studio Flags", "NORMAL"})
        EXPECT_GE(log.Count(part), 1) << part << "\n" << log.All();
    const auto audio = std::filesystem::absolute(root / "Content" / "Audio");
    std::vector<std::string> loads;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    for (const auto& line : log.lines)
        if (line.rfind("[FMOD] Loading ", 0) == 0)
            loads.push_back(line);
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0], "[FMOD] Loading " + (audio / "MasterBank.bank").string());
    EXPECT_EQ(loads[1], "[FMOD] Loading " + (audio / "MasterBank.strings.bank").string());
    EXPECT_EQ(loads[2], "[FMOD] Loading " + (audio / "Sounds.bank").string());
    EXPECT_EQ(log.Count("ERROR"), 0) << log.All();
    // The pool is filled in advance: a hundred sounds exist and none is in use.
    EXPECT_EQ(sound->AllocatedSounds(), 100);
    EXPECT_EQ(sound->ActiveSounds(), 0);
    EXPECT_TRUE(sound->UnderwaterEffectEnabled());
}

TEST_F(SoundSystemTest, AModsSoundsBankReplacesTheContentOne)
{
    // The mod folder holds just a sounds bank and its sample, so the other two banks have to come
    // from the content folder.
    const auto mod = root / "Mod";
    WriteFile(mod / "Audio" / "Sounds.bank", R"({"format": "VorluneBank", "version": 1, "events": [
      {"path": "event:/modded", "tracks": [{"sample": "m.wav"}]}]})");
    WriteWav(mod / "Audio" / "Samples" / "m.wav", std::vector<int16_t>(480, 100));
    auto o = Options();
    o.modFolder = mod.string();
    Lines log;
    Start(o);
    EXPECT_EQ(log.Count("[FMOD] Loading " + std::filesystem::absolute(mod / "Audio" / "Sounds.bank").string()), 1);
    EXPECT_EQ(log.Count("[FMOD] Loading " + std::filesystem::absolute(root / "Content" / "Audio" / "MasterBank.bank").string()), 1);
    EXPECT_NE(sound->TryFindingSoundDescription("modded"), nullptr);
    // The mod's bank stands in for the whole file and is not merged with it, so the content bank's
    // events are gone.
    EXPECT_EQ(sound->TryFindingSoundDescription("game/plain"), nullptr);
}

TEST_F(SoundSystemTest, BadBanksRaiseTheirErrors)
{
    sound = std::make_unique<SoundSystem>(Options());
    // A missing file raises a file system error, not a SoundException: callers that catch only the
    // latter will not see it.
    EXPECT_THROW(sound->LoadBank("Audio/Missing", false), std::filesystem::filesystem_error);

    WriteFile(root / "Content" / "Audio" / "Bad.bank", R"({"format": "VorluneBank", "version": 1, "events": [
      {"path": "event:/x", "bus": "bus:/nowhere"}]})");
    Lines log;
    // Caught by hand because the message is checked too. The exception carries only the error
    // code, while the log names the bank, the event and the property.
    try {
        sound->LoadBank("Audio/Bad", false);
        FAIL() << "no exception";
    } catch (const SoundException& e) {
        EXPECT_STREQ(e.what(), "FMOD error: ERR_FORMAT");
    }
    EXPECT_EQ(log.Count("ERROR: Bank \""), 1) << log.All();
    EXPECT_EQ(log.Count("Bad.bank\": event \"event:/x\": property \"bus\": no bus \"bus:/nowhere\""), 1) << log.All();

    auto cut = Audio::WriteWav16(1, 48000, std::vector<int16_t>(100, 1));
    // 100 samples take 200 bytes of data. With 20 cut off the end, the data chunk claims more than
    // the file holds.
    cut.resize(cut.size() - 20);
    std::ofstream(root / "Content" / "Audio" / "Samples" / "cut.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    WriteFile(root / "Content" / "Audio" / "Cut.bank", R"({"format": "VorluneBank", "version": 1, "events": [
      {"path": "event:/cut", "tracks": [{"sample": "cut.wav"}]}]})");
    // The bank itself is sound, so loading it succeeds. The damaged sample is found in the
    // background and raises its error only when progress is asked for, hence the wait in between.
    sound->LoadBank("Audio/Cut", false);
    sound->Studio()->WaitForSampleLoading();
    EXPECT_THROW(sound->GetSampleLoadingProgress(), SoundException);
    EXPECT_EQ(log.Count("sample \"cut.wav\": chunk \"data\""), 1) << log.All();
}

TEST_F(SoundSystemTest, SampleLoadingProgressCountsLoadedBanks)
{
    sound = std::make_unique<SoundSystem>(Options());
    // With no bank loaded there is nothing to divide by, and the progress is not a number. A
    // loading screen must be ready for that.
    EXPECT_TRUE(std::isnan(sound->GetSampleLoadingProgress()));
    sound->LoadBank("Audio/MasterBank", false);
    sound->LoadBank("Audio/MasterBank.strings", false);
    // The first two banks must be finished before loading is held, or they might not count as
    // loaded.
    sound->Studio()->WaitForSampleLoading();
    // Holding keeps the third bank unfinished for certain: 2 of 3 banks give 0.6667. Without it
    // the answer would depend on timing.
    sound->Studio()->HoldSampleLoading(true);
    sound->LoadBank("Audio/Sounds", false);
    EXPECT_NEAR(sound->GetSampleLoadingProgress(), 0.6667f, 1e-4f);
    sound->Studio()->HoldSampleLoading(false);
    sound->Studio()->WaitForSampleLoading();
    EXPECT_EQ(sound->GetSampleLoadingProgress(), 1.0f);
}

TEST_F(SoundSystemTest, VolumeGroupsReachTheirFoundBusesOnlyOnChange)
{
    Start();
    Audio::Bus bus;
    sound->Studio()->GetBus("bus:/sounds", &bus);
    // Set directly on the bus, so the system does not know of it and still takes its own volume to
    // be 1.
    bus.SetVolume(0.3f);
    sound->SetSoundVolume(1.0f); // equal to the current volume: the layer is not asked
    EXPECT_FLOAT_EQ(BusVolume("bus:/sounds"), 0.3f);
    sound->SetSoundVolume(0.37f);
    EXPECT_FLOAT_EQ(BusVolume("bus:/sounds"), 0.37f);
    EXPECT_FLOAT_EQ(BusVolume("bus:/music"), 1.0f);
    sound->SetMusicVolume(0.8f);
    EXPECT_FLOAT_EQ(BusVolume("bus:/music"), 0.8f);
    // Each bus reports its own volume, so silencing the game sounds leaves the parent bus at 0.37.
    sound->SetGameSoundVolume(0.0f);
    EXPECT_FLOAT_EQ(BusVolume("bus:/sounds/game_sounds"), 0.0f);
    EXPECT_FLOAT_EQ(BusVolume("bus:/sounds"), 0.37f);

    Lines log;
    // Setting up a group again looks its buses up anew. The missing one is logged and left out,
    // and the one found after it still follows the volume.
    sound->InitializeMusicBuses({"nothing", "music"});
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.Count("ERROR: Can't find music bus\" bus:/nothing \", error code: ERR_EVENT_NOTFOUND"), 1) << log.All();
    // The new value differs from the 0.8 set above, so it does reach the bus.
    sound->SetMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(BusVolume("bus:/music"), 0.5f);
}

TEST_F(SoundSystemTest, EventLookupCachesFoundEventsOnly)
{
    Start();
    Lines log;
    SoundDescription* plain = sound->FindSoundDescription("game/plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Path(), "game/plain");
    // The second lookup returns the same object, so descriptions can be compared by pointer.
    EXPECT_EQ(sound->FindSoundDescription("game/plain"), plain);
    EXPECT_EQ(sound->FindSoundDescription("game/none"), nullptr);
    // Failed lookups are not remembered: asking twice logs twice, which the count of 2 below
    // relies on.
    EXPECT_EQ(sound->FindSoundDescription("game/none"), nullptr);
    EXPECT_EQ(log.Count("ERROR: Could not find sound event: game/none"), 2);
    // The cast picks the overload for C strings. A null name finds nothing and logs nothing, and
    // neither does TryFindingSoundDescription, so the log stays at two lines.
    EXPECT_EQ(sound->FindSoundDescription(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(sound->TryFindingSoundDescription("game/none"), nullptr);
    EXPECT_EQ(log.lines.size(), 2u);
    // 120000 samples at 48000 a second are 2.5 seconds.
    EXPECT_NEAR(sound->FindSoundDescription("game/long")->GetLength(), 2.5f, 1e-6f);

    // Through the host's interface: the same description, and a one-shot of it.
    Zividuz::Engine::ISoundSystem& host = *sound;
    const Zividuz::Engine::SoundDescription found = host.FindSoundDescription(std::string_view("game/plain"));
    EXPECT_EQ(found.handle, plain);
    // A host description for a missing event converts to false, so callers can test it directly.
    EXPECT_FALSE(host.FindSoundDescription(std::string_view("game/none")));
    host.PlayOneShot({}, 1.0f, found);
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), 1);
    // An empty description plays nothing: the count stays at the one instance from before.
    host.PlayOneShot({}, 1.0f, Zividuz::Engine::SoundDescription{});
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), 1);
}

TEST_F(SoundSystemTest, OneShotsTakeTheirOcclusionOnceAndEndFreed)
{
    Start();
    SoundDescription* occluded = sound->FindSoundDescription("game/occluded");
    const int live = sound->Studio()->GetLiveInstanceCount();
    // No test installed: the parameter keeps its default, 0 (clear).
    sound->PlayOneShot({16, 32}, 1.0f, occluded);
    // The sample is a constant 16384 of 32768, and at gain 1 its peak is 0.5.
    EXPECT_NEAR(Peak(480), 0.5f, 1e-3f);
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), live + 1);

    // Another chamber than the camera's (x beyond 100 pixels): muffled from its start on.
    Vector2 asked;
    sound->muffleTest = [&](Vector2, Vector2 at) {
        asked = at;
        return at.X > 100 ? 1.0f : 0.0f;
    };

    sound->PlayOneShot({200, 0}, {2, 0}, 1.0f, occluded);
    // The muffle test is asked in pixels, the same units the caller used, not in the layer's
    // metres.
    EXPECT_FLOAT_EQ(asked.X, 200.0f);
    const float muffled = Peak(480);
    // Full occlusion gives gain 0.25, so the new sound adds 0.5 * 0.25 = 0.125. Had it started
    // unmuffled, the first frames could have reached 1.
    EXPECT_NEAR(muffled, 0.5f + 0.125f, 1e-3f); // the clear one still plays beside it

    const int before = sound->Studio()->GetLiveInstanceCount();
    sound->PlayOneShot({0, 0}, 1.0f, sound->FindSoundDescription("game/plain"));
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), before + 1);
    // A one-shot is not kept in the pool. The layer frees it when its 480 frames are over, without
    // a call to the system's Update.
    Render(960);
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), before); // released at its start, freed at its end
    // A null description is ignored and creates no instance.
    sound->PlayOneShot({0, 0}, 1.0f, nullptr);
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), before);
}

// Every sound placed in the world may be muffled by another chamber: each 3-D event the game
// ships takes the occlusion parameter the sound system sets.
TEST_F(SoundSystemTest, EveryShippedWorldSoundTakesItsOcclusion)
{
    auto o = Options();
    o.contentFolder = (TestSupport::SourceDir() / "Content").string();
    Lines log;
    Start(o);
    std::ifstream in(TestSupport::SourceDir() / "Content" / "Audio" / "Sounds.bank");
    const std::string bank((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bank is searched as text, so this key must match the shipped file down to the space
    // after the colon.
    const std::string key = "\"path\": \"event:/";
    int checked = 0;
    // The loop has no step in its header because the body moves on before it can skip an event.
    for (size_t at = bank.find(key); at != std::string::npos;) {
        const size_t nameStart = at + key.size();
        const std::string name = bank.substr(nameStart, bank.find('"', nameStart) - nameStart);
        const size_t next = bank.find(key, nameStart);
        at = next;
        // The text from this event's name up to the next event's path is searched, so the flag
        // found belongs to this event. For the last event there is no next one, and substr stops
        // at the end of the text.
        if (bank.substr(nameStart, next - nameStart).find("\"is3D\": true") == std::string::npos)
            continue;
        SoundDescription* description = sound->TryFindingSoundDescription(name.c_str());
        ASSERT_NE(description, nullptr) << name;
        // Creation does not fail when the parameter is missing. It logs an error, and the log
        // check at the end catches that.
        Sound* made = sound->CreateSound(description, SOUND_OCCLUSION_MODE::OCCLUDE);
        ASSERT_NE(made, nullptr) << name;
        made->Release();
        ++checked;
    }
    // Guards the search itself: if the key no longer matched, the loop would check nothing and
    // pass.
    EXPECT_GE(checked, 80);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.All();
}

TEST_F(SoundSystemTest, ListenerFollowsInMetresWithItsVelocity)
{
    Start();
    sound->SetListenerPosition({32, 48});
    // The first update gives the system a position to measure from, and only the second shows a
    // velocity.
    sound->Update();
    sound->SetListenerPosition({48, 48});
    sound->Update();
    Audio::Attributes3D listener;
    sound->Studio()->GetListenerAttributes(0, &listener);
    EXPECT_FLOAT_EQ(listener.position.x, 3.0f);
    EXPECT_FLOAT_EQ(listener.position.y, 3.0f);
    EXPECT_FLOAT_EQ(listener.position.z, 5.0f);
    // The listener moved 16 pixels, or 1 metre, in one update, and 60 updates a second make 60
    // metres a second.
    EXPECT_FLOAT_EQ(listener.velocity.x, 60.0f);
    EXPECT_FLOAT_EQ(listener.velocity.y, 0.0f);
    // The listener stands at depth 5 and looks back towards the plane the sounds lie in. Up is
    // negative y because y grows downwards on the screen.
    EXPECT_FLOAT_EQ(listener.forward.z, -1.0f);
    EXPECT_FLOAT_EQ(listener.up.y, -1.0f);
}

TEST_F(SoundSystemTest, DebugDrawingMarksTheListener)
{
    Start();
    sound->SetListenerPosition({32, 48});
    sound->Update();
    Zividuz::Graphics::Testing::RecordingRenderer renderer;
    Zividuz::Graphics::BatchLayerManager layers;
    layers.CleanUp();
    // A layer is opened before the batch begins, as the batch draws into the layer manager's
    // current layer.
    layers.BeginLayer(Zividuz::Graphics::BatchLayer::UI_0);
    Zividuz::Graphics::PixelBatch pixels{renderer, nullptr, layers};
    pixels.Begin(Framework::Matrix::Identity());
    sound->DrawDebug(pixels);
    const auto v = pixels.QueuedVertices();
    // Each side is a line of two vertices, which makes 8. The first starts one pixel in from the
    // listener at (32, 48), and its row ends at 32 + 10 = 42.
    ASSERT_EQ(v.size(), 8u); // four sides
    EXPECT_EQ(v[0].Position.X, 33.0f);
    EXPECT_EQ(v[0].Position.Y, 49.0f);
    EXPECT_EQ(v[2].Position.X, 42.0f);
    EXPECT_EQ(v[0].Color, Framework::Color::Yellow());
    pixels.End();
}

TEST_F(SoundSystemTest, UpdateReclaimsEndedSoundsBySwappingAndLogsALayerFailure)
{
    Start();
    SoundDescription* plain = sound->FindSoundDescription("game/plain");
    SoundDescription* occluded = sound->FindSoundDescription("game/occluded");
    // The order matters. With the short sounds first and last, removing a brings c to index 0, and
    // an Update that then stepped on to index 1 would miss it.
    Sound* a = sound->CreateSound(plain, SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    Sound* b = sound->CreateSound(occluded, SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    Sound* c = sound->CreateSound(plain, SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    a->Start();
    b->Start();
    c->Start();
    a->Release();
    c->Release();
    Render(960); // both short sounds end; b loops
    sound->Update();
    EXPECT_EQ(sound->ActiveSounds(), 1);
    EXPECT_FALSE(a->IsValid());
    EXPECT_FALSE(c->IsValid()); // moved into a's place and reclaimed at the same index
    EXPECT_TRUE(b->IsValid());

    Lines log;
    // A failure in the layer is logged and not thrown, so the game loop goes on.
    sound->Studio()->FailNextUpdate(Audio::Result::ERR_INVALID_HANDLE);
    sound->Update();
    EXPECT_EQ(log.Count("ERROR: FMOD error: ERR_INVALID_HANDLE"), 1) << log.All();
}

TEST_F(SoundSystemTest, ReleaseAllSoundsSparesTheMusic)
{
    Start();
    SoundDescription* occluded = sound->FindSoundDescription("game/occluded");
    Sound* music = sound->CreateSound(occluded, SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    // This flag is what spares a sound from ReleaseAllSounds. Whoever clears it has to release the
    // sound themselves.
    music->canAutoRelease = false;
    music->Start();
    Sound* other = sound->CreateSound(occluded, SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    other->Start();
    // Never started, to show that idle sounds are reclaimed too.
    Sound* third = sound->CreateSound(occluded, SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    sound->ReleaseAllSounds();
    EXPECT_EQ(sound->ActiveSounds(), 1);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(other->IsValid());
    EXPECT_FALSE(third->IsValid());
}

TEST_F(SoundSystemTest, UnderwaterStartsOnceStopsWithFadeAndMuffles)
{
    Start();
    // Sums the squared steps between neighbouring samples of the left channel. Fast changes give
    // large steps and slow ones small steps, so the sum tells how much high tone is left. It
    // starts at index 2 to have a sample before it.
    auto highEnergy = [&] {
        const auto out = Render(4800);
        double sum = 0;
        for (std::size_t f = 2; f < out.size(); f += 2)
            sum += (out[f] - out[f - 2]) * (out[f] - out[f - 2]);
        return sum;
    };
    Sound* game = sound->CreateSound(sound->FindSoundDescription("game/bright"), SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    game->Start();
    const double dry = highEnergy();
    // Back to the start, so both measurements hear the same stretch of the sample.
    game->SetTimelinePosition(0);

    const int live = sound->Studio()->GetLiveInstanceCount();
    sound->SetUnderwater(true);
    const auto snapshot = sound->WaterSnapshotInstance();
    const auto tone = sound->UnderwaterSound();
    // Asking for the state it is already in must not start a second pair. The two instances
    // counted below are the snapshot and the tone.
    sound->SetUnderwater(true);
    EXPECT_EQ(sound->WaterSnapshotInstance(), snapshot);
    EXPECT_EQ(sound->UnderwaterSound(), tone);
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), live + 2);
    // Halving the volume alone would leave a quarter of the energy, so a limit of a tenth is met
    // only if the low-pass works as well. The 110 Hz tone adds very little to the sum.
    EXPECT_LT(highEnergy(), dry * 0.1);

    sound->SetUnderwater(false);
    Audio::PlaybackState state;
    // The handle stays usable after the stop, which lets the fade be observed.
    sound->UnderwaterSound().GetPlaybackState(&state);
    EXPECT_EQ(state, Audio::PlaybackState::STOPPING);
    // 9600 frames are 0.2 seconds, twice the 0.1 second fades of the snapshot and the tone.
    Render(9600);
    // Both stopped instances were released, so they are gone after their fade.
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), live);
    // An instance left behind by each dive would add up and show in the final count.
    for (int dive = 0; dive < 3; ++dive) {
        sound->SetUnderwater(true);
        sound->SetUnderwater(false);
        Render(9600);
    }
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), live);
}

TEST_F(SoundSystemTest, MissingUnderwaterEventsDisableTheEffect)
{
    for (const bool snapshotMissing : {true, false}) {
        const auto audio = root / "Content" / "Audio";
        if (snapshotMissing) {
            WriteFile(audio / "MasterBank.bank", R"({"format": "VorluneBank", "version": 1,
              "buses": [{"path": "bus:/sounds"}, {"path": "bus:/sounds/game_sounds"}, {"path": "bus:/music"}]})");
        } else {
            // The first pass wrote a master bank without the snapshot, so the full one is put back
            // and only the tone is missing now.
            WriteFile(audio / "MasterBank.bank", masterBank);
            std::string sounds = soundsBank;
            // 23 is the length of "sounds/water/underwater", so the whole path is replaced and the
            // event exists only under another name.
            sounds.replace(sounds.find("sounds/water/underwater"), 23, "sounds/water/elsewhere");
            WriteFile(audio / "Sounds.bank", sounds);
        }
        // Declared inside the loop, so each pass counts only its own messages.
        Lines log;
        Start();
        EXPECT_EQ(log.Count(snapshotMissing ? "ERROR: Cannot find the underwater snapshot."
                                            : "ERROR: Cannot find the underwater tone sound."),
                  1)
            << log.All();
        EXPECT_FALSE(sound->UnderwaterEffectEnabled());
        const int live = sound->Studio()->GetLiveInstanceCount();
        // With the effect disabled, both calls do nothing, and callers need not check first.
        sound->SetUnderwater(true);
        sound->SetUnderwater(false);
        EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), live);
        // The system is taken down before the next pass rewrites its bank files.
        sound.reset();
    }
}

TEST_F(SoundSystemTest, WithoutADeviceTheGameRunsSilentAndTimeMoves)
{
    auto o = Options();
    o.output = Audio::OutputMode::Device;
    o.refuseDevice = true;
    Lines log;
    Start(o);
    EXPECT_EQ(log.Count("No sound device (the device was refused for a test): the game runs silent"), 1) << log.All();
    // Running without a device is reported as a notice, not as an error.
    EXPECT_EQ(log.Count("ERROR"), 0);
    sound->PlayOneShot({}, 1.0f, sound->FindSoundDescription("game/plain"));
    // Nobody pulls audio here, so the test waits in real time: at most 200 turns of 5 ms, about a
    // second, for a sound of 10 ms. The loop ends early once the instance is freed.
    for (int n = 0; n < 200 && sound->Studio()->GetLiveInstanceCount() > 0; ++n) {
        usleep(5000);
        sound->Update();
    }
    EXPECT_EQ(sound->Studio()->GetLiveInstanceCount(), 0);
}

} // namespace
