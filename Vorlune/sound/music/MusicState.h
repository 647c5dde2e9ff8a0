#pragma once
#include "engine/objects/DisposableResource.h"
#include "engine/objects/Handle.h"
#include "engine/time/TimeTracker.h"
#include "Reflection.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz {
class MusicSystem;
}
namespace Zividuz::Engine {
class EngineRandom;
class ICameraChamber;
} // namespace Zividuz::Engine
namespace Zividuz::Physics {
class Body;
class PhysicsSystem;
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSystem;
} // namespace Zividuz::Sounds

namespace Zividuz::Gameplay {

// How long each music cue holds its parameter at 1, in seconds.
struct MusicConfiguration {
    float enemies = 5.0f;
    float alert = 5.0f;
    float hostileAlert = 5.0f;
    float playerHurt = 5.0f;
    float kill = 5.0f;
    float upgrade = 5.0f;
    float progress = 5.0f;
    static void Describe(Reflection::TypeBuilder<MusicConfiguration>& type);
};

// What the music state asks of the running level beyond the music: its physics, its random
// generator, the player's impersonation, and the brains, vehicles and affiliations of objects.
class IMusicStateWorld {
public:
    virtual ~IMusicStateWorld() = default;
    virtual Physics::PhysicsSystem& Physics() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    // The player impersonates someone with the ultimate flag.
    virtual bool IsPlayerInUltimateImpersonation() = 0;
    // The object's affiliation is aggressive toward the monsters.
    virtual bool IsAggressiveTowardMonsters(Engine::GameObject& obj) = 0;
    // Hostility and threat of the object's vehicle if it is one, else of its brain; false with
    // neither.
    virtual bool GetHostilityAndThreat(Engine::GameObject& obj, int& hostility, int& threat) = 0;
};

// The music director of a running level: the room's background and action music, the switch
// to action music when the room's enemies turn hostile, and the game's events as music
// parameters held at 1 for a configured time. Main thread only.
class MusicState final : public Engine::DisposableResource {
public:
    static constexpr std::string_view musicConfigurationFileName = "General/music_interaction.json";
    static const std::vector<std::string> mechActionPaths, missileTankActionPaths, droneActionPaths,
        ultimateImpersonationActionPaths;

    // contentRoot is the game's own content folder: the table is never taken from a mod.
    // tmpBodies is the world's scratch body list. Reads the table; its errors are not caught.
    MusicState(IMusicStateWorld& game, MusicSystem& music, Sounds::SoundSystem& sounds, const Engine::IEngineTime& clock,
               std::vector<Physics::Body*>& tmpBodies, std::filesystem::path contentRoot);

    void Update();
    void MusifyChamber(const Engine::ICameraChamber* newChamber);
    void MusifyChamber(const Engine::ICameraChamber* newChamber, std::vector<std::string> backgroundMusicNames,
                       std::vector<std::string> actionMusicNames);
    void NotifyKill() { kill.Set(); }
    void NotifyPlayerHurt() { playerHurt.Set(); }
    void NotifyProgress() { progress.Set(); }
    void NotifyUpgrade(int) { upgrade.Set(); }
    void UpdateEnemies() { enemiesUpdateScheduled = true; }
    void SetSystemProgress(int value);
    void Reload();
    std::string_view GetAssetFileName() const { return musicConfigurationFileName; }

    bool recognizeUltimateImpersonation = true;

    int ThreatLevel() const { return threatLevel; }
    int HostileCount() const { return hostileCount; }
    const MusicConfiguration& Configuration() const { return configuration; }
    bool IsHostileAlert() const { return !hostileAlert.IsFinished(); }
    bool IsKillRunning() const { return !kill.IsFinished(); }
    bool IsPlayerHurtRunning() const { return !playerHurt.IsFinished(); }
    bool IsEnemiesRunning() const { return !enemies.IsFinished(); }
    bool IsAlertRunning() const { return !alert.IsFinished(); }
    bool IsUpgradeRunning() const { return !upgrade.IsFinished(); }
    bool IsProgressRunning() const { return !progress.IsFinished(); }
    const std::vector<Sounds::SoundDescription*>& BackgroundMusic() const { return backgroundMusic; }
    const std::vector<Sounds::SoundDescription*>& ActionMusic() const { return actionMusic; }
    const std::vector<std::string>& BackgroundMusicNames() const { return backgroundMusicStrings; }
    const std::vector<std::string>& ActionMusicNames() const { return actionMusicStrings; }
    // A restored game's names, looked up at once; the room entered next plays them.
    void SetMusicNames(std::vector<std::string> backgroundMusicNames, std::vector<std::string> actionMusicNames);

protected:
    void DisposeManaged() override {}
    void DisposeUnmanaged() override {}

private:
    void DetectChamberEnemies();
    void UpdateEnemiesParameters();
    void UpdateActionState();
    void ProcessNormal();
    void LookUp(const std::vector<std::string>& names, std::vector<Sounds::SoundDescription*>& into);
    void FillPlaylist(const std::vector<std::string>& names, std::vector<Sounds::SoundDescription*>& into);

    IMusicStateWorld* game;
    MusicSystem* music;
    Sounds::SoundSystem* sounds;
    std::filesystem::path contentRoot;
    std::vector<std::string> backgroundMusicStrings, actionMusicStrings;
    std::vector<Sounds::SoundDescription*> backgroundMusic, actionMusic;
    std::vector<Sounds::SoundDescription*> mechPlaylist, missileTankPlaylist, dronePlaylist,
        ultimateImpersonationPlaylist;
    int threatLevel = 0;
    int hostileCount = 0;
    Engine::TimeTracker enemies, alert, hostileAlert, playerHurt, kill, upgrade, progress;
    bool enemiesUpdateScheduled = false;
    MusicConfiguration configuration;
    int enemiesIndex = -1, alertIndex = -1, hostileAlertIndex = -1, killIndex = -1, hostileCountIndex = -1,
        playerHurtIndex = -1, upgradeIndex = -1, progressIndex = -1, systemProgressIndex = -1;
    std::vector<Physics::Body*>* tmpBodies;
    std::vector<Engine::Handle<>> chamberEnemies;
    const Engine::ICameraChamber* currentChamber = nullptr;
};

} // namespace Zividuz::Gameplay
