#pragma once
#include "SceneTestSupport.h"

#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"
#include "engine/threads/EngineThreadPool.h"
#include "physics/IPhysicsHost.h"
#include "physics/PhysicsSystem.h"
#include "scene/ILevelWorld.h"
#include "scene/Level.h"
#include "scene/objects/LevelObjectSeams.h"
#include "scene/reader/TiledTileSet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LevelTesting {

using namespace Zividuz::Scene;

// Points at the Content folder of the source tree, so these tests read the same files that are
// edited there.
inline Reader::LevelFiles ContentFiles()
{
    Reader::LevelFiles files;
    files.contentRoot = TestSupport::SourceDir() / "Content";
    return files;
}

// The game's tile set (id 0 a full square, 18 a pipe, 27 a ladder, 28 an overlay, 255 the
// shapeless occlusion tile) with the first id 1.
inline std::unique_ptr<TileSet> ContentTileSet()
{
    // The path climbs out of the folder with the levels, in the same form in which a map names its
    // tile set.
    const Reader::TiledTileSet description(ContentFiles(), "../TileSets/tiles.json");
    // Shifting by 4 divides by the 16-pixel tile size: a picture 256 pixels wide gives 16 columns.
    // There is no texture, as only shapes are needed.
    auto set = std::make_unique<TileSet>("tiles", description.imageWidth >> 4, description.imageHeight >> 4, 1, nullptr);
    for (const auto& [id, tile] : description.tiles)
        set->ReadCollisions(static_cast<int32_t>(id + 1), tile);
    set->BuildGluedCache();
    return set;
}

// Records the lines of the console.
class LineRecorder : public Zividuz::Engine::IConsoleDisplay {
public:
    // Only lines written while the recorder exists are caught, so create it before the code whose
    // output matters. The destructor detaches it, since the console would otherwise keep a pointer
    // to a dead object.
    LineRecorder() { Zividuz::Engine::Out::AttachConsoleDisplay(this); }
    ~LineRecorder() override { Zividuz::Engine::Out::DetachConsoleDisplay(this); }
    // The text is copied because a view does not own its characters.
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// A clock that stands still at frame 0, so nothing in these tests depends on time passing.
struct PhysicsHost : Zividuz::Physics::IPhysicsHost {
    double Time() const override { return 0; }
    std::uint64_t CurrentPhysicsFrame() const override { return 0; }
};

// Notes each manager call as "<name>.<call>".
template <class Manager>
class Recording : public Manager {
public:
    // The list is kept by reference and shared between managers, which is what makes the order of
    // calls across them visible.
    Recording(std::vector<std::string>& calls, std::string name) : calls(calls), name(std::move(name)) {}
    void ReloadLocale() override { calls.push_back(name + ".ReloadLocale"); }
    void ReloadControls() override { calls.push_back(name + ".ReloadControls"); }
    void PreUpdate() override { calls.push_back(name + ".PreUpdate"); }
    void Update() override { calls.push_back(name + ".Update"); }
    void PostPhysicsUpdate() override { calls.push_back(name + ".PostPhysicsUpdate"); }

protected:
    // Notes the disposal itself, so a test can check in which order the level lets its managers
    // go.
    void DisposeManaged() override { calls.push_back(name + ".Dispose"); }

private:
    std::vector<std::string>& calls;
    std::string name;
};

// Any of the three managers; as the player manager it counts the monsters the demo spawns.
class RecordingManager : public Recording<LevelPlayerManager> {
public:
    using Recording::Recording;
    // Returns no object, so whatever asks for a monster has to accept null; only the count shows
    // that the request arrived.
    Zividuz::Engine::GameObject* SpawnMonster(Zividuz::Gameplay::Objects::MonsterClass, Framework::Vector2, bool) override
    {
        ++monstersSpawned;
        return nullptr;
    }
    Zividuz::Engine::GameObject* SpawnMonster(int32_t, Framework::Vector2, bool) override
    {
        ++monstersSpawned;
        return nullptr;
    }
    void set_Player(Zividuz::Engine::GameObject*) override {}
    int monstersSpawned = 0;
};

// The cocoon manager, with the same notes.
class RecordingCocoonManager : public Recording<LevelCocoonManager> {
public:
    using Recording::Recording;
    Zividuz::Engine::GameObject* CreateCocoon(Framework::Vector2) override
    {
        ++cocoonsPlaced;
        return nullptr;
    }
    int cocoonsPlaced = 0;
};

// The game world as the level sees it: content, workers and a physics world, with every call
// to the services of other parts noted.
class TestWorld : public ILevelWorld {
public:
    // The processor count sets the size of the pool, which lets a test build the same level with
    // one worker or with many.
    explicit TestWorld(Reader::LevelFiles levelFiles = ContentFiles(), int processors = 4)
        : files(std::move(levelFiles)), pool(processors), physics(host)
    {
        pool.Start();
    }
    // Physics is disposed here, while the host it was built on still exists.
    ~TestWorld() override { physics.Dispose(); }

    Zividuz::Engine::GameSystem* Game() override { return nullptr; }
    const Reader::LevelFiles& Files() override { return files; }
    Zividuz::Engine::EngineThreadPool& ThreadPool() override { return pool; }
    Zividuz::Physics::PhysicsSystem* Physics() override { return &physics; }
    // Null stands for each texture, so no graphics device is needed; the note shows which name was
    // asked for.
    Framework::Texture2D* LoadTexture(std::string_view name) override
    {
        calls.push_back("LoadTexture " + std::string(name));
        return nullptr;
    }
    OverworldLevelInfo GetLevelInfo(const std::string& name) override
    {
        calls.push_back("GetLevelInfo " + name);
        // Six different figures, so two fields swapped on the way into the level would show up in
        // a comparison.
        return OverworldLevelInfo{1, 2, 3, 4, 5, 6};
    }
    bool IsContinuingFromPreviousLevel() override
    {
        calls.push_back("IsContinuingFromPreviousLevel");
        return continuingFromPreviousLevel;
    }
    void SetLastLevel(Level& level, uint32_t gateIndex, bool transferMonster) override
    {
        // Written as name, gate and transfer, for example "SetLastLevel lab 3 transfer".
        calls.push_back("SetLastLevel " + level.Name() + " " + std::to_string(gateIndex) + " " +
                        (transferMonster ? "transfer" : "stay"));
    }
    void SetCurrentLevelBeaten(Level& level, uint32_t gateIndex, bool transferMonster) override
    {
        calls.push_back("SetCurrentLevelBeaten " + level.Name() + " " + std::to_string(gateIndex) + " " +
                        (transferMonster ? "transfer" : "stay"));
    }
    Zividuz::Engine::Owned<LevelManager> CreateManager(LevelManager::Kind kind, Level& level) override
    {
        // Indexed by the numeric value of the kind, so the names must stay in the order of that
        // enumeration.
        static const char* names[] = {"players", "humans", "cocoons"};
        const std::string name = names[static_cast<int>(kind)];
        calls.push_back("Create " + name);
        // Comes after the note, so creation is recorded even when a test supplies managers of its
        // own.
        if (makeManager)
            return makeManager(kind, level);
        if (kind == LevelManager::Kind::COCOONS)
            return Zividuz::Engine::MakeOwned<RecordingCocoonManager>(calls, name);
        // Serves players and humans alike; the name passed in tells their notes apart.
        return Zividuz::Engine::MakeOwned<RecordingManager>(calls, name);
    }
    void ReadLevelSkills(LevelManager* players, Reader::TiledLevel&) override
    {
        // The two texts tell a call with a player manager from a call with null.
        calls.push_back(players ? "ReadLevelSkills" : "ReadLevelSkills without players");
    }
    void SetLightingColors(Framework::Color sky, Framework::Color ambient) override
    {
        this->sky = sky;
        this->ambient = ambient;
    }
    void LoadTo(ILevelProgress&, Level&, LevelObjectSaveMode mode) override
    {
        // The mode is written as its number, so tests look for texts such as "LoadTo 2".
        calls.push_back("LoadTo " + std::to_string(static_cast<int>(mode)));
    }
    void DisplayExternalScriptError(const std::string& message) override { calls.push_back("ScriptError " + message); }

    Reader::LevelFiles files;
    Zividuz::Engine::EngineThreadPool pool;
    // Must stay above the physics member: members are built in the order they are declared, and
    // physics takes the host in its constructor.
    PhysicsHost host;
    Zividuz::Physics::PhysicsSystem physics;
    // The managers created here write into this list too, so it must live as long as they do.
    std::vector<std::string> calls;
    Framework::Color sky{}, ambient{};
    bool continuingFromPreviousLevel = false;
    // Managers of a test's own kind in place of the recording ones.
    std::function<Zividuz::Engine::Owned<LevelManager>(LevelManager::Kind, Level&)> makeManager;
};

// Walls and corners of a foreground layer, bucket by bucket, for comparing two builds.
inline std::vector<std::string> Collision(Layer& layer)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < layer.BucketsW() * layer.BucketsH(); ++i) {
        // Each bucket is used without a null check. A background layer has none, so only a
        // foreground layer may be passed.
        const auto* b = layer.GetBucketByIndex(i);
        std::string s = std::to_string(i) + ":";
        // A wall reads as w, start, end and mask; a corner as e, its position and v for convex or
        // c otherwise. The order inside a bucket counts too, so two builds must agree on it.
        for (const auto& w : b->staticWalls)
            s += " w" + std::to_string(w.Start().X) + "," + std::to_string(w.Start().Y) + "-" + std::to_string(w.End().X) +
                 "," + std::to_string(w.End().Y) + "/" + std::to_string(static_cast<uint64_t>(w.mask));
        for (const auto& e : b->edges)
            s += " e" + std::to_string(e.leftSidePosition.X) + "," + std::to_string(e.leftSidePosition.Y) +
                 (e.isConvex ? "v" : "c");
        out.push_back(s);
    }
    return out;
}

// One line per tile with its flags, for comparing two builds. Pointers would differ between
// builds, so the bucket is given by its index, or -1 without one, and the pixel mask only by
// whether it exists.
inline std::vector<std::string> Tiles(const Layer& layer)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < layer.Count(); ++i) {
        const LayerTileData& t = layer.GetTileData(i);
        out.push_back(std::to_string(t.typeInt) + "/" + std::to_string(t.overlayTypeInt) + "/" +
                      std::to_string(t.occlusion) + "/" + std::to_string(t.physicsIllegal) + "/" +
                      std::to_string(t.canClimb) + "/" + std::to_string(t.isOccupied) + "/" +
                      std::to_string(static_cast<uint64_t>(t.mask)) + "/" +
                      std::to_string(t.bucket ? t.bucket->index : -1) + "/" + std::to_string(t.pixelCollisionMask != nullptr));
    }
    return out;
}

} // namespace LevelTesting
