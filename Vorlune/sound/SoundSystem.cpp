/*
 * Owns the audio engine: it loads banks, caches event descriptions by name, plays one-shots that
 * nobody tracks and hands out pooled Sound objects. Update moves the listener, refreshes the
 * active sounds, pools those that ended and then steps the engine. Banks have to be loaded before
 * their events, buses and the underwater snapshot can be found. A failure passed to AssertThrow
 * ends the operation with a SoundException, while one passed to Assert is only logged.
 */
#include "sound/SoundSystem.h"

#include "engine/output/Out.h"
#include "sound/SoundException.h"
#include "graphics/PixelBatch.h"
#include "Wav.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Zividuz::Sounds {

using Engine::Out;

const SoundPath SoundSystem::occlusionParameter{"occlusion"};
const Audio::Attributes3D SoundSystem::defaultAttributes{};

SoundSystem::SoundSystem(Options o) : options(std::move(o))
{
    Out::InitStart("Initializing sound system...");
    Out::InitLine("Engine", "FMOD");
    // The layer is linked in: there are no native libraries to load by name.
    AssertThrow(Audio::System::Create(&system));
    system->SetOutputMode(options.output);
    system->ForceDeviceOpenFailure(options.refuseDevice);
    AssertThrow(system->GetCoreSystem(&lowLevelSystem));
    Out::InitLine("Speaker Mode", "STEREO");
    // FMOD takes the software format only before initialization, so this has to stay above
    // Initialize.
    lowLevelSystem->SetSoftwareFormat(0, Audio::SpeakerMode::STEREO, 0);
    Out::InitLine("Virtual Channels", channelCount);
    Out::InitLine("Init Flags", "NORMAL");
    Out::InitLine("Studio Flags", "NORMAL");
    const Audio::Result initialized =
        system->Initialize(channelCount, Audio::StudioInitFlags::NORMAL, Audio::InitFlags::NORMAL, nullptr);
    if (initialized != Audio::Result::OK) {
        // A constructor that throws gets no destructor call, so the system is released here before
        // AssertThrow raises the error.
        system->Release();
        system = nullptr;
        AssertThrow(initialized);
    }
    if (!system->GetDeviceError().empty())
        Out::Log("No sound device (" + system->GetDeviceError() + "): the game runs silent");
    listenerAttributes = defaultAttributes;
    // Fills the pool with 100 dead sounds up front, so CreateSound allocates only when no free one
    // is left.
    for (int i = 0; i < 100; ++i)
        activeSounds.AddDead(Engine::MakeOwned<Sound>(*this));
    Out::InitDone();
}

SoundSystem::~SoundSystem()
{
    if (!IsDisposed())
        Dispose();
}

// Clearing the pointers makes a second call harmless. The low-level system was obtained from
// system, so it gets no release of its own.
void SoundSystem::DisposeManaged()
{
    if (system)
        system->Release();
    system = nullptr;
    lowLevelSystem = nullptr;
}

void SoundSystem::AssertThrow(Audio::Result result) const
{
    if (result != Audio::Result::OK)
        throw SoundException(std::string("FMOD error: ") + Audio::ResultName(result));
}

void SoundSystem::Assert(Audio::Result result) const
{
    if (result != Audio::Result::OK)
        Out::Error("FMOD error:", Audio::ResultName(result));
}

void SoundSystem::LoadBank(const std::string& bankName, bool decompress)
{
    const std::string relative = bankName + ".bank";
    std::filesystem::path file = std::filesystem::absolute(std::filesystem::path(options.contentFolder) / relative);
    if (!options.modFolder.empty()) {
        // A file of the same name in the mod folder replaces the one in the content folder. The
        // error-code overload makes a failed check fall back to the content file instead of
        // throwing.
        const auto modFile = std::filesystem::path(options.modFolder) / relative;
        std::error_code ec;
        if (std::filesystem::is_regular_file(modFile, ec))
            file = std::filesystem::absolute(modFile);
    }
    Out::Log("[FMOD] Loading", file.string());
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec)
        throw std::filesystem::filesystem_error("Couldn't read the sound bank", file, ec);
    // Checked before the buffer is allocated, so an oversized bank is never read into memory. The
    // AssertThrow below always throws, as its argument is not OK.
    if (size > Audio::maxAudioFileBytes) {
        Out::Error("Bank \"" + file.string() + "\": larger than", Audio::maxAudioFileBytes, "bytes");
        AssertThrow(Audio::Result::ERR_FILE_BAD);
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw std::filesystem::filesystem_error("Couldn't read the sound bank", file,
                                                std::make_error_code(std::errc::io_error));
    Audio::Bank bank;
    const Audio::Result loaded =
        system->LoadBankMemory(bytes, file.string(), file.parent_path().string(),
                               decompress ? Audio::LoadBankFlags::DECOMPRESS_SAMPLES : Audio::LoadBankFlags::NORMAL, &bank);
    // Logs the engine's own detail first, because the exception carries only the result's name.
    if (loaded != Audio::Result::OK)
        Out::Error(system->GetLastError());
    AssertThrow(loaded);
    AssertThrow(bank.LoadSampleData());
    // Recorded only after both loads were accepted, so GetSampleLoadingProgress counts no bank
    // that failed here.
    banks.push_back(bank);
}

// Gives the share of banks whose samples are in: 2 loaded out of 4 gives 0.5. A bank whose state
// query fails is logged and ends the call with an exception.
float SoundSystem::GetSampleLoadingProgress()
{
    int loaded = 0;
    for (const Audio::Bank& bank : banks) {
        Audio::LoadingState state;
        const Audio::Result result = bank.GetSampleLoadingState(&state);
        if (result != Audio::Result::OK)
            Out::Error(bank.GetLoadingError());
        AssertThrow(result);
        if (state == Audio::LoadingState::LOADED)
            ++loaded;
    }
    return static_cast<float>(loaded) / static_cast<float>(banks.size());
}

void SoundSystem::InitializeUnderwaterEffect()
{
    // Stays false unless both the snapshot and the tone are found; SetUnderwater then does
    // nothing.
    underwaterEffectEnabled = false;
    if (system->GetEvent("snapshot:/Underwater", &waterSnapshot) != Audio::Result::OK) {
        Out::Error("Cannot find the underwater snapshot.");
        return;
    }
    if (system->GetEvent("event:/sounds/water/underwater", &underwaterSoundDescription) != Audio::Result::OK) {
        Out::Error("Cannot find the underwater tone sound.");
        return;
    }
    underwaterEffectEnabled = true;
}

void SoundSystem::InitializeVolumeBus(const char* category, std::vector<Audio::Bus>& buses, int& totalBuses,
                                      const std::vector<std::string>& paths)
{
    // Sized for all the paths, but found buses are packed at the front. If the second of three
    // paths is missing, the first and third land in slots 0 and 1, totalBuses is 2, and slot 2
    // stays an empty Bus that SetVolumes does not reach.
    buses.assign(paths.size(), Audio::Bus{});
    totalBuses = 0;
    for (const std::string& path : paths) {
        const std::string full = "bus:/" + path;
        Audio::Bus bus;
        const Audio::Result result = system->GetBus(full, &bus);
        if (result == Audio::Result::OK)
            buses[static_cast<std::size_t>(totalBuses++)] = bus;
        else
            Out::Error("Can't find", category, "bus\"", full, "\", error code:", Audio::ResultName(result));
    }
}

void SoundSystem::InitializeSoundBuses(const std::vector<std::string>& paths)
{
    InitializeVolumeBus("sounds", soundBuses, totalSoundBuses, paths);
}

void SoundSystem::InitializeGameSoundBuses(const std::vector<std::string>& paths)
{
    InitializeVolumeBus("game_sounds", gameSoundBuses, totalGameSoundBuses, paths);
}

void SoundSystem::InitializeMusicBuses(const std::vector<std::string>& paths)
{
    InitializeVolumeBus("music", musicBuses, totalMusicBuses, paths);
}

void SoundSystem::SetVolumes(std::vector<Audio::Bus>& buses, int total, float volume)
{
    for (int i = 0; i < total; ++i)
        buses[static_cast<std::size_t>(i)].SetVolume(volume);
}

void SoundSystem::SetMusicVolumeValue(float value)
{
    // An unchanged value is not sent again. Buses therefore need to be set up first: a value
    // stored before that reaches them only after a different one has been set. The two setters
    // below work the same way.
    if (value == musicVolume)
        return;
    musicVolume = value;
    SetVolumes(musicBuses, totalMusicBuses, value);
}

void SoundSystem::SetSoundVolumeValue(float value)
{
    if (value == soundVolume)
        return;
    soundVolume = value;
    SetVolumes(soundBuses, totalSoundBuses, value);
}

void SoundSystem::SetGameSoundVolume(float value)
{
    if (value == gameSoundVolume)
        return;
    gameSoundVolume = value;
    SetVolumes(gameSoundBuses, totalGameSoundBuses, value);
}

SoundDescription* SoundSystem::TryFindingSoundDescription(const char* name)
{
    if (!name)
        return nullptr;
    if (auto found = soundDescriptions.find(std::string_view(name)); found != soundDescriptions.end())
        return found->second.get();
    Audio::EventDescription event;
    // A miss is not cached, so an event whose bank is loaded later can still be found under the
    // same name.
    if (system->GetEvent(std::string("event:/") + name, &event) != Audio::Result::OK)
        return nullptr;
    // Held by unique_ptr, so the returned pointer stays valid while the map grows. The map owns
    // the description; callers only borrow it.
    auto made = std::make_unique<SoundDescription>(name, event);
    SoundDescription* result = made.get();
    soundDescriptions.emplace(name, std::move(made));
    return result;
}

SoundDescription* SoundSystem::FindSoundDescription(const char* name)
{
    SoundDescription* found = TryFindingSoundDescription(name);
    // A null name means no sound was asked for and is not reported.
    if (!found && name)
        Out::Error(std::string("Could not find sound event: ") + name);
    return found;
}

Engine::SoundDescription SoundSystem::FindSoundDescription(std::string_view name)
{
    return {FindSoundDescription(std::string(name))};
}

void SoundSystem::PlayOneShot(Framework::Vector2 position, float volume, Engine::SoundDescription sound)
{
    // The handle is a pointer to const while the overload takes a mutable one; the overload only
    // reads the description, and it ignores null.
    PlayOneShot(position, volume, const_cast<SoundDescription*>(static_cast<const SoundDescription*>(sound.handle)));
}

void SoundSystem::PlayOneShot(Framework::Vector2 position, float volume, SoundDescription* sound)
{
    if (!sound)
        return;
    // tmpInstance is shared by all one-shots, so each must be set up, started and released before
    // the next one overwrites it.
    sound->Description().CreateInstance(&tmpInstance);
    Audio::Attributes3D attributes = defaultAttributes;
    attributes.position = {position.X * pixelsToMeters, position.Y * pixelsToMeters, 0.0f};
    SetMuffling(position);
    StartAndReleaseOneShot(attributes, volume);
}

void SoundSystem::PlayOneShot(Framework::Vector2 position, Framework::Vector2 velocity, float volume,
                              SoundDescription* sound)
{
    if (!sound)
        return;
    sound->Description().CreateInstance(&tmpInstance);
    Audio::Attributes3D attributes = defaultAttributes;
    attributes.position = {position.X * pixelsToMeters, position.Y * pixelsToMeters, 0.0f};
    attributes.velocity = {velocity.X * physicsVelocityToSoundSystemVelocity,
                           velocity.Y * physicsVelocityToSoundSystemVelocity, 0.0f};
    SetMuffling(position);
    StartAndReleaseOneShot(attributes, volume);
}

// Works on tmpInstance, so the instance has to be created first. The muffling is sampled once: a
// one-shot keeps this value even if the listener moves while it plays.
void SoundSystem::SetMuffling(Framework::Vector2 position)
{
    if (muffleTest)
        tmpInstance.SetParameterValue(occlusionParameter.Str(), muffleTest(mufflingPosition, position));
}

// Place and volume are set before Start so that the first samples are already right. Releasing
// straight after Start lets FMOD free the instance when it stops, which is why nobody has to keep
// track of it.
void SoundSystem::StartAndReleaseOneShot(const Audio::Attributes3D& attributes, float volume)
{
    tmpInstance.Set3DAttributes(attributes);
    tmpInstance.SetVolume(volume);
    tmpInstance.Start();
    tmpInstance.Release();
}

// Returns a sound that is set up but not started. The caller has to release it in the end, because
// Update pools only released sounds.
Sound* SoundSystem::CreateSound(SoundDescription* sound, SOUND_OCCLUSION_MODE occlusionMode)
{
    if (!sound)
        throw Engine::EngineException("CreateSound was given no sound description");
    Sound* made = nullptr;
    if (!activeSounds.GetFree(made))
        made = activeSounds.Add(Engine::MakeOwned<Sound>(*this));
    // The order matters: OnRevive resets the attributes and flags of the previous life, and
    // UpdateOcclusionParameter needs both the new instance and the final isOccluded, since it
    // looks the parameter up on that instance.
    made->OnRevive();
    made->description = sound;
    sound->Description().CreateInstance(&made->instance);
    made->instance.SetVolume(1.0f);
    made->isOccluded = occlusionMode == SOUND_OCCLUSION_MODE::OCCLUDE;
    made->UpdateOcclusionParameter();
    return made;
}

void SoundSystem::Update()
{
    // Uses the distance moved since the last Update, so it has to be computed before
    // listenerPosition is overwritten.
    const Framework::Vector2 velocity = (newListenerPosition - listenerPosition) * physicsVelocityToSoundSystemVelocity;
    listenerPosition = newListenerPosition;
    listenerAttributes.position = {listenerPosition.X * pixelsToMeters, listenerPosition.Y * pixelsToMeters,
                                   listenerZPosition};
    listenerAttributes.velocity = {velocity.X, velocity.Y, 0.0f};
    system->SetListenerAttributes(0, listenerAttributes);
    int i = 0;
    while (i < activeSounds.Count()) {
        Sound* sound = activeSounds[i];
        // The index advances only when the sound stays, so whichever sound takes a returned one's
        // slot is updated in this pass too.
        if (sound->Update()) {
            Sound* takingPlace = nullptr;
            activeSounds.ReturnToPool(i, takingPlace);
            sound->OnReturnToPool();
        } else {
            ++i;
        }
    }
    // Runs last so that the listener and sound attributes set above take effect in this step. A
    // failure is logged and the game goes on.
    Assert(system->Update());
}

void SoundSystem::ReleaseAllSounds()
{
    // Walks backwards, so a return to the pool does not make the loop skip a sound it has yet to
    // visit.
    for (int i = activeSounds.Count() - 1; i >= 0; --i) {
        Sound* sound = activeSounds[i];
        // Sounds with canAutoRelease cleared survive this and remain their owner's to release.
        if (!sound->canAutoRelease)
            continue;
        sound->StopAndRelease();
        Sound* takingPlace = nullptr;
        activeSounds.ReturnToPool(i, takingPlace);
        // Pools the sound without waiting for the fade-out: handles to it stop resolving at once,
        // while the released instance fades in the engine.
        sound->OnReturnToPool();
    }
}

bool SoundSystem::IsEventPlaying(const Audio::EventInstance& instance) const
{
    Audio::PlaybackState state;
    if (!instance.IsValid() || instance.GetPlaybackState(&state) != Audio::Result::OK)
        return false;
    // A sound that is fading out counts as not playing, so diving again during the fade starts a
    // new instance.
    return state != Audio::PlaybackState::STOPPED && state != Audio::PlaybackState::STOPPING;
}

bool SoundSystem::StartUnderwaterPart(Audio::EventInstance& instance, const Audio::EventDescription& description)
{
    // The instance stopped before is let go here, so each dive does not leave one behind.
    instance.Release();
    const Audio::Result created = description.CreateInstance(&instance);
    Assert(created);
    if (created != Audio::Result::OK)
        return false;
    instance.Start();
    return true;
}

// Can be called repeatedly with the same state: only parts that are not playing are started, and
// only playing ones are stopped. The two parts are checked separately, so one that failed to start
// is tried again at the next call.
void SoundSystem::SetUnderwater(bool state)
{
    if (!underwaterEffectEnabled)
        return;
    const bool snapshotPlaying = IsEventPlaying(waterSnapshotInstance);
    const bool tonePlaying = IsEventPlaying(underwaterSound);
    if (!state) {
        if (snapshotPlaying) {
            // Fades out and is released at once; the engine frees it when the fade ends.
            waterSnapshotInstance.Stop(Audio::StopMode::ALLOWFADEOUT);
            waterSnapshotInstance.Release();
        }
        if (tonePlaying) {
            underwaterSound.Stop(Audio::StopMode::ALLOWFADEOUT);
            underwaterSound.Release();
        }
        return;
    }
    if (!snapshotPlaying)
        StartUnderwaterPart(waterSnapshotInstance, waterSnapshot);
    if (!tonePlaying)
        StartUnderwaterPart(underwaterSound, underwaterSoundDescription);
}

void SoundSystem::DrawDebug(Graphics::PixelBatch& pixels) const
{
    pixels.PutRect(listenerPosition.X, listenerPosition.Y, 10.0f, 10.0f, Framework::Color::Yellow());
}

// Measures from mufflingPosition, not from listenerPosition. Without a muffleTest the result is 0.
float SoundSystem::TestMuffleInPixels(Framework::Vector2 unscaledSoundPosition) const
{
    return muffleTest ? muffleTest(mufflingPosition, unscaledSoundPosition) : 0.0f;
}

float SoundSystem::TestMuffleInMeters(Framework::Vector2 scaledSoundPosition) const
{
    // The test works in pixels, so the position Sound::Update keeps in metres is scaled back
    // first.
    return TestMuffleInPixels(scaledSoundPosition * metersToPixels);
}

} // namespace Zividuz::Sounds
