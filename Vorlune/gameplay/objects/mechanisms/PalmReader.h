/*
 * Presents a touch plate to the creature, to impersonated humans and to the circuit. Both touch
 * interfaces share one answer on whether a touch is allowed and one handler for it. Initialize, or
 * InitializeForLoad after a restore, has to run before an update, a draw or a touch, since the
 * world pointer, the timer and the body are empty until then. PalmReaderSystem holds pointers to
 * the readers and passes the update and background draw on to them.
 */
#pragma once
// The hand plate of a palm lock: it tells the creature's tentacle, a human the creature
// possesses and a genuine human apart, and holds the verdict on its node for 3 s, untouchable
// meanwhile. A signal into its node keeps it busy.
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
class SpriteCollection;
}
namespace Zividuz::Physics {
class PhysicalPoint;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Gameplay::Logic::Nodes {
class Filter;
class State;
} // namespace Zividuz::Gameplay::Logic::Nodes

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

class PalmReader : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x700; // INTERACTIVE, IMPERSONATION_INTERACTIVE, CIRCUIT_OBJECT
    static constexpr float holdSeconds = 3.0f;
    static constexpr float bodyRadius = 16.0f;

    // Holds what cannot be rebuilt: the place, references to the two nodes and the running timer.
    // Sprite, body and light are made again on load.
    struct Data : Saves::DataModel<PalmReader> {
        Vector2 position;
        Saves::Ref filter;
        Saves::Ref enabledState;
        Saves::CopiedData::TimeTracker resetTimer;
        void OnSave(Saves::DataInstances& instances, PalmReader& reader) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, PalmReader& reader) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    PalmReader();
    // Defined in the .cpp, where the types behind the unique_ptr members are complete; here they
    // are just declared, and deleting them would not compile.
    ~PalmReader() override;
    static void Describe(Reflection::TypeBuilder<PalmReader>& type);

    PalmReader& Initialize(IMechanismWorld& world, Vector2 position, bool initState);
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    void Draw();
    // The verdict on what touched the plate.
    PalmScannerResult Read(Engine::GameObject* interacting) const;

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    bool get__Interactive_CanInteract() override;
    bool get__Interactive_CanInteractWithCobweb() override { return false; }
    bool get__Interactive_DisablesCloak() override { return false; }
    void _Interactive_OnStartInteraction(MonsterNode* node, Physics::Body* own) override;
    Physics::Body* _Interactive_OnContinueInteraction(MonsterNode* node, Physics::Body* own, Vector2 force,
                                                      bool& forceRelease) override;
    void _Interactive_OnStopInteraction(MonsterNode*, Physics::Body*) override {}
    InteractionAnimationType get__ImpersonationInteractive_Animation() override;
    bool get__ImpersonationInteractive_CanDisplayPrompt() override { return get__Interactive_CanInteract(); }
    const Engine::LocToken& get__ImpersonationInteractive_InteractionToken() override;
    void _ImpersonationInteractive_OnImpersonationInteraction(GameObject* interacting, Vector2 direction) override;
    void _ImpersonationInteractive_OnRecognizeInteraction() override {}

    Logic::Nodes::State* get_EnabledState() const { return enabledState; }
    Logic::Nodes::Filter* Filter() const { return filter; }
    Vector2 Position() const { return position; }
    bool IsIdle() const { return isIdle; }
    // Reads the optional unchecked, so call it only after InitializeForLoad has filled it.
    const Engine::TimeTracker& ResetTimer() const { return *resetTimer; }
    Physics::Bodies::SinglePointBody* Body() const { return interactiveBody.get(); }
    // Null when the world had no lighting at set-up.
    const Scene::Lighting::Light* Light() const { return readerLight ? &*readerLight : nullptr; }
    // The frame the last Draw showed.
    int32_t ShownFrame() const { return shownFrame; }
    IMechanismWorld* World() const { return world; }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    bool IsEnabled() const;

    // Not owning. For a reader made by the level creator it points to ownedWorld; a world passed
    // in by a caller has to outlive the reader.
    IMechanismWorld* world = nullptr;
    std::optional<Scene::Lighting::Light> readerLight;
    Graphics::SpriteCollection* readerSprite = nullptr;
    Vector2 position;
    std::optional<Engine::TimeTracker> resetTimer;
    std::unique_ptr<Physics::PhysicalPoint> bodyCenter;
    // Declared after bodyCenter and ownedWorld, so it is destroyed before the point and the world
    // it was built on. Keep this order.
    std::unique_ptr<Physics::Bodies::SinglePointBody> interactiveBody;
    Logic::Nodes::State* enabledState = nullptr;
    // False from a touch until Update finds resetTimer finished, and also in a new or restored
    // reader before its first Update.
    bool isIdle = false;
    Logic::Nodes::Filter* filter = nullptr;
    // Stays -1 until the first Draw.
    int32_t shownFrame = -1;
};

class PalmReaderSystem final : public Scene::ObjectSystemOf<PalmReader> {
public:
    struct Data : ObjectSystemData<PalmReaderSystem, PalmReader> {
        // Must stay equal to the name given in Data::Describe; load errors quote it.
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.PalmReaderSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit PalmReaderSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<PalmReaderSystem>& type);

    // Update and draw follow this order, and the record saves it.
    std::vector<PalmReader*> entities;

    using Scene::ObjectSystemOf<PalmReader>::Add;
    // Hides the base class's other Add overloads, which the using line above brings back.
    void Add(PalmReader& reader) override { entities.push_back(&reader); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawBackground1(Graphics::BatchManager& batches) override;
    // Nothing to do here, since each reader's own record rebuilds it.
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
