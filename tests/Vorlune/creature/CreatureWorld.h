/*
 * Stands in for the game around a creature. CreatureWorld plays both sides at once: the level asks
 * it for files, physics and managers, and the creatures ask it for time, random numbers, sprites,
 * sounds and effects. Its inputs are public fields that a test sets, and the effects asked of it
 * are mostly added to public lists or counters that a test reads afterwards. The order of use is
 * to construct it, set any creators, call Load and then Step, with Settle before touching bodies
 * and Draw for state that only drawing moves. The lists are not cleared between steps, so a test
 * that wants one step's effects clears them itself.
 */
#pragma once
// The headless creature world: a level loaded from the fixture tree through the real reader,
// real physics with its collision pass inline, the real sound system in pull mode (with every
// one-shot recorded), a seeded random generator, a clock that advances exactly 1/60 s per step,
// the Monsters sheet from the content, and a scripted controller.
#include "TestSupport.h"
#include "../scene/StandInLevelObjects.h"

#include "engine/input/Controller.h"
#include "engine/math/EngineRandom.h"
#include "engine/threads/EngineThreadPool.h"
#include "engine/time/DutyCounter.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/objects/hive/Cocoon.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterJointPool.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/skills/MonsterTauntSystem.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "sound/AISoundPropagation.h"
#include "sound/SoundDescription.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/SpritesheetFile.h"
#include "graphics/sprites/ArrangedSpritesFile.h"
#include "physics/IPhysicsHost.h"
#include "physics/PhysicsSystem.h"
#include "scene/Chamber.h"
#include "scene/ILevelWorld.h"
#include "scene/Layer.h"
#include "scene/Level.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "scene/reader/TiledLevel.h"
#include "scene/reader/TiledObject.h"

#include "SpriteFont.h"

#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace CreatureTesting {

namespace Objects = Zividuz::Gameplay::Objects;
using Creature = Objects::Zividuz;
using Objects::IMonsterWorld;
using Objects::JointWrapper;
using Objects::MonsterClass;
using Objects::MonsterJointPool;
using Objects::MonsterNode;
using Objects::MonsterSkillState;
using Objects::PlayerManager;
using Objects::PlayerManagerSlot;
using Objects::MovementTentacle;
using Objects::DecorationTentacle;
using Objects::MonsterClassSkills;
using Objects::MonsterSizeChangeMode;
using Objects::IsDark;
using Framework::Vector2;
namespace Engine = Zividuz::Engine;
namespace Physics = Zividuz::Physics;
namespace Scene = Zividuz::Scene;

// The player's controls as a test sets them before each step.
class ScriptedController : public Engine::Controller {
public:
    // Left empty so that the values a test sets stay until the test changes them or something
    // calls Reset.
    void Update() override {}
    void DrawDebug() override {}
    void Reset() override { ResetValuesToDefault(); }
};

// The path is copied, so an entry does not depend on the description it came from.
struct PlayedSound {
    std::string path;
    Vector2 position;
    float volume;
};

// Comes from BloodBurst, which has a spread and a velocity. BurstBlood, in spite of the similar
// name, is kept as a BloodParticle.
struct BloodBurstRecord {
    Vector2 position;
    int32_t count;
    float spread;
    Vector2 velocity;
};

// One Explode call as it was passed, with the particle system it was meant for, so bursts of
// different systems share one list.
struct BurstRecord {
    IMonsterWorld::ParticleBurst system;
    Vector2 position;
    int32_t count;
    float spread;
    Vector2 velocity;
    Framework::Color color;
};

struct SootRecord {
    Vector2 center;
    // Kept by address, so a test can compare it with the sprite it expects. The record does not
    // own it.
    const Zividuz::Graphics::Sprite* sprite;
    float minRadius, maxRadius;
    int32_t separation;
};

// Shared by the sparks and the rubble, which take the same arguments and differ only in the list
// they go to.
struct ParticleSpawn {
    Vector2 position;
    int32_t count;
    Vector2 velocity;
    float speed;
    Framework::Color color;
};

// A whole discharge with its target and branch, from SpawnDischarge. The single particles of
// DischargeParticle go into DischargeRecord.
struct Discharge {
    Vector2 position, target, direction, wind;
    int32_t length;
    float life, shake;
    int32_t branch;
};

// A human the level's manager made for the ultimate possession: where its feet are.
struct DisabledHuman : Zividuz::Engine::GameObject {
    Vector2 feet;
};

struct FlameParticle {
    Vector2 position, velocity;
    // Not owned, and good only for comparing once the source may be gone.
    Zividuz::Engine::GameObject* source;
};

struct DischargeRecord {
    Vector2 position;
    Vector2 velocity;
    float lifeMultiplier;
};

// Used for three calls: SpawnBlood leaves the count at 1, while BurstBlood and BurstGibs fill it
// in. Adding up the counts gives the number of particles, which the number of entries does not.
struct BloodParticle {
    Vector2 position;
    float speed;
    Framework::Color color;
    int32_t count = 1;
};

// Set as `aiSound`: every AI one-shot with its volume, loudness (range scale) and category.
struct RecordedAISounds : Zividuz::Sounds::IAISoundPropagation {
    struct Heard {
        std::string path;
        Vector2 position, velocity;
        float volume, loudness;
        Zividuz::Sounds::AISoundType type;
        bool isSilent;
    };
    std::vector<Heard> heard;
    void PlayOneShot(Vector2 position, Vector2 velocity, float volume, float loudness,
                     Zividuz::Sounds::SoundDescription* sound, Zividuz::Sounds::AISoundType type, bool isSilent,
                     Zividuz::Sounds::IAISoundSieve*) override
    {
        // A null sound is kept with an empty path instead of being skipped, so the number of
        // entries matches the number of calls. The sieve is not recorded.
        heard.push_back({sound ? std::string(sound->Path()) : "", position, velocity, volume, loudness, type, isSilent});
    }
};

// A synthetic sprite collection for TestSheet: its frames side by side, each width x height.
struct TestSprite {
    std::string name;
    // The size of a single frame: 3 frames of 16 take up 48 pixels of the sheet's width.
    int width = 16, height = 16;
    int frames = 1;
    Vector2 pivot{0.5f, 0.5f};
    uint8_t material = 0;
};

// Owns the level and all the systems under it. It passes references to itself and its members to
// them, so it has to stay at one address for its whole life.
class CreatureWorld : public IMonsterWorld, public Scene::ILevelWorld {
public:
    // One sixtieth of a second in ticks of 100 ns is 166,666.67, rounded up here to a whole tick.
    static constexpr int64_t stepTicks = 166'667;
    // How a loaded map's hive places are made; HiveWorld.h fills it.
    static inline std::function<Engine::Owned<Engine::GameObject>(CreatureWorld&, const Scene::HivePlaceArguments&)>
        makeHivePlace;

    // Maps come from the fixture tree, or from the game's content with gameContent.
    explicit CreatureWorld(int32_t seed = 1234, bool gameContent = false)
        : random(seed), pool(2), physics(host), jointPool(*this)
    {
        // The worker threads are started before the level can ask for the pool in Load.
        pool.Start();
        Zividuz::Sounds::SoundSystem::Options options;
        options.contentFolder = (TestSupport::SourceDir() / "Content").string();
        options.output = Audio::OutputMode::Pull;
        sound = std::make_unique<Zividuz::Sounds::SoundSystem>(std::move(options));
        for (const char* bank : {"Audio/MasterBank", "Audio/MasterBank.strings", "Audio/Sounds"})
            sound->LoadBank(bank, false);
        // The skills' icons are in "Menu", the roar's marks in "Objects".
        for (const char* sheet : {"Monsters", "Menu", "Particles", "Objects"}) {
            const auto file = Zividuz::Graphics::SpritesheetFile::Load(
                (TestSupport::SourceDir() / "Content/Textures" / (std::string(sheet) + ".sprites")).string());
            // No page is passed, since nothing is drawn to a screen. The sprites' names,
            // rectangles and frames are still real.
            sprites.AddSpritesheet(sheet, Zividuz::Graphics::Spritesheet::Create(nullptr, *file,
                                                                                  std::string("Textures/") + sheet));
        }
        // The switch covers only the files the level reads. Sounds and sprites come from the
        // game's content in both cases.
        files.contentRoot = TestSupport::SourceDir() / (gameContent ? "Content" : "tests/fixtures/content");
    }
    ~CreatureWorld() override
    {
        // The level goes first, while the physics, the sound and the pools its objects use still
        // exist. The lighting was built over the physics, so it goes next, and the physics comes
        // last.
        level->Dispose();
        level.reset();
        lighting->Dispose();
        lighting.reset();
        physics.Dispose();
    }

    // Loads a map through the level's reader and object factory.
    bool Load(const std::string& name)
    {
        // Initialize comes before the creators are replaced, and the replacing comes before
        // level->Load, which makes the map's objects through them.
        level->Initialize(*this, false);
        // Without a game system the game's own nest creator refuses; the hive world makes them.
        level->objectCreators.Set<Scene::HivePlaceArguments>(
            [this](Engine::GameSystem*, const Scene::HivePlaceArguments& a) -> Engine::Owned<Engine::GameObject> {
                // Thrown only when a map really holds a hive place, so tests on other maps need
                // not set the maker.
                if (!makeHivePlace)
                    throw std::runtime_error("This test program makes no hive places.");
                return makeHivePlace(*this, a);
            });
        // Nor does it make jars or growing tentacles (the demo has both).
        SceneStandIns::InstallJarsAndTentacles(level->objectCreators);
        if (installCreators)
            installCreators(level->objectCreators);
        // A failed load returns before any chamber or layer is touched, as there may be none.
        if (!level->Load(name, nullptr))
            return false;
        // The camera's work: the first chamber's collision mask is made when it is shown.
        level->PrepareChamber(level->GetChamber(Vector2(16, 16)));
        // The foreground is used without a check, so a map needs one, while the background may be
        // absent. The position queries further down ask these same layers.
        level->Foreground()->GenerateCollisionMask();
        if (level->Background())
            level->Background()->GenerateCollisionMask();
        return true;
    }

    PlayerManager& Players() const
    {
        // The level knows only a general manager, and the cast is unchecked. It holds because
        // CreateManager below makes a PlayerManagerSlot for the players, so this may be called
        // only once the level has its managers.
        return static_cast<PlayerManagerSlot*>(level->Players())->Manager();
    }

    // n game steps in the game world's order: collision events, the level's objects, physics.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // The frame number and the clock move first, so everything in the step sees the new
            // time. The duty counters are built on this frame number and are reset after it has
            // changed.
            ++host.frame;
            clock.time += Engine::IEngineTime::fixedStepSeconds;
            structureCheck.Reset();
            spikeArmorDuty.Reset();
            // Takes back the pass that the previous step's physics.Update began, before any object
            // moves a body. Contacts found in one step therefore reach the objects in the next,
            // and after Step returns the last pass is still to be taken back.
            physics.SynchronizeWithMainThread();
            level->UpdateObjects();
            physics.Update();
        }
    }
    // Takes the last step's collision pass back, so bodies can be read between steps.
    void Settle() { physics.SynchronizeWithMainThread(); }

    // One drawn frame of the level's creatures, as the game world draws its monster layer, with
    // the drawing flag on for the whole pass and off after it, even when the pass throws. Drawing
    // moves gameplay state (the grab's head, jaws and scales, camouflage, the vortex's end), so
    // tests that check such state draw between steps. whileDrawing runs inside the pass.
    void Draw(Zividuz::Graphics::BatchManager& batches, float lerp = 1)
    {
        // The default of 1 draws the newest display positions, and 0.5 would draw halfway from the
        // old ones.
        batches.lerp = lerp;
        batches.time = clock.time;
        // A draw counts as one whole step of drawing time, yet it does not move the clock. Two
        // draws in a row have the same time, but each passes on a full delta.
        batches.deltaTime = Framework::TimeSpan(stepTicks);
        struct Flag {
            bool& on;
            explicit Flag(bool& f) : on(f) { on = true; }
            ~Flag() { on = false; }
        } flag(drawing);
        level->DrawMonsterLayer(batches);
        // Called before the guard goes out of scope, so IsDrawing still answers true inside it.
        if (whileDrawing)
            whileDrawing();
    }
    std::function<void()> whileDrawing;
    // The test's own creators for a map's objects (a world seam over this world), set before Load.
    std::function<void(Scene::ObjectCreators&)> installCreators;

    // A sheet of synthetic collections laid out in one row (no page): add it with
    // sprites.AddSpritesheet(name, TestSheet(...)); its absent names fail as the content's do.
    static std::unique_ptr<Zividuz::Graphics::Spritesheet> TestSheet(const std::vector<TestSprite>& collections)
    {
        Zividuz::Graphics::SpritesheetFile file;
        // The left edge of the next collection. After one of 3 frames, each 16 wide, the next
        // starts at x = 48.
        int x = 0;
        for (const TestSprite& s : collections) {
            auto block = std::make_unique<Zividuz::Graphics::ArrangedSpritesFile>();
            block->name = s.name;
            block->material = s.material;
            // The rectangle covers the whole strip and colsRows cuts it into frames, so its width
            // must be the frame width times the number of columns.
            block->rect = Zividuz::Graphics::SpriteRect(x, 0, s.width * s.frames, s.height);
            block->colsRows = Zividuz::Graphics::SpritePointInt(s.frames, 1);
            block->pivot = Zividuz::Graphics::SpritePoint(s.pivot.X, s.pivot.Y);
            file.sprites.push_back(std::move(block));
            x += s.width * s.frames;
        }
        return Zividuz::Graphics::Spritesheet::Create(nullptr, file);
    }

    // IMonsterWorld
    const Engine::IEngineTime& Clock() override { return clock; }
    Engine::DutyCounter& MonsterStructureCheck() override { return structureCheck; }
    Engine::EngineRandom& Random() override { return random; }
    Physics::PhysicsSystem& PhysicsWorld() override { return physics; }
    std::vector<Physics::RaycastResult>& RaycastResults() override { return raycastResults; }
    bool IsRecordMode() override { return recordMode; }
    bool IsGamepadInput() override { return gamepad; }
    Zividuz::Sounds::SoundSystem* SoundSystem() override { return sound.get(); }
    Zividuz::Sounds::IAISoundPropagation* AISound() override { return aiSound; }
    // An unknown name throws KeyNotFoundException instead of giving an empty collection.
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return sprites[name]; }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return sound->FindSoundDescription(path);
    }
    void PlayOneShot(Vector2 position, float volume, Zividuz::Sounds::SoundDescription* description) override
    {
        // Only calls with a description are recorded, because the record needs its path. The sound
        // system gets the call either way.
        if (description && recordSounds)
            played.push_back({description->Path(), position, volume});
        sound->PlayOneShot(position, volume, description);
    }
    void SpawnBlood(Vector2 position, float speed, Framework::Color color) override
    {
        blood.push_back({position, speed, color});
    }
    // Goes to `bursts`, while BurstBlood goes to `blood`. A test on the wrong list would find it
    // empty.
    void BloodBurst(Vector2 position, int32_t count, float spread, Vector2 velocity) override
    {
        bursts.push_back({position, count, spread, velocity});
    }
    Vector2 WorldMousePosition() override { return mouse; }
    bool IsDrawing() override { return drawing; }
    void BurstBlood(Vector2 position, int32_t count, float speed, Framework::Color color) override
    {
        blood.push_back({position, speed, color, count});
    }
    void BurstGibs(Vector2 position, int32_t count, float speed) override
    {
        // Gibs have no colour of their own. White only fills the field of the shared record.
        gibs.push_back({position, speed, Framework::Color::White(), count});
    }
    void ShakeCamera(float amplitude, float duration) override { shakes.emplace_back(amplitude, duration); }
    MonsterJointPool& JointPool() override { return jointPool; }
    Vector2 InitCamPosition() override { return level->initCamPosition; }
    Engine::AABB ChamberBounds() override { return chamberBounds; }
    bool IsInsideForegroundCollision(Vector2 position) override
    {
        // Without a foreground layer no position is inside a collision.
        return level->Foreground() && level->Foreground()->IsInsideCollision(position);
    }
    bool HasCurrentChamber() override { return hasChamber; }
    bool IsNearChamberSide(Vector2 point, Vector2& normal) override
    {
        // The chamber is looked up one unit in from the corner of chamberBounds, because the
        // corner itself lies on the edge. Bounds starting at (0, 0) ask for (1, 1). Without a
        // chamber the answer is false and the normal is left as it was.
        const Scene::Chamber* chamber = hasChamber ? level->GetChamber(Vector2(chamberBounds.minX + 1, chamberBounds.minY + 1)) : nullptr;
        return chamber && chamber->IsNearSide(point, normal);
    }
    Vector2 CameraCenter() override { return cameraCenter; }
    int32_t PixelHeight() override { return pixelHeight; }
    bool IsInsideBackgroundCollision(Vector2 position) override
    {
        return level->Background() && level->Background()->IsInsideCollision(position);
    }
    bool IsLevelCompleted() override { return completed; }
    void NotifyKill() override { ++kills; }
    MonsterSkillState& LightBiomassSkills() override { return light; }
    MonsterSkillState& DarkBiomassSkills() override { return dark; }
    Engine::Controller* PlayerControls() override { return &controller; }
    int32_t WormsStored() override { return worms; }
    void SetWormsStored(int32_t value) override { worms = value; }
    bool IsControlsDisablingSweep() override { return controlsSweep; }
    void PlayVibration(const Engine::VibrationSetting& curve, float strength) override
    {
        // The curve is kept by address, so a test can tell which setting was played by comparing
        // pointers.
        vibrations.push_back({&curve, strength});
    }
    void NotifyUpgrade() override { ++upgradeNotices; }
    const Framework::SpriteFont* RegularFont() override { return &regularFont; }
    const Framework::SpriteFont* HeaderFont() override { return &headerFont; }
    // Without a locale a token's text is its key.
    std::string_view Translate(const Engine::LocToken& token) override { return token.token; }
    int32_t InterfaceWidth() override { return pixelWidth; }
    bool IsHUDHidden() override { return hudHidden; }
    void Explode(ParticleBurst system, Vector2 position, int32_t count, float spread, Vector2 velocity,
                 Framework::Color color) override
    {
        particleBursts.push_back({system, position, count, spread, velocity, color});
    }
    void PaintSoot(Vector2 center, const Zividuz::Graphics::Sprite& soot, float minRadius, float maxRadius,
                   int32_t separation) override
    {
        // The sprite arrives by reference and only its address is stored, so it must outlive the
        // record.
        soots.push_back({center, &soot, minRadius, maxRadius, separation});
    }
    Engine::DutyCounter& SpikeArmorUpdate() override { return spikeArmorDuty; }
    Vector2 CameraDisplayPosition() override { return cameraDisplay; }
    // The particles of one system, summed over its bursts.
    int32_t ParticleCount(ParticleBurst system) const
    {
        int32_t n = 0;
        for (const BurstRecord& b : particleBursts)
            n += b.system == system ? b.count : 0;
        return n;
    }
    bool IsMonsterInvulnerableSweep() override { return invulnerableSweep; }
    void NotifyPlayerHurt() override { ++playerHurtNotices; }
    void SpawnSparks(Vector2 position, int32_t count, Vector2 velocity, float speed, Framework::Color color) override
    {
        sparks.push_back({position, count, velocity, speed, color});
    }
    void SpawnRubble(Vector2 position, int32_t count, Vector2 velocity, float speed, Framework::Color color) override
    {
        rubble.push_back({position, count, velocity, speed, color});
    }
    void SpawnDischarge(Vector2 position, Vector2 target, Vector2 direction, Vector2 wind, int32_t length, float life,
                        float shake, int32_t branch) override
    {
        discharges.push_back({position, target, direction, wind, length, life, shake, branch});
    }
    // The default view is far larger than the fixture's rooms, so everything counts as visible
    // until a test makes it smaller.
    bool IsVisible(const Engine::AABB& box) override { return box.Overlaps(view); }
    bool FirstHumanEaten() override { return firstHumanEaten; }
    void SetFirstHumanEaten(bool value) override { firstHumanEaten = value; }
    void UnlockFirstHumanEaten() override { ++firstHumanEatenUnlocks; }
    bool IsDebugTentacleRange() override { return debugTentacleRange; }
    const std::vector<Scene::LevelHivePlace*>& HivePlaces() override { return level->allHivePlaces; }
    void SpawnFlame(Vector2 position, Vector2 velocity, Engine::GameObject* source) override
    {
        flames.push_back({position, velocity, source});
    }
    uint64_t FrameCounter() override { return host.frame; }
    Scene::Lighting* Lighting() override { return lighting.get(); }
    Engine::GameObject* GetNewDisabledHuman(Vector2 feet) override
    {
        // Lets a test play the case where no human can be made, which callers see as null.
        if (!hasHumans)
            return nullptr;
        // The humans are held by pointer, so an address given out earlier stays good when the list
        // grows. The world keeps owning them.
        humans.push_back(std::make_unique<DisabledHuman>());
        humans.back()->feet = feet;
        return humans.back().get();
    }
    void DischargeParticle(Vector2 position, Vector2 velocity, float lifeMultiplier) override
    {
        dischargeParticles.push_back({position, velocity, lifeMultiplier});
    }
    void RoarListeners(std::vector<Objects::HiveRoarListener*>& into) override
    {
        // Adds to the caller's list without clearing it, so listeners already there are kept.
        into.insert(into.end(), hivePlaces.begin(), hivePlaces.end());
    }
    void GetCorpsesInAABB(const Engine::AABB& box, Vector2* positions, Objects::EcholocationResponse* types,
                          int32_t& count, int32_t capacity) override
    {
        // `count` is both read and written: corpses go in after the entries the caller already
        // has. With a count of 2 and a capacity of 3, one more is written at index 2 and the rest
        // are dropped. A corpse exactly on the edge of the box counts as inside.
        for (Vector2 corpse : corpses)
            if (count < capacity && corpse.X >= box.minX && corpse.X <= box.maxX && corpse.Y >= box.minY &&
                corpse.Y <= box.maxY) {
                positions[count] = corpse;
                types[count++] = Objects::EcholocationResponse::CORPSE;
            }
    }
    Scene::Layer* ForegroundLayer() override { return level->Foreground(); }
    Scene::Layer* BackgroundLayer() override { return level->Background(); }
    // Null if the level has no cocoon manager of this type.
    Objects::CocoonManager* Cocoons() override { return dynamic_cast<Objects::CocoonManager*>(level->Cocoons()); }

    // A monospaced font of the printable ASCII characters, `width` pixels a character.
    static Framework::SpriteFont MonospacedFont(int width, int lineSpacing)
    {
        std::vector<Framework::Glyph> glyphs;
        // Covers the 95 characters from the space to the tilde. The font gets '?' as the character
        // to use for anything else.
        for (char32_t c = 32; c < 127; ++c) {
            Framework::Glyph g;
            g.Character = c;
            g.Width = static_cast<float>(width);
            g.Cropping = Framework::Rectangle(0, 0, width, lineSpacing);
            glyphs.push_back(g);
        }
        return Framework::SpriteFont(nullptr, std::move(glyphs), lineSpacing, 0.0f, U'?');
    }

    // ILevelWorld
    Engine::GameSystem* Game() override { return nullptr; }
    const Scene::Reader::LevelFiles& Files() override { return files; }
    Engine::EngineThreadPool& ThreadPool() override { return pool; }
    Physics::PhysicsSystem* Physics() override { return &physics; }
    Framework::Texture2D* LoadTexture(std::string_view) override { return nullptr; }
    Scene::OverworldLevelInfo GetLevelInfo(const std::string&) override { return {}; }
    bool IsContinuingFromPreviousLevel() override { return continuing; }
    void SetLastLevel(Scene::Level&, uint32_t, bool) override {}
    void SetCurrentLevelBeaten(Scene::Level&, uint32_t, bool) override {}
    Engine::Owned<Scene::LevelManager> CreateManager(Scene::LevelManager::Kind kind, Scene::Level&) override
    {
        // The cocoon manager is given the player manager, so the level has to make the players
        // first. Asking for the cocoons earlier would go through a slot that is not there yet.
        if (kind == Scene::LevelManager::Kind::COCOONS) {
            auto cocoons = Engine::MakeOwned<Objects::CocoonManager>();
            cocoons->Initialize(*this, &Players());
            return cocoons;
        }
        // The level gets no manager for the other kinds and has to run without them.
        if (kind != Scene::LevelManager::Kind::PLAYERS)
            return nullptr;
        auto manager = Engine::MakeOwned<PlayerManager>();
        // The manager gets the world's own controller, the one a test sets, so values written
        // there steer the player's creature.
        manager->Initialize(*this, &controller, Framework::Color(255, 255, 255));
        return Engine::MakeOwned<PlayerManagerSlot>(std::move(manager));
    }
    void ReadLevelSkills(Scene::LevelManager* players, Scene::Reader::TiledLevel& reader) override
    {
        // Skips the skills if the level passes no player slot, unlike Players(), which relies on
        // having one.
        if (auto* slot = dynamic_cast<PlayerManagerSlot*>(players))
            MonsterClassSkills::ReadLevelSkills(slot->Manager(), reader);
    }
    void SetLightingColors(Framework::Color, Framework::Color) override {}
    void LoadTo(Scene::ILevelProgress&, Scene::Level&, Scene::LevelObjectSaveMode) override {}

    // Time stands still except in Step, so a test can compare a stored time exactly with
    // clock.time. Drawing or calling Update directly does not move it.
    struct TestClock : Engine::IEngineTime {
        double time = 0;
        double Time() const override { return time; }
        int64_t ScaledDeltaTimeTicks() const override { return stepTicks; }
    };
    struct Host : Physics::IPhysicsHost {
        // Points at the world's clock, so the physics and the creatures read the same time.
        const TestClock* clock;
        uint64_t frame = 0;
        explicit Host(const TestClock& c) : clock(&c) {}
        double Time() const override { return clock->time; }
        uint64_t CurrentPhysicsFrame() const override { return frame; }
    };

    // Members are built in the order they are declared. The host needs the clock, the duty
    // counters need host.frame, and the physics, the lighting and the level follow in turn, so
    // moving a line here can hand out something not yet built.
    TestClock clock;
    Host host{clock};
    Engine::DutyCounter structureCheck{host.frame, 4};
    Engine::DutyCounter spikeArmorDuty{host.frame, 2};
    std::vector<BurstRecord> particleBursts;
    std::vector<std::pair<float, float>> shakes;
    std::vector<SootRecord> soots;
    Vector2 cameraDisplay;
    Engine::EngineRandom random;
    ScriptedController controller;
    bool firstHumanEaten = false;
    int firstHumanEatenUnlocks = 0;
    bool debugTentacleRange = false;
    bool recordMode = false, gamepad = false, completed = false, continuing = false, controlsSweep = false;
    // Set by hand and not taken from the map. The camera centre (256, 128) below is the middle of
    // this box, so a test on another chamber should change both.
    Engine::AABB chamberBounds{0, 0, 512, 256};
    bool hasChamber = true;
    int kills = 0;
    Vector2 cameraCenter{256, 128};
    int32_t pixelHeight = 360;
    int32_t pixelWidth = 640;
    bool hudHidden = false;
    std::vector<DischargeRecord> dischargeParticles;
    std::vector<Objects::HiveRoarListener*> hivePlaces;
    // Body centres of the humans' corpses.
    std::vector<Vector2> corpses;
    // One state for each flavour, shared by all its creatures: a class reached by one creature
    // shows in the state the others read.
    MonsterSkillState light, dark;
    int32_t worms = 0;
    std::vector<std::pair<const Engine::VibrationSetting*, float>> vibrations;
    int upgradeNotices = 0;
    bool invulnerableSweep = false;
    int playerHurtNotices = 0;
    std::vector<ParticleSpawn> sparks, rubble;
    std::vector<Discharge> discharges;
    // The camera's view within its chamber.
    Engine::AABB view{-10000, -10000, 10000, 10000};
    bool hasHumans = true;
    std::vector<std::unique_ptr<DisabledHuman>> humans;
    std::vector<FlameParticle> flames;
    Framework::SpriteFont regularFont = MonospacedFont(5, 10);
    Framework::SpriteFont headerFont = MonospacedFont(8, 14);
    std::vector<PlayedSound> played;
    // Off where a test counts allocations: a record copies the event's path.
    bool recordSounds = true;
    std::vector<BloodParticle> blood;
    std::vector<BloodBurstRecord> bursts;
    std::vector<BloodParticle> gibs;
    Vector2 mouse;
    bool drawing = false;
    // A single scratch list lent to whoever casts a ray. Reusing it saves an allocation for each
    // cast, but results that are needed later must be copied out.
    std::vector<Physics::RaycastResult> raycastResults;
    // Nobody hears unless a test sets one.
    Zividuz::Sounds::IAISoundPropagation* aiSound = nullptr;
    Scene::Reader::LevelFiles files;
    Engine::EngineThreadPool pool;
    std::unique_ptr<Zividuz::Sounds::SoundSystem> sound;
    Zividuz::Graphics::SpritesheetContainer sprites;
    Physics::PhysicsSystem physics;
    // Meshes only: the burners' lights over the room's physics.
    std::unique_ptr<Scene::Lighting> lighting = std::make_unique<Scene::Lighting>(physics);
    // Receives the world while it is still being built, when `level` does not exist yet.
    MonsterJointPool jointPool;
    std::unique_ptr<Scene::Level> level = std::make_unique<Scene::Level>();
};

} // namespace CreatureTesting
