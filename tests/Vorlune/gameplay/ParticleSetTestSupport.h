/*
 * Lets tests drive a ParticleSystemSet without the game around it. ParticleSetWorld implements the
 * interface through which the set reaches its surroundings: it answers from plain members that a
 * test sets, and appends what the set does to lists that a test reads. ParticleSetTest joins that
 * world to the set, where Build makes the set, Step runs one update and DrawAll one frame of the
 * draw passes. Whatever should differ during construction, such as the generator or the sprite
 * collections, has to be changed before Build. Ray hits come from a script, and pass calls go to a
 * log or a counter.
 */
#pragma once
// A world for the particle effect set: a physics test room, a scripted ray caster, sheets of
// test frames, and recording doubles of sounds, lights, materials, decals and draw passes.
#include "../particles/ParticleTestSupport.h"
#include "../physics/PhysicsTestSupport.h"
#include "engine/errors/KeyNotFoundException.h"
#include "engine/services/ISoundSystem.h"
#include "engine/objects/GameObject.h"
#include "engine/time/DutySlots.h"
#include "gameplay/ParticleSystemSet.h"
#include "scene/Layer.h"
#include "vocabulary/MaterialType.h"

#include <cmath>
#include <functional>
#include <tuple>

#include <map>
#include <set>

namespace Zividuz::Gameplay::Testing {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;
using Physics::RaycastResult;

// The ray caster's mode the particles cast with: from the start, boxes too.
inline constexpr auto startAndBox = static_cast<Physics::RaycastMode>(3);

// The squared distance is taken as given and not worked out from the point, so the caller keeps
// the two in step: a hit at the end of a 4 pixel ray needs 16.
inline RaycastResult Hit(Vector2 point, Vector2 normal, float sqrDistance, Physics::Body* body = nullptr)
{
    RaycastResult r;
    r.point = point;
    r.normal = normal;
    r.sqrDistance = sqrDistance;
    r.body = body;
    return r;
}

inline void ExpectNear(Vector2 got, Vector2 expected)
{
    // Each axis has its own tolerance of 1e-4, and a miss is reported without ending the test.
    EXPECT_NEAR(got.X, expected.X, 1e-4f);
    EXPECT_NEAR(got.Y, expected.Y, 1e-4f);
}

// Answers each cast from a script given the ray; records the rays.
class ScriptRaycaster : public Particles::IParticleRaycaster {
public:
    bool ProcessRaycast(const Engine::Segment& ray, CollisionMask mask, Physics::RaycastMode mode,
                        std::vector<RaycastResult>& results, bool) override
    {
        // The cast is recorded before the script runs, so a ray that hits nothing is listed too.
        // The results are not cleared here: the script adds to what the caller passed in, and an
        // entry left from before would make the cast count as a hit. Hits keep the order in which
        // the script adds them.
        casts.push_back({ray, mask, mode});
        if (script)
            script(ray, mask, results);
        return !results.empty();
    }
    struct Cast {
        Engine::Segment ray;
        CollisionMask mask;
        Physics::RaycastMode mode;
    };
    std::vector<Cast> casts;
    // Left empty, it makes each cast add nothing. Tests set it back to nullptr once the step they
    // care about is over.
    std::function<void(const Engine::Segment&, CollisionMask, std::vector<RaycastResult>&)> script;
};

class RecordingSounds : public Engine::ISoundSystem {
public:
    struct Played {
        std::string name;
        Vector2 position;
        float volume;
    };
    void Update() override {}
    void SetSoundVolume(float) override {}
    void SetMusicVolume(float) override {}
    void LeaveUnderwater() override {}
    Engine::SoundDescription FindSoundDescription(std::string_view name) override
    {
        // Repeated lookups are listed again, so the list shows the order of requests as well as
        // the names.
        looked.emplace_back(name);
        // The handle is the address of the name inside the set. A std::set does not move its
        // elements when others are inserted, so earlier handles stay valid, and asking for the
        // same name twice gives the same handle.
        return {&*names.insert(std::string(name)).first};
    }
    void PlayOneShot(Vector2 position, float volume, Engine::SoundDescription sound) override
    {
        // The count goes up even when nothing is kept, so a test that turns recording off can
        // still tell that sounds were played.
        ++count;
        if (!keep)
            return;
        // Turns the handle back into the name that FindSoundDescription stored; a description that
        // tests false has no handle to follow.
        played.push_back({sound ? *static_cast<const std::string*>(sound.handle) : "", position, volume});
    }
    std::set<std::string> names;
    // Set to false where allocations are counted, since each recorded sound copies its name into a
    // growing vector.
    bool keep = true;
    int count = 0;
    std::vector<std::string> looked;
    std::vector<Played> played;
};

// A gameplay object that records what is done to it.
class Target : public Engine::GameObject {
public:
    // The interfaces decide what the object can be treated as, and the affiliation feeds
    // CanInflictDamage. With the default of 2 it can be hurt by affiliation 1 but not by another
    // 2.
    explicit Target(uint32_t interfaces, uint32_t affiliation = 2) : GameObject(interfaces), affiliation(affiliation) {}
    struct Hurt {
        Engine::HurtType type;
        Engine::GameObject* aggressor;
        float amount;
        Vector2 force;
        Vector2 position;
        Physics::Body* body;
    };
    uint32_t get_Affiliation() override { return affiliation; }
    bool _Hurtable_AbsorbsDamage(Engine::HurtType, Physics::Body*) override { return absorbs; }
    void _Hurtable_Hurt(Engine::HurtType type, Engine::GameObject* aggressor, float amount, Vector2 force,
                        Vector2 position, Physics::Body* body) override
    {
        // Nothing is subtracted and nobody dies: a hit is just noted, so the target can be hit any
        // number of times. Aggressor and body are kept as bare pointers.
        hurts.push_back({type, aggressor, amount, force, position, body});
    }
    void _Character_FallDown(Engine::HurtType, Vector2 force) override { fallDowns.push_back(force); }
    Scene::MaterialType get__Material_GetMaterial() override { return material; }

    uint32_t affiliation;
    bool absorbs = false;
    Scene::MaterialType material = Scene::MaterialType::METAL;
    std::vector<Hurt> hurts;
    std::vector<Vector2> fallDowns;
};

// The world the set is built on. Its getters hand out references and pointers to its own members,
// so it has to outlive the set.
struct ParticleSetWorld : IParticleSetWorld {
    struct Impact {
        // Tells the two impact calls apart in one list: true from PlayBulletImpactSound, false
        // from SpawnBulletImpactParticles. Sharing the list keeps their relative order.
        bool sound;
        Vector2 position;
        Scene::MaterialType material;
    };
    struct Shine {
        int32_t light;
        Vector2 position;
        Color color;
    };
    struct Decal {
        const Graphics::Sprite* sprite;
        Vector2 topLeft;
    };
    struct Stamp {
        ParticleLayer layer;
        const Graphics::Sprite* sprite;
        Vector2 topLeft;
        Color color;
        LayerStampMode mode;
    };
    struct Filth {
        Vector2 position;
        Scene::MaterialType material;
        int32_t amount;
    };
    struct Shake {
        float amplitude;
        float seconds;
    };
    struct LightShape {
        int32_t light;
        float radius;
        float intensity;
    };

    // The collections the constructor fills in. A name requested from Sprites but absent here
    // throws, so a new effect with its own sheet needs an entry.
    static constexpr const char* collectionNames[] = {
        "Particles/flame_burst_0", "Particles/flame_burst_1", "Particles/flame_burst_2",
        "Particles/flame_pilot",   "Particles/large_smoke",   "Particles/pressurized_smoke",
        "Particles/nuclear_vapor", "Particles/bullet",        "Particles/buckshot",
        "Particles/casings",       "Particles/shotgun_shell", "Particles/minigun_flame_cone",
        "Particles/flame_cone",    "Particles/pistol_flame_cone", "Particles/bullet_impact_smoke",
        "Particles/blood_airborne", "Particles/blood", "Particles/gibs", "Particles/lightning",
        "Particles/rubble",        "Particles/water_splash", "Particles/glass_shards", "Particles/bubble"};

    explicit ParticleSetWorld(Graphics::FastSpriteBatch::SpriteSheet* sheet)
    {
        // The tables are filled here so that QuickCos and QuickSin can be used by the set and by
        // the tests' own expectations.
        Engine::EngineMath::InitLookupTables();
        physics.SetLevel(&grid);
        // Casings get 4 frames and the others 2, all of them on the sheet passed in.
        for (const char* name : collectionNames)
            collections[name] = Particles::Testing::Frames(std::string(name) == "Particles/casings" ? 4 : 2, sheet);
    }

    // The generator is reached through a pointer, so a test can put in its own before Build.
    Particles::ParticleGame PoolGame() override { return {clock, *random, raycaster}; }
    Engine::EngineRandom& Random() override { return *random; }
    std::vector<RaycastResult>& RaycastResults() override { return raycastResults; }
    std::vector<Physics::Body*>& Bodies() override { return bodies; }
    Physics::PhysicsSystem* Physics() override { return &physics; }
    const Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        const auto found = collections.find(name);
        // Fails loudly with the missing name in the exception, which the construction test looks
        // for.
        if (found == collections.end())
            throw Engine::KeyNotFoundException(name);
        return *found->second;
    }
    Engine::ISoundSystem* Sounds() override { return &sounds; }
    Engine::DutySlots& Duties() override { return duties; }
    uint64_t FrameCounter() override { return frameCounter; }
    double LastFrameSeconds() override { return lastFrameSeconds; }
    bool CanInflictDamage(uint32_t aggressor, uint32_t victim) override
    {
        // Affiliation 0 on either side takes part in everything; otherwise the two must differ. So
        // 1 may hurt 2 and 0 may hurt 0, but 2 may not hurt 2.
        return aggressor == 0 || victim == 0 || aggressor != victim;
    }
    void PlayBulletImpactSound(Vector2 position, Scene::MaterialType material) override
    {
        impacts.push_back({true, position, material});
    }
    void SpawnBulletImpactParticles(Vector2 position, Vector2, Scene::MaterialType material) override
    {
        impacts.push_back({false, position, material});
    }
    bool GetForegroundMaterial(Vector2 position, Scene::MaterialType& material) override
    {
        // The probe is noted whether or not there is a material. Without one the caller's variable
        // is left untouched, so its value means something only after a true result.
        probes.push_back(position);
        if (!tileMaterial)
            return false;
        material = *tileMaterial;
        return true;
    }
    void DrawDecal(const Graphics::Sprite& sprite, Vector2 topLeft) override { decals.push_back({&sprite, topLeft}); }
    void SetLightShape(int32_t light, float radius, float intensity) override
    {
        lightShapes.push_back({light, radius, intensity});
    }
    bool IsInsideCollision(ParticleLayer layer, Vector2 position) override
    {
        return solid && solid(layer, position);
    }
    Scene::LayerTileData* TileAt(ParticleLayer layer, Vector2 position) override
    {
        if (!solid || !solid(layer, position))
            return nullptr;
        // Tiles are 16 pixels wide, so (100, 100) falls in tile (6, 6). Rounding down with floor
        // keeps -1 in tile -1, where a plain cast would join it to tile 0.
        const auto key = std::tuple(layer, static_cast<int>(std::floor(position.X / 16)),
                                    static_cast<int>(std::floor(position.Y / 16)));
        // The entry is made on first use, and a std::map does not move its entries. The pointer
        // therefore stays valid, and later calls for the same tile see what was written to it.
        return &tiles[key];
    }
    void StampSprite(ParticleLayer layer, const Graphics::Sprite& sprite, Vector2 topLeft, Color color,
                     LayerStampMode mode) override
    {
        // The sprite is kept by address, so a test can compare it with the pool's own but must not
        // let the collection go first.
        stamps.push_back({layer, &sprite, topLeft, color, mode});
    }
    void AddFilth(Vector2 position, Scene::MaterialType material, int32_t amount) override
    {
        filth.push_back({position, material, amount});
    }
    void ShakeCamera(float amplitude, float seconds) override { shakes.push_back({amplitude, seconds}); }
    int32_t CreateLight(const ParticleLightSetup& setup) override
    {
        lightSetups.push_back(setup);
        // Taken after the push, so the first light is 1001 and the 101st is 1101. The offset keeps
        // a light's number from being mistaken for its index in lightSetups.
        return static_cast<int32_t>(lightSetups.size()) + 1000;
    }
    void ShineLight(int32_t light, Vector2 position, Color color) override
    {
        shines.push_back({light, position, color});
    }

    // A body in the room at the position with the categories and owner.
    Physics::Body& AddBody(Vector2 at, CollisionMask categories, Engine::GameObject* owner, float half = 4.0f)
    {
        // Point and body are held by unique_ptr, so the references given out survive the growth of
        // both vectors. Flags and owner are set before Activate, so the body enters the physics
        // room complete.
        points.push_back(std::make_unique<Physics::PhysicalPoint>(at, 1.0f, 1.0f, 0.0f));
        probeBodies.push_back(std::make_unique<PhysicsTesting::ProbeBody>(&physics, points.back().get(), half));
        Physics::Body& body = *probeBodies.back();
        body.collisionFlags = categories;
        body.userData = owner;
        body.Activate();
        return body;
    }

    TestSupport::ManualEngineTime clock;
    // The fixed seed makes the runs repeatable. A test that needs the expected numbers makes a
    // second generator from 77.
    std::unique_ptr<Engine::EngineRandom> random = std::make_unique<Engine::EngineRandom>(77);
    ScriptRaycaster raycaster;
    std::vector<RaycastResult> raycastResults;
    std::vector<Physics::Body*> bodies;
    PhysicsTesting::TestHost host;
    PhysicsTesting::TestGrid grid{16, 8}; // 512 x 256 pixels
    Physics::PhysicsSystem physics{host};
    // Members are destroyed in reverse order, so the bodies go first, then the points they were
    // built on, and the physics system after both.
    std::vector<std::unique_ptr<Physics::PhysicalPoint>> points;
    std::vector<std::unique_ptr<PhysicsTesting::ProbeBody>> probeBodies;
    std::map<std::string, std::unique_ptr<Graphics::SpriteCollection>> collections;
    RecordingSounds sounds;
    uint64_t physicsFrame = 0;
    // Declared after physicsFrame because it is built from it.
    Engine::DutySlots duties{physicsFrame};
    uint64_t frameCounter = 0;
    // One sixtieth of a second is about 0.0167, which lies under the set's
    // flameSparksFramerateThreshold of 0.0181818.
    double lastFrameSeconds = 1.0 / 60.0;
    // While empty, GetForegroundMaterial finds nothing anywhere; once set, each position has this
    // material.
    std::optional<Scene::MaterialType> tileMaterial;
    std::vector<Vector2> probes;
    std::vector<Impact> impacts;
    std::vector<Decal> decals;
    std::vector<ParticleLightSetup> lightSetups;
    std::vector<Shine> shines;
    std::vector<LightShape> lightShapes;
    // Which points of a layer are solid; none without it.
    std::function<bool(ParticleLayer, Vector2)> solid;
    std::map<std::tuple<ParticleLayer, int, int>, Scene::LayerTileData> tiles;
    std::vector<Stamp> stamps;
    std::vector<Filth> filth;
    std::vector<Shake> shakes;
};

// Records the passes' device and batch calls into a log shared with the pools' curves.
class RecordingBatches : public IParticleSetBatches {
public:
    // The log is held by reference and has to live longer than the batches.
    RecordingBatches(std::vector<std::string>& log, Particles::ParticleBatches pools) : log(log), pools(pools) {}
    Particles::ParticleBatches Pools() override { return pools; }
    void BeginFastSprite() override { log.push_back("BeginFastSprite"); }
    void EndFastSprite() override { log.push_back("EndFastSprite"); }
    void BeginFastSpritePixel() override { log.push_back("BeginFastSpritePixel"); }
    void EndFastSpritePixel() override { log.push_back("EndFastSpritePixel"); }
    void SetLinearClampSampler() override { log.push_back("LinearClamp"); }
    void SetPointClampSampler() override { log.push_back("PointClamp"); }
    void SetAdditiveBlend() override { log.push_back("Additive"); }
    void SetAlphaBlend() override { log.push_back("AlphaBlend"); }

private:
    std::vector<std::string>& log;
    Particles::ParticleBatches pools;
};

// Passes that only count their calls.
class SilentBatches : public IParticleSetBatches {
public:
    // A plain counter takes the place of the log, so the passes' own calls add no allocations to a
    // scene that counts them.
    explicit SilentBatches(Particles::ParticleBatches pools) : pools(pools) {}
    Particles::ParticleBatches Pools() override { return pools; }
    void BeginFastSprite() override { ++calls; }
    void EndFastSprite() override { ++calls; }
    void BeginFastSpritePixel() override { ++calls; }
    void EndFastSpritePixel() override { ++calls; }
    void SetLinearClampSampler() override { ++calls; }
    void SetPointClampSampler() override { ++calls; }
    void SetAdditiveBlend() override { ++calls; }
    void SetAlphaBlend() override { ++calls; }
    int calls = 0;

private:
    Particles::ParticleBatches pools;
};

// Writes a fixed value and notes its pool's name in a shared log.
template <class T>
class NamedCurve : public Particles::ParticleCurve<T> {
public:
    NamedCurve(std::vector<std::string>& log, std::string name, T value) : log(log), name(std::move(name)), value(value)
    {
    }
    void ComputeForAll(Particles::CPUParticleSystem&, std::span<T> property, std::span<const float>,
                       std::span<const float>, int32_t count) override
    {
        // One entry for each call, however many particles there are, so the log shows the order in
        // which pools are processed.
        log.push_back(name);
        for (int32_t i = 0; i < count; ++i)
            property[static_cast<std::size_t>(i)] = value;
    }

private:
    std::vector<std::string>& log;
    std::string name;
    T value;
};

// The world is declared before the set, so the set is destroyed first and its references into the
// world stay good to the end.
struct ParticleSetTest : Particles::Testing::ParticleWorld {
    ParticleSetWorld world{&sheet};
    std::unique_ptr<ParticleSystemSet> set;

    void Build() { set = std::make_unique<ParticleSystemSet>(world); }
    // One drawn frame of every pass, so that ages move on.
    void DrawAll(int64_t ticks = step)
    {
        // The new tick count stays on the clock after the call. The passes run in the order smoke,
        // normal, additive, and their log is thrown away here.
        world.clock.scaledDeltaTimeTicks = ticks;
        std::vector<std::string> log;
        RecordingBatches batches(log, Batches());
        set->DrawSmoke(batches);
        set->Draw(batches);
        set->DrawAdditive(batches);
    }
    // A step as the host runs it: duty counters reset, the physics step counted.
    void Step()
    {
        // The counters are reset before the update so that it starts with a fresh allowance, and
        // the physics step is counted after it. The world's frameCounter stays as it is, so a test
        // that depends on it has to move it.
        world.duties.Reset();
        set->Update();
        ++world.physicsFrame;
    }
};

} // namespace Zividuz::Gameplay::Testing
