/*
 * Gives game code one object through which to reach the audio library: it loads banks, turns event
 * names into descriptions, and plays them either as one-shots or as pooled Sound objects that the
 * caller steers afterwards. The system owns the descriptions in a table keyed by name, and callers
 * hand the raw pointers back to it when they want something played. Volume is kept separately for
 * three groups of buses: music, sounds and game sounds. The host works on the same state through
 * the ISoundSystem overrides, some of which just forward to the game's own methods.
 */
#pragma once
#include "engine/services/ISoundSystem.h"
#include "engine/objects/DisposableResource.h"
#include "engine/objects/ObjectPool.h"
#include "sound/Sound.h"
#include "sound/SoundDescription.h"
#include "sound/SoundPath.h"
#include "System.h"
#include "Vector2.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zividuz::Graphics {
class PixelBatch;
}

namespace Zividuz::Sounds {

// OCCLUDE is the zero value, so a value-initialised mode means occlusion. Music asks for
// DONT_OCCLUDE explicitly.
enum class SOUND_OCCLUSION_MODE : int32_t { OCCLUDE = 0, DONT_OCCLUDE = 1 };

// The game's front end to the audio layer: banks, volume buses, event lookup, one-shots, the
// pool of kept sounds, the listener, occlusion and the underwater effect. Main thread only.
class SoundSystem final : public Engine::DisposableResource, public Engine::ISoundSystem {
public:
    using MuffleTest = std::function<float(Framework::Vector2 muffledListenerPosition,
                                           Framework::Vector2 gameWorldSoundPosition)>;

    // The two factors are reciprocals, 1/16 and 16, and must change together: 160 pixels become 10
    // meters, and 10 meters become 160 pixels again.
    static constexpr float pixelsToMeters = 0.0625f;
    static constexpr float metersToPixels = 16.0f;
    static constexpr float listenerZPosition = 5.0f;
    static constexpr float physicsVelocityToSoundSystemVelocity = 3.75f;
    static constexpr int channelCount = 1024;
    static const SoundPath occlusionParameter;
    static const Audio::Attributes3D defaultAttributes;

    struct Options {
        std::string contentFolder = "Content";
        std::string modFolder; // empty: no mod is active
        Audio::OutputMode output = Audio::OutputMode::Device;
        bool refuseDevice = false; // tests of the deviceless path
    };

    explicit SoundSystem(Options options);
    ~SoundSystem() override;

    void LoadBank(const std::string& bankName, bool decompress);
    void InitializeUnderwaterEffect();
    void InitializeSoundBuses(const std::vector<std::string>& paths);
    void InitializeGameSoundBuses(const std::vector<std::string>& paths);
    void InitializeMusicBuses(const std::vector<std::string>& paths);
    float GetSampleLoadingProgress();

    SoundDescription* FindSoundDescription(const char* name);
    // Goes through c_str(), so a name with an embedded null character is looked up only as far as
    // that character.
    SoundDescription* FindSoundDescription(const std::string& name) { return FindSoundDescription(name.c_str()); }
    SoundDescription* TryFindingSoundDescription(const char* name);

    void PlayOneShot(Framework::Vector2 position, float volume, SoundDescription* sound);
    void PlayOneShot(Framework::Vector2 position, Framework::Vector2 velocity, float volume, SoundDescription* sound);
    // Never given a missing description: that is the caller's fault.
    Sound* CreateSound(SoundDescription* sound, SOUND_OCCLUSION_MODE occlusionMode);
    // The music layers clear canAutoRelease on their sounds so that this call passes them by.
    void ReleaseAllSounds();
    void SetUnderwater(bool state);
    bool IsEventPlaying(const Audio::EventInstance& instance) const;

    // Returns the position last set, not the separate listenerPosition field, so a caller reads
    // back its own write at once.
    Framework::Vector2 ListenerPosition() const { return newListenerPosition; }
    void SetListenerPosition(Framework::Vector2 position) { newListenerPosition = position; }
    float MusicVolume() const { return musicVolume; }
    float SoundVolume() const { return soundVolume; }
    float GameSoundVolume() const { return gameSoundVolume; }
    void SetMusicVolumeValue(float value);
    void SetSoundVolumeValue(float value);
    void SetGameSoundVolume(float value);
    // The two variants differ only in the unit they expect, which the type cannot show: a sound at
    // pixel (320, 160) is (20, 10) in meters.
    float TestMuffleInPixels(Framework::Vector2 unscaledSoundPosition) const;
    float TestMuffleInMeters(Framework::Vector2 scaledSoundPosition) const;

    void UpdateLowLevel() {}
    // A yellow 10 x 10 square with its top-left corner at the listener.
    void DrawDebug(Graphics::PixelBatch& pixels) const;
    int ActiveSounds() const { return activeSounds.Count(); }
    int AllocatedSounds() const { return activeSounds.TotalCount(); }
    bool UnderwaterEffectEnabled() const { return underwaterEffectEnabled; }
    Audio::System* Studio() const { return system; }
    const Audio::EventInstance& UnderwaterSound() const { return underwaterSound; }
    const Audio::EventInstance& WaterSnapshotInstance() const { return waterSnapshotInstance; }

    // The host's interface.
    void Update() override;
    // These forward to the game's own setters, so a volume set by the host and one set by the game
    // end up in the same place.
    void SetSoundVolume(float volume) override { SetSoundVolumeValue(volume); }
    void SetMusicVolume(float volume) override { SetMusicVolumeValue(volume); }
    void LeaveUnderwater() override { SetUnderwater(false); }
    // Overloads the lookups above but returns the engine's type by value. A std::string or const
    // char* argument picks the pointer versions, while a std::string_view lands here.
    Engine::SoundDescription FindSoundDescription(std::string_view name) override;
    void PlayOneShot(Framework::Vector2 position, float volume, Engine::SoundDescription sound) override;

    void AssertThrow(Audio::Result result) const;
    void Assert(Audio::Result result) const;

    // Takes the listener first and the sound second; both are Vector2, so swapped arguments would
    // still compile. Calling it while no function is assigned throws std::bad_function_call.
    MuffleTest muffleTest;
    Framework::Vector2 mufflingPosition;

protected:
    void DisposeManaged() override;

private:
    void InitializeVolumeBus(const char* category, std::vector<Audio::Bus>& buses, int& totalBuses,
                             const std::vector<std::string>& paths);
    static void SetVolumes(std::vector<Audio::Bus>& buses, int total, float volume);
    void SetMuffling(Framework::Vector2 position);
    void StartAndReleaseOneShot(const Audio::Attributes3D& attributes, float volume);
    bool StartUnderwaterPart(Audio::EventInstance& instance, const Audio::EventDescription& description);

    Options options;
    // Each count belongs to the bus list of the same group. InitializeVolumeBus takes both by
    // reference and SetVolumes takes them side by side, so neither should be changed alone.
    int totalMusicBuses = 0, totalSoundBuses = 0, totalGameSoundBuses = 0;
    std::vector<Audio::Bus> musicBuses, soundBuses, gameSoundBuses;
    Audio::System* system = nullptr;
    Audio::CoreSystem* lowLevelSystem = nullptr;
    Audio::EventDescription underwaterSoundDescription;
    Audio::EventInstance underwaterSound;
    Audio::EventInstance tmpInstance;
    Audio::Attributes3D listenerAttributes;
    Framework::Vector2 listenerPosition;
    Framework::Vector2 newListenerPosition;
    std::vector<Audio::Bank> banks;
    // Looked up by the caller's text without making a string of it.
    struct NameHash {
        using is_transparent = void;
        // A stored std::string key converts to a view too, so key and searched text hash alike.
        // The table also needs the transparent std::equal_to<> for such lookups.
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    // Held by unique_ptr so that the raw pointers handed out, such as those in the music
    // playlists, survive a rehash. Erasing an entry would leave them dangling.
    std::unordered_map<std::string, std::unique_ptr<SoundDescription>, NameHash, std::equal_to<>> soundDescriptions;
    // Declared after the descriptions and so destroyed before them, since members are destroyed in
    // reverse order.
    Engine::ObjectPool<Sound> activeSounds{100};
    Audio::EventDescription waterSnapshot;
    Audio::EventInstance waterSnapshotInstance;
    bool underwaterEffectEnabled = false;
    float musicVolume = 1.0f, soundVolume = 1.0f, gameSoundVolume = 1.0f;
};

} // namespace Zividuz::Sounds
