/*
 * Decides which music a room plays and feeds the game's events to it as parameters. Entering a
 * room looks up its track names, collects its aggressive creatures and picks a track. From then on
 * each Update judges those creatures again, which may start the alert timers and raise the threat
 * level; the hostile alert then chooses between the action and the background layer. Last, the
 * timers are turned into parameter values of 0 or 1 for the MusicSystem, so the judging has to
 * come before both the choice of layer and the parameters.
 */
#include "sound/music/MusicState.h"

#include "engine/camera/ICameraLevel.h"
#include "engine/content/JsonUtils.h"
#include "engine/input/Controller.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "sound/music/MusicSystem.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundPath.h"
#include "sound/SoundSystem.h"
#include "physics/Body.h"
#include "physics/PhysicsSystem.h"
#include "VorluneModule.h"

#include <algorithm>
#include <cctype>

namespace Zividuz::Gameplay {

namespace {

// Kept as ints because MusicSystem addresses its layers by index. Its constructor decides by
// position which layer is resumable, so the enum values have to agree with that order.
constexpr int background = static_cast<int>(MusicLayerType::BACKGROUND);
constexpr int action = static_cast<int>(MusicLayerType::ACTION);

bool IsBlank(const std::string& name)
{
    // all_of is true for an empty range, so an empty name counts as blank. The cast is needed
    // because isspace is undefined for negative char values other than EOF.
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// A cue is a switch, not a fade: 1 while its timer runs and 0 from the moment it has finished.
float Cue(const Engine::TimeTracker& timer) { return timer.IsFinished() ? 0.0f : 1.0f; }

} // namespace

void MusicConfiguration::Describe(Reflection::TypeBuilder<MusicConfiguration>& type)
{
    type.Name("Zividuz.Gameplay.MusicConfiguration", vorluneModule);
    type.Field("enemies", &MusicConfiguration::enemies);
    type.Field("alert", &MusicConfiguration::alert);
    type.Field("hostileAlert", &MusicConfiguration::hostileAlert);
    type.Field("playerHurt", &MusicConfiguration::playerHurt);
    type.Field("kill", &MusicConfiguration::kill);
    type.Field("upgrade", &MusicConfiguration::upgrade);
    type.Field("progress", &MusicConfiguration::progress);
}

// The four lists feed the playlists that UpdateActionState picks for threat levels 4, 5, 3 and 6,
// in this order.
const std::vector<std::string> MusicState::mechActionPaths{"music/action/mech_action_01"};
const std::vector<std::string> MusicState::missileTankActionPaths{"music/action/missile_tank_action_01"};
const std::vector<std::string> MusicState::droneActionPaths{"music/action/drone_action_01"};
const std::vector<std::string> MusicState::ultimateImpersonationActionPaths{"music/levels/epilogue"};

MusicState::MusicState(IMusicStateWorld& game, MusicSystem& music, Sounds::SoundSystem& sounds,
                       const Engine::IEngineTime& clock, std::vector<Physics::Body*>& tmpBodies,
                       std::filesystem::path contentRoot)
    : game(&game), music(&music), sounds(&sounds), contentRoot(std::move(contentRoot)), enemies(clock, 1.0f),
      alert(clock, 1.0f), hostileAlert(clock, 1.0f), playerHurt(clock, 1.0f), kill(clock, 1.0f), upgrade(clock, 1.0f),
      progress(clock, 1.0f), tmpBodies(&tmpBodies)
{
    backgroundMusic.reserve(8);
    actionMusic.reserve(8);
    chamberEnemies.reserve(32);
    // The 1-second periods given to the timers above last only until this call sets those of the
    // table.
    Reload();
    // Each call writes a slot number into the member, and Update then works with numbers instead
    // of names. A path that is already tracked yields its old slot with the value reset to 0.
    music.TrackParameter(Sounds::SoundPath("enemies"), enemiesIndex);
    music.TrackParameter(Sounds::SoundPath("player_hurt"), playerHurtIndex);
    music.TrackParameter(Sounds::SoundPath("hostile_count"), hostileCountIndex);
    music.TrackParameter(Sounds::SoundPath("alert"), alertIndex);
    music.TrackParameter(Sounds::SoundPath("hostile_alert"), hostileAlertIndex);
    music.TrackParameter(Sounds::SoundPath("kill"), killIndex);
    music.TrackParameter(Sounds::SoundPath("upgrade"), upgradeIndex);
    music.TrackParameter(Sounds::SoundPath("progress"), progressIndex);
    music.TrackParameter(Sounds::SoundPath("system_progress"), systemProgressIndex);
    FillPlaylist(mechActionPaths, mechPlaylist);
    FillPlaylist(missileTankActionPaths, missileTankPlaylist);
    FillPlaylist(droneActionPaths, dronePlaylist);
    FillPlaylist(ultimateImpersonationActionPaths, ultimateImpersonationPlaylist);
}

void MusicState::Reload()
{
    Engine::JsonUtils json;
    configuration = json.ReadJsonFromFile<MusicConfiguration>(contentRoot / musicConfigurationFileName);
    // The periods are copied one by one, so a cue added to the configuration also needs a line
    // here or its timer keeps the constructor's period.
    enemies.SetPeriod(configuration.enemies);
    alert.SetPeriod(configuration.alert);
    hostileAlert.SetPeriod(configuration.hostileAlert);
    playerHurt.SetPeriod(configuration.playerHurt);
    kill.SetPeriod(configuration.kill);
    upgrade.SetPeriod(configuration.upgrade);
    progress.SetPeriod(configuration.progress);
}

// Unlike LookUp, this drops events that are not found. A playlist can therefore end up empty,
// which UpdateActionState answers with the room's own action music.
void MusicState::FillPlaylist(const std::vector<std::string>& names, std::vector<Sounds::SoundDescription*>& into)
{
    into.clear();
    for (const std::string& name : names)
        if (!IsBlank(name))
            if (Sounds::SoundDescription* found = sounds->FindSoundDescription(name))
                into.push_back(found);
}

// Blank names are skipped but unknown ones are not: a good name, a blank one and an unknown one
// give two entries, the second of them null.
void MusicState::LookUp(const std::vector<std::string>& names, std::vector<Sounds::SoundDescription*>& into)
{
    into.clear();
    // A missing event keeps its place as an empty entry, which stops the layer when drawn.
    for (const std::string& name : names)
        if (!IsBlank(name))
            into.push_back(sounds->FindSoundDescription(name));
}

// Update does not refresh this parameter, so the value stands until the next call.
void MusicState::SetSystemProgress(int value) { music->SetParameter(systemProgressIndex, static_cast<float>(value)); }

void MusicState::MusifyChamber(const Engine::ICameraChamber* newChamber, std::vector<std::string> backgroundMusicNames,
                               std::vector<std::string> actionMusicNames)
{
    // The names must be in place before the other overload runs, as it looks the tracks up from
    // these members.
    backgroundMusicStrings = std::move(backgroundMusicNames);
    actionMusicStrings = std::move(actionMusicNames);
    MusifyChamber(newChamber);
}

void MusicState::SetMusicNames(std::vector<std::string> backgroundMusicNames, std::vector<std::string> actionMusicNames)
{
    backgroundMusicStrings = std::move(backgroundMusicNames);
    actionMusicStrings = std::move(actionMusicNames);
    LookUp(backgroundMusicStrings, backgroundMusic);
    LookUp(actionMusicStrings, actionMusic);
}

void MusicState::MusifyChamber(const Engine::ICameraChamber* newChamber)
{
    // Kept as a plain pointer and read again by later scheduled detections, so the room must stay
    // alive until another one replaces it.
    currentChamber = newChamber;
    LookUp(backgroundMusicStrings, backgroundMusic);
    LookUp(actionMusicStrings, actionMusic);
    // Ending the alert first makes UpdateEnemiesParameters drop the threat level to 0 and rebuild
    // it from this room's enemies. Otherwise a level of 5 from the previous room would go on
    // choosing its playlist here.
    hostileAlert.Finish();
    DetectChamberEnemies();
    UpdateEnemiesParameters();
    UpdateActionState();
    // True when the track carries over from the last room, or when UpdateActionState has just
    // started one from this list. Drawing again could replace it with another.
    if (music->IsPlayingList(background, backgroundMusic))
        return;
    if (music->IsPlaying(action)) {
        music->Stop(background);
        return;
    }
    music->PlayRandom(background, game->Random(), backgroundMusic);
}

// Only collects candidates; whether they are hostile is judged on each Update. Creatures that
// arrive later are noticed once UpdateEnemies has asked for a new search.
void MusicState::DetectChamberEnemies()
{
    if (!currentChamber)
        return;
    Physics::PhysicsSystem& physics = game->Physics();
    physics.QueryBucketUnique(Sounds::AISoundSystem::BucketSpanOf(currentChamber->Bounds(), physics.ActiveLayer()),
                              *tmpBodies);
    hostileCount = 0;
    chamberEnemies.clear();
    for (Physics::Body* body : *tmpBodies) {
        Engine::GameObject* obj = body->userData;
        if (obj && obj->Is(Engine::Interface::HAS_BRAIN) && game->IsAggressiveTowardMonsters(*obj))
            chamberEnemies.emplace_back(obj);
    }
    // This is the world's shared scratch list, so no body pointers are left behind in it.
    tmpBodies->clear();
}

void MusicState::UpdateEnemiesParameters()
{
    // The level is raised through max while the alert runs, so a lower threat does not reduce it.
    // It falls back here, once the alert has ended.
    if (hostileAlert.IsFinished())
        threatLevel = 0;
    hostileCount = 0;
    // Impersonation overrides the room: the enemies are not examined, the hostile count stays 0
    // and the enemies cue is not renewed.
    if (recognizeUltimateImpersonation && game->IsPlayerInUltimateImpersonation()) {
        threatLevel = 6;
        hostileAlert.Set();
        alert.Set();
        return;
    }
    bool anyLive = false;
    for (const Engine::Handle<>& handle : chamberEnemies) {
        Engine::GameObject* obj = handle.Value();
        // The handle no longer leads to an object, so an enemy that has gone is passed over
        // without a new search.
        if (!obj)
            continue;
        anyLive = true;
        int hostility = 0, threat = 0;
        if (!game->GetHostilityAndThreat(*obj, hostility, threat))
            continue;
        if (obj->Is(Engine::Interface::HURTABLE) && obj->get__Hurtable_IsDead())
            continue;
        if (threat > 0) {
            hostileCount += hostility;
            // One enemy of threat 1 and hostility 1 is not enough, but a second one brings the
            // count to 2 and starts the alert at level 1. A single enemy of threat 4 starts it
            // alone, at level 4.
            if (hostileCount >= 2 || threat > 1) {
                threatLevel = std::max(threatLevel, threat);
                hostileAlert.Set();
            }
        }
        // An alarmed creature raises the plain alert even at threat 0, without touching the
        // hostile alert or the choice of music.
        const Engine::Controller* controller = obj->get__HasBrain_AI();
        if (threat > 0 || (controller && controller->isAlarmed))
            alert.Set();
    }
    if (anyLive)
        enemies.Set();
}

void MusicState::UpdateActionState()
{
    if (hostileAlert.IsFinished()) {
        ProcessNormal();
        return;
    }
    const std::vector<Sounds::SoundDescription*>* list = &actionMusic;
    // Levels without a case of their own, such as 1 and 2, keep the room's action music.
    switch (threatLevel) {
    case 3: list = &dronePlaylist; break;
    case 4: list = &mechPlaylist; break;
    case 5: list = &missileTankPlaylist; break;
    case 6: list = &ultimateImpersonationPlaylist; break;
    default: break;
    }
    if (list->empty())
        list = &actionMusic;
    if (list->empty()) {
        ProcessNormal();
        return;
    }
    // Stops both layers, not just the background, because stopping also restarts a silent layer's
    // change delay. The action track drawn below thus waits out that delay instead of starting
    // over the fading background.
    if (music->IsPlaying(background))
        music->Stop();
    // A track that is already in the chosen list plays on, so a new one is drawn only when the
    // threat level leads to a different list.
    if (!music->IsPlayingList(action, *list))
        music->PlayRandom(action, game->Random(), *list);
}

void MusicState::ProcessNormal()
{
    if (music->IsPlaying(action))
        music->Stop(action);
    if (!music->IsPlaying(background))
        music->PlayRandom(background, game->Random(), backgroundMusic);
}

void MusicState::Update()
{
    // The flag merges several requests made between two updates into a single physics query.
    if (enemiesUpdateScheduled) {
        DetectChamberEnemies();
        enemiesUpdateScheduled = false;
    }
    UpdateEnemiesParameters();
    UpdateActionState();
    music->SetParameter(enemiesIndex, Cue(enemies));
    music->SetParameter(hostileCountIndex, static_cast<float>(hostileCount));
    music->SetParameter(alertIndex, Cue(alert));
    music->SetParameter(hostileAlertIndex, Cue(hostileAlert));
    music->SetParameter(killIndex, Cue(kill));
    music->SetParameter(playerHurtIndex, Cue(playerHurt));
    music->SetParameter(upgradeIndex, Cue(upgrade));
    music->SetParameter(progressIndex, Cue(progress));
}

} // namespace Zividuz::Gameplay
