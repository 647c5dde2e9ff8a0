/*
 * Turns a number on a circuit node into a timed decision. The filter carries the verdict in and
 * the acceptance out, enabledState switches the work on and off, and processingState tells the
 * circuit that a scan is running. Update moves this state and Draw shows it, both called by
 * PalmScannerSystem. Initialize or a restore has to come first, because the nodes, the world and
 * the timer are unset until then.
 */
#pragma once
// The console of a palm lock. Wired to a reader, it processes each new verdict for 3 s with an
// animation and a sound, then rejects it, or accepts a genuine human's hand for good: its node
// goes to 1 and stays there.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"
#include "gameplay/objects/mechanisms/PalmScannerResult.h"

#include "engine/objects/GameObject.h"
#include "engine/time/TimeTracker.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Sounds {
class SoundDescription;
}
namespace Zividuz::Gameplay::Logic::Nodes {
class Filter;
class State;
} // namespace Zividuz::Gameplay::Logic::Nodes

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

class PalmScanner : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    static constexpr uint32_t capabilities = 0x700; // INTERACTIVE, IMPERSONATION_INTERACTIVE, CIRCUIT_OBJECT
    static constexpr float processingSeconds = 3.0f;
    static constexpr Color orange{255, 120, 0, 255};

    // Unlike the sprites, sounds and light, these values cannot be fetched again. The defaults of
    // isProcessing and result describe a scanner at rest.
    struct Data : Saves::DataModel<PalmScanner> {
        Vector2 position;
        Saves::Ref processingState;
        Saves::Ref enabledState;
        Saves::Ref filter;
        bool isProcessing = false;
        int32_t result = 0;
        Saves::CopiedData::TimeTracker processingTimer;
        void OnSave(Saves::DataInstances& instances, PalmScanner& scanner) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, PalmScanner& scanner) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    PalmScanner();
    // Defined in the .cpp, because ownedWorld can be deleted only where IMechanismWorld is a
    // complete type.
    ~PalmScanner() override;
    static void Describe(Reflection::TypeBuilder<PalmScanner>& type);

    PalmScanner& Initialize(IMechanismWorld& world, Vector2 position, bool initState);
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    void Draw();

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    Logic::Nodes::State* get_EnabledState() const { return enabledState; }
    Logic::Nodes::State* get_ProcessingState() const { return processingState; }
    Logic::Nodes::Filter* Filter() const { return filter; }
    Vector2 Position() const { return position; }
    bool IsProcessing() const { return isProcessing; }
    int32_t Result() const { return result; }
    // Needs InitializeForLoad to have run; the optional is read unchecked.
    const Engine::TimeTracker& ProcessingTimer() const { return *processingTimer; }
    const Scene::Lighting::Light* Light() const { return light ? &*light : nullptr; }
    IMechanismWorld* World() const { return world; }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    bool IsEnabled() const;
    void Play(Sounds::SoundDescription* sound);

    // Borrowed, even when it points to this scanner's own ownedWorld. A world supplied by a caller
    // must outlive the scanner.
    IMechanismWorld* world = nullptr;
    const Graphics::Sprite* mainframeSprite = nullptr;
    Graphics::SpriteCollection* resultSprites = nullptr;
    Graphics::SpriteCollection* idleSprites = nullptr;
    Graphics::SpriteCollection* processingSprites = nullptr;
    Vector2 position;
    // Set when a scan starts and cleared by a rejection or by switching off. After an acceptance
    // Update keeps it true, so it does not mean that the timer is still running.
    bool isProcessing = false;
    std::optional<Scene::Lighting::Light> light;
    std::optional<Engine::TimeTracker> processingTimer;
    // The last whole number read from the filter, 0 for no signal. It starts as ALIEN, so a first
    // signal of that same value does not count as a new verdict unless another value was read
    // before it.
    int32_t result = static_cast<int32_t>(PalmScannerResult::ALIEN);
    Logic::Nodes::State* enabledState = nullptr;
    Logic::Nodes::State* processingState = nullptr;
    Logic::Nodes::Filter* filter = nullptr;
    Sounds::SoundDescription* negativeResultSound = nullptr;
    Sounds::SoundDescription* positiveResultSound = nullptr;
    Sounds::SoundDescription* processingSound = nullptr;
};

// Its Update and DrawBackground1 call the scanners in the order they were added.
class PalmScannerSystem final : public Scene::ObjectSystemOf<PalmScanner> {
public:
    struct Data : ObjectSystemData<PalmScannerSystem, PalmScanner> {
        // Names the record in load errors, for instance when the saved main order differs from the
        // system's own.
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.PalmScannerSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit PalmScannerSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<PalmScannerSystem>& type);

    // ObjectSystemData saves and restores this list by reference, so it needs this name.
    std::vector<PalmScanner*> entities;

    using Scene::ObjectSystemOf<PalmScanner>::Add;
    // Stores the address, so the scanner must stay in place while it is listed.
    void Add(PalmScanner& scanner) override { entities.push_back(&scanner); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawBackground1(Graphics::BatchManager& batches) override;
    // Empty because the scanners are set up by their own records.
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
