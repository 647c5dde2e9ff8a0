/*
 * Gives creatures their view of the running game by forwarding each request to the engine, camera,
 * level, sound, music or particles that the game holds at that moment. The parts are fetched anew
 * on every call, so a level or camera that has been replaced or removed is noticed at the next
 * request. The random generator, physics and sprites are required, and their absence throws. Most
 * other missing parts lead to a neutral result: no effect, false, null, a zero vector or an
 * unbounded box.
 */
#include "gameplay/objects/hive/Cocoon.h"
#include "gameplay/objects/creature/GameMonsterWorld.h"
#include "gameplay/objects/humans/HumanManager.h"

#include "engine/camera/Camera.h"
#include "engine/ui/UIManager.h"
#include "engine/display/LowResScreen.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/time/DutySlots.h"
#include "engine/services/GameSystem.h"
#include "engine/services/ISettings.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/input/GameInput.h"
#include "engine/input/PlayerControls.h"
#include "engine/localization/FontLocalization.h"
#include "engine/localization/Localization.h"
#include "sound/music/MusicState.h"
#include "gameplay/OverworldState.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/skills/MonsterTauntSystem.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "physics/PhysicsSystem.h"
#include "scene/Chamber.h"
#include "scene/Layer.h"
#include "scene/ExplosionMarks.h"
#include "scene/Level.h"
#include "scene/objects/LevelObjectSeams.h"

#include "Achievements.h"
#include "Platform.h"
#include "PlatformEnums.h"

#include <limits>

namespace Zividuz::Gameplay::Objects {

namespace {
// Turns a pointer the creature cannot do without into a reference. The second argument completes
// the error text: "physics" gives "The creature needs the running world's physics."
template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("The creature needs the running world's ") + what + ".");
    return *value;
}
} // namespace

// The engine is its own clock and is returned through its time interface.
const Engine::IEngineTime& GameMonsterWorld::Clock() { return game->Engine(); }

// This is the engine's own counter and not a copy, so a change made through the reference is seen
// by its other users.
Engine::DutyCounter& GameMonsterWorld::MonsterStructureCheck() { return game->Engine().Duties().monsterStructureCheck; }

Engine::EngineRandom& GameMonsterWorld::Random() { return Required(game->Random(), "random generator"); }

Physics::PhysicsSystem& GameMonsterWorld::PhysicsWorld() { return Required(game->Physics(), "physics"); }

// With an overworld the skill levels are the ones it holds; without one a separate fallback state
// is used. The reference therefore depends on when it is asked for: one taken before an overworld
// appears keeps pointing at the fallback.
MonsterSkillState& GameMonsterWorld::LightBiomassSkills()
{
    OverworldState* overworld = game->Overworld();
    return overworld ? overworld->LightBiomassSkills() : light;
}

// Follows the same choice as LightBiomassSkills, so both sets come from the same place at any one
// moment.
MonsterSkillState& GameMonsterWorld::DarkBiomassSkills()
{
    OverworldState* overworld = game->Overworld();
    return overworld ? overworld->DarkBiomassSkills() : dark;
}

// Without a camera there is no sweep, and the controls stay enabled.
bool GameMonsterWorld::IsControlsDisablingSweep()
{
    const Engine::Camera* camera = game->Camera();
    return camera && camera->sweep.IsFlagSetAndSweeping(static_cast<int32_t>(Engine::CameraSweepFlag::CONTROLS_DISABLED));
}

void GameMonsterWorld::PlayVibration(const Engine::VibrationSetting& curve, float strength)
{
    if (Engine::GameInput* input = game->Engine().Input())
        input->PlayVibration(curve, 0.0f, 0.0f, strength);
}

void GameMonsterWorld::NotifyUpgrade()
{
    if (Gameplay::MusicState* music = game->MusicState())
        music->NotifyUpgrade(0);
}

// Null without localization, so callers need to handle a missing font; the same goes for
// HeaderFont.
const Framework::SpriteFont* GameMonsterWorld::RegularFont()
{
    const Engine::Localization* localization = game->Engine().Localization();
    return localization ? localization->DefaultFont() : nullptr;
}

// The large menu font serves as the header font.
const Framework::SpriteFont* GameMonsterWorld::HeaderFont()
{
    const Engine::Localization* localization = game->Engine().Localization();
    return localization ? localization->GetFont(Engine::FontLocalization::FONT_MENU_LARGE()) : nullptr;
}

// Without localization the token's own text stands in for the translation. The result is a view
// and owns nothing: in that case it points at the text of the token, which must outlive it.
std::string_view GameMonsterWorld::Translate(const Engine::LocToken& token)
{
    const Engine::Localization* localization = game->Engine().Localization();
    return localization ? localization->Translate(token) : std::string_view(token.token);
}

int32_t GameMonsterWorld::InterfaceWidth() { return game->Engine().PixelWidth(); }

Postprocessing::IPostprocessingHost* GameMonsterWorld::PostprocessingHost() { return game->Engine().PostprocessingHost(); }

// Without a low resolution screen the request is dropped, and the caller is not told.
void GameMonsterWorld::SchedulePostprocessing(Engine::PostprocessingEffect& effect)
{
    if (Engine::LowResScreen* screen = game->Engine().LowRes())
        screen->SchedulePostprocessingEffect(effect);
}

bool GameMonsterWorld::IsRecordMode() { return game->Engine().IsRecordMode(); }

// False also when there is no input at all, so a true result means that input exists and a gamepad
// is in use.
bool GameMonsterWorld::IsGamepadInput()
{
    const Engine::GameInput* input = game->Engine().Input();
    return input && input->UsedInputType() == Engine::InputType::GAMEPAD;
}

// There are two separate failures: a missing sprite container throws here, while an unknown name
// is left to the container's own lookup.
Graphics::SpriteCollection& GameMonsterWorld::Sprites(const std::string& name)
{
    return Required(game->Engine().Sprites(), "sprites")[name];
}

// Without a sound system the result is null, the same as having no description to play, so callers
// need a single test.
Sounds::SoundDescription* GameMonsterWorld::FindSoundDescription(const std::string& path)
{
    Sounds::SoundSystem* sounds = game->Engine().GameSounds();
    return sounds ? sounds->FindSoundDescription(path) : nullptr;
}

Sounds::SoundSystem* GameMonsterWorld::SoundSystem() { return game->Engine().GameSounds(); }

// The same object that Controls returns, here through the more general controller type.
Engine::Controller* GameMonsterWorld::PlayerControls() { return game->Engine().Controls(); }

Sounds::IAISoundPropagation* GameMonsterWorld::AISound() { return game->AISoundSystem(); }

void GameMonsterWorld::PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound)
{
    if (Sounds::SoundSystem* sounds = game->Engine().GameSounds())
        sounds->PlayOneShot(position, volume, sound);
}

// One particle with no common velocity. BurstBlood with a count of 1 makes exactly the same call.
void GameMonsterWorld::SpawnBlood(Framework::Vector2 position, float speed, Framework::Color color)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->Blood().Explode(position, 1, speed, Framework::Vector2(), color, 1.0f, 1.0f);
}

// Differs from BurstBlood in that the whole burst shares a velocity and the tint is fixed to
// white.
void GameMonsterWorld::BloodBurst(Framework::Vector2 position, int32_t count, float spread, Framework::Vector2 velocity)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->Blood().Explode(position, count, spread, velocity, Framework::Color::White(), 1.0f, 1.0f);
}

// Needs both the input and the camera, because the camera's centre is what places the mouse in the
// world. If either is missing the result is the zero vector, which callers cannot tell from a
// mouse that really is at the origin.
Framework::Vector2 GameMonsterWorld::WorldMousePosition()
{
    const Engine::GameInput* input = game->Engine().Input();
    const Engine::Camera* camera = game->Camera();
    return input && camera ? input->GetWorldMousePosition(camera->CenterPosition()) : Framework::Vector2();
}

bool GameMonsterWorld::IsDrawing() { return game->Engine().IsDrawing(); }

void GameMonsterWorld::BurstBlood(Framework::Vector2 position, int32_t count, float speed, Framework::Color color)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->Blood().Explode(position, count, speed, Framework::Vector2(), color, 1.0f, 1.0f);
}

void GameMonsterWorld::BurstGibs(Framework::Vector2 position, int32_t count, float speed)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->Gibs().Explode(position, count, speed, Framework::Vector2(), Framework::Color::White(), 1.0f, 1.0f);
}

void GameMonsterWorld::ShakeCamera(float amplitude, float duration)
{
    if (Engine::Camera* camera = game->Camera())
        camera->Shake(amplitude, duration);
}

// Falls back to the origin without a level.
Framework::Vector2 GameMonsterWorld::InitCamPosition()
{
    const Scene::Level* level = game->Level();
    return level ? level->initCamPosition : Framework::Vector2();
}

// Without a camera the box reaches from minus to plus infinity on both axes, so every finite point
// lies inside it and a caller that limits positions to the chamber changes nothing.
Engine::AABB GameMonsterWorld::ChamberBounds()
{
    const Engine::Camera* camera = game->Camera();
    constexpr float inf = std::numeric_limits<float>::infinity();
    return camera ? camera->ChamberBounds() : Engine::AABB(-inf, -inf, inf, inf);
}

// The tests run from left to right and stop at the first null, so a level without a foreground
// counts as having no collision there.
bool GameMonsterWorld::IsInsideForegroundCollision(Framework::Vector2 position)
{
    const Scene::Level* level = game->Level();
    return level && level->Foreground() && level->Foreground()->IsInsideCollision(position);
}

bool GameMonsterWorld::HasCurrentChamber()
{
    const Engine::Camera* camera = game->Camera();
    return camera && camera->CurrentChamber();
}

// The normal is handed on to the chamber and not set here. If there is no camera or no chamber,
// the result is false and the normal keeps the value the caller gave it, so it should be read only
// after a true result.
bool GameMonsterWorld::IsNearChamberSide(Framework::Vector2 point, Framework::Vector2& normal)
{
    const Engine::Camera* camera = game->Camera();
    // The camera knows its chamber by a more general type, so a cast is needed to ask about the
    // sides. A null chamber stays null through the cast.
    const auto* chamber = camera ? dynamic_cast<const Scene::Chamber*>(camera->CurrentChamber()) : nullptr;
    return chamber && chamber->IsNearSide(point, normal);
}

Framework::Vector2 GameMonsterWorld::CameraCenter()
{
    const Engine::Camera* camera = game->Camera();
    return camera ? camera->CenterPosition() : Framework::Vector2();
}

int32_t GameMonsterWorld::PixelHeight() { return game->Engine().PixelHeight(); }

bool GameMonsterWorld::IsInsideBackgroundCollision(Framework::Vector2 position)
{
    const Scene::Level* level = game->Level();
    return level && level->Background() && level->Background()->IsInsideCollision(position);
}

void GameMonsterWorld::NotifyKill()
{
    if (Gameplay::MusicState* music = game->MusicState())
        music->NotifyKill();
}

// Without a level nothing counts as completed.
bool GameMonsterWorld::IsLevelCompleted()
{
    const Scene::Level* level = game->Level();
    return level && level->IsCompleted;
}

// Picks the particle pool from the burst kind, so callers need not know the particle set. Without
// particles it returns before a pool is touched.
void GameMonsterWorld::Explode(ParticleBurst system, Framework::Vector2 position, int32_t count, float spread,
                               Framework::Vector2 velocity, Framework::Color color)
{
    ParticleSystemSet* particles = game->AllParticles();
    if (!particles)
        return;
    // Starts as null so that a kind with no case below emits nothing instead of using an unset
    // pointer.
    ParticleSystemSet::Pool* pool = nullptr;
    switch (system) {
    case ParticleBurst::SMOKE: pool = &particles->Smoke(); break;
    case ParticleBurst::SPARKS: pool = &particles->Sparks(); break;
    case ParticleBurst::RUBBLE: pool = &particles->Rubble(); break;
    case ParticleBurst::BLOOD: pool = &particles->Blood(); break;
    }
    if (pool)
        pool->Explode(position, count, spread, velocity, color, 1.0f, 1.0f);
}

// The mark goes to the foreground only, whatever the position.
void GameMonsterWorld::PaintSoot(Framework::Vector2 center, const Graphics::Sprite& soot, float minRadius,
                                 float maxRadius, int32_t separation)
{
    if (Scene::Level* level = game->Level())
        level->PaintExplosion(center, soot, minRadius, maxRadius, separation, Scene::LevelPaintMode::FOREGROUND);
}

Engine::DutyCounter& GameMonsterWorld::SpikeArmorUpdate() { return game->Engine().Duties().spikeArmorUpdate; }
// Place, velocity and life are the caller's choice; scale, colour and the remaining arguments are
// fixed.
void GameMonsterWorld::DischargeParticle(Framework::Vector2 position, Framework::Vector2 velocity, float lifeMultiplier)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->Discharge().AddParticleCore(position, velocity, Framework::Vector2(1, 1), Framework::Color::White(), 0.0f,
                                               nullptr, lifeMultiplier);
}


Framework::Vector2 GameMonsterWorld::CameraDisplayPosition()
{
    const Engine::Camera* camera = game->Camera();
    return camera ? camera->DisplayPositionFloat() : Framework::Vector2();
}

} // namespace Zividuz::Gameplay::Objects

namespace Zividuz::Gameplay::Objects {

// The flag counts only while a sweep is running, so the protection ends with the sweep. Without a
// camera the creature can be hurt as usual.
bool GameMonsterWorld::IsMonsterInvulnerableSweep()
{
    const Engine::Camera* camera = game->Camera();
    return camera &&
           camera->sweep.IsFlagSetAndSweeping(static_cast<int32_t>(Engine::CameraSweepFlag::MONSTER_INVULNERABLE));
}

void GameMonsterWorld::NotifyPlayerHurt()
{
    if (Gameplay::MusicState* music = game->MusicState())
        music->NotifyPlayerHurt();
}

// The velocity comes before the speed here but after it in the pool's call, so the two change
// places on the way; SpawnRubble does the same.
void GameMonsterWorld::SpawnSparks(Framework::Vector2 position, int32_t count, Framework::Vector2 velocity, float speed,
                                   Framework::Color color)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->Sparks().Explode(position, count, speed, velocity, color, 1.0f, 1.0f);
}

void GameMonsterWorld::SpawnRubble(Framework::Vector2 position, int32_t count, Framework::Vector2 velocity, float speed,
                                   Framework::Color color)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->Rubble().Explode(position, count, speed, velocity, color, 1.0f, 1.0f);
}

void GameMonsterWorld::SpawnDischarge(Framework::Vector2 position, Framework::Vector2 target,
                                      Framework::Vector2 direction, Framework::Vector2 wind, int32_t length, float life,
                                      float shake, int32_t branch)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->SpawnDischarge(position, target, direction, wind, length, life, shake, branch);
}

// The default is the opposite of most camera questions here: without a camera everything counts as
// visible, so nothing is skipped for being off screen.
bool GameMonsterWorld::IsVisible(const Engine::AABB& box)
{
    const Engine::Camera* camera = game->Camera();
    return !camera || camera->IsVisible(box);
}

// The flag is held by the engine, so it does not depend on the current level or on one creature.
bool GameMonsterWorld::FirstHumanEaten() { return game->Engine().FirstHumanEaten(); }

void GameMonsterWorld::SetFirstHumanEaten(bool value) { game->Engine().SetFirstHumanEaten(value); }

// Unlocks the achievement only. It neither reads nor sets the engine's flag, so a caller that
// wants it done once has to use FirstHumanEaten and SetFirstHumanEaten around it.
void GameMonsterWorld::UnlockFirstHumanEaten()
{
    game->Engine().Platform().Achievements().UnlockAchievement(PlatformAPI::PlatformAchievement::FIRST_HUMAN_EATEN);
}

// Settings and configuration file may each be missing; either way the debug display is off.
bool GameMonsterWorld::IsDebugTentacleRange()
{
    Engine::ISettings* settings = game->Engine().Settings();
    const Engine::ConfigurationFile* file = settings ? settings->File() : nullptr;
    return file && file->debugTentacleRange.Value();
}

Engine::GameObject* GameMonsterWorld::GetNewDisabledHuman(Framework::Vector2 feet)
{
    return DisabledHumanFrom(game->Level(), feet);
}

// Takes the level from the caller and does not ask the game for it. The result is null without a
// level, or if the level's human manager does not offer the interface that makes new humans.
Engine::GameObject* GameMonsterWorld::DisabledHumanFrom(const Scene::Level* level, Framework::Vector2 feet)
{
    auto* humans = level ? dynamic_cast<Scene::LevelHumanManager*>(level->Humans()) : nullptr;
    if (!humans)
        return nullptr;
    Engine::GameObject* human = humans->GetNewHuman(feet, HumanConfig{});
    // Disabling is done through the LevelHuman interface. If the manager returned null or an
    // object without that interface, the step is skipped and the pointer is returned as it came.
    if (auto* posed = dynamic_cast<Scene::LevelHuman*>(human))
        posed->SetEnabled(false);
    return human;
}

// Both arrays belong to the caller and must have room for at least capacity entries. When a check
// fails the count is left untouched, so the caller should set it before the call.
void GameMonsterWorld::GetCorpsesInAABB(const Engine::AABB& box, Framework::Vector2* positions,
                                        EcholocationResponse* types, int32_t& count, int32_t capacity)
{
    const Scene::Level* level = game->Level();
    auto* humans = level ? dynamic_cast<HumanManager*>(level->Humans()) : nullptr;
    if (!humans || !positions || !types || capacity <= 0)
        return;
    // Converted only after the test for a positive capacity, since -1 would turn into a huge
    // unsigned size and the spans would reach far past the arrays.
    const auto size = static_cast<size_t>(capacity);
    humans->GetCorpsesInAABB(box, std::span(positions, size), std::span(types, size), count);
}

// The engine itself is the host, and the address of a reference is taken, so the result is not
// null.
Engine::IGlyphedStringHost* GameMonsterWorld::GlyphHost() { return &game->Engine(); }

const Engine::Localization* GameMonsterWorld::Localization() { return game->Engine().Localization(); }

Engine::PlayerControls* GameMonsterWorld::Controls() { return game->Engine().Controls(); }

// Returns the level's own list and not a copy, so the reference should not be kept after the level
// is gone.
const std::vector<Scene::LevelHivePlace*>& GameMonsterWorld::HivePlaces()
{
    // Static, so the reference returned without a level stays valid after the call; a local vector
    // would be destroyed on return.
    static const std::vector<Scene::LevelHivePlace*> none;
    const Scene::Level* level = game->Level();
    return level ? level->allHivePlaces : none;
}

void GameMonsterWorld::SpawnFlame(Framework::Vector2 position, Framework::Vector2 velocity,
                                  Engine::GameObject* source)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->Flames().AddParticle(position, velocity, Framework::Vector2(1, 1), Framework::Color::White(), 0.0f,
                                        source, 0.5f);
}

uint64_t GameMonsterWorld::FrameCounter() { return game->Engine().CurrentFrame(); }

Scene::Lighting* GameMonsterWorld::Lighting() { return game->Lighting(); }

// Either reason is enough: a camera transition or an active interface. With neither camera nor
// interface the result is false and the display stays visible.
bool GameMonsterWorld::IsHUDHidden()
{
    const Engine::Camera* camera = game->Camera();
    const Engine::UI::UIManager* ui = game->Engine().Interface();
    return (camera && camera->IsTransition()) || (ui && ui->IsActive());
}

// Appends without clearing, so a caller that reuses its vector must empty it first. Hive places
// that do not listen for roars are passed over: with three places of which one listens, the vector
// grows by one.
void GameMonsterWorld::RoarListeners(std::vector<HiveRoarListener*>& into)
{
    if (const Scene::Level* level = game->Level())
        for (Scene::LevelHivePlace* hive : level->allHivePlaces)
            if (auto* listener = dynamic_cast<HiveRoarListener*>(hive))
                into.push_back(listener);
}

// Null has two causes, no level or a level without this layer, and callers cannot tell them apart;
// BackgroundLayer behaves the same way.
Scene::Layer* GameMonsterWorld::ForegroundLayer()
{
    const Scene::Level* level = game->Level();
    return level ? level->Foreground() : nullptr;
}

Scene::Layer* GameMonsterWorld::BackgroundLayer()
{
    const Scene::Level* level = game->Level();
    return level ? level->Background() : nullptr;
}

// The level holds its cocoons by a more general type. The result is null without a level, without
// cocoons, or if the object is of another type.
CocoonManager* GameMonsterWorld::Cocoons()
{
    const Scene::Level* level = game->Level();
    return level ? dynamic_cast<CocoonManager*>(level->Cocoons()) : nullptr;
}

double GameMonsterWorld::SecondsSinceStart() { return game->SecondsSinceStart(); }

// Gives only the answer for now, whereas MonsterStructureCheck and SpikeArmorUpdate hand out the
// counter itself.
bool GameMonsterWorld::IsEnemyDetectorOnDuty() { return game->Engine().Duties().enemyDetector.IsOnDuty(); }

// Without a camera the result is empty, unlike ChamberBounds, which answers with an infinite box;
// callers have to test it before use.
std::optional<Engine::AABB> GameMonsterWorld::CameraBoundsWithinChamber()
{
    const Engine::Camera* camera = game->Camera();
    if (!camera)
        return std::nullopt;
    Engine::AABB box;
    box.Update(camera->BoundsWithinChamber());
    return box;
}

// Without a camera the AI keeps running.
bool GameMonsterWorld::IsAIDisabledBySweep()
{
    const Engine::Camera* camera = game->Camera();
    return camera && camera->sweep.IsFlagSetAndSweeping(Engine::CameraSweepFlag::AI_DISABLED);
}

} // namespace Zividuz::Gameplay::Objects
