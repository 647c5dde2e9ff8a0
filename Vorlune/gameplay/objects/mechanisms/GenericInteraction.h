/*
 * Declares the spot, its save record and the system that updates and draws its kind. Settings,
 * position and the two state nodes are the lasting data, which Data copies in and out; the other
 * private members are derived in InitializeForLoad or belong to a running use. Initialize or a
 * restore must therefore come before the first Update.
 */
#pragma once
// A spot a level designer configures: a sprite (animated, scaled, rotated) with a prompt that
// the creature or a human it possesses uses. A use lasts as long as the human's animation; then
// the spot's state switches on, its look changes and its sound plays. Its circuit may disable it
// or switch the state either way; a spot without a description is used once.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/localization/LocToken.h"
#include "engine/objects/GameObject.h"
#include "engine/time/TimeTracker.h"
#include "FrameworkTypes.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"
#include "vocabulary/GenericInteractionSettings.h"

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
struct BodyCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
}
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

void DescribeType(Reflection::TypeBuilder<GenericInteractionSettings>& type);

class GenericInteraction : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x600; // IMPERSONATION_INTERACTIVE, CIRCUIT_OBJECT

    // Holds the saved part of a spot. The two refs stand for its State nodes, and OnLoad turns
    // them back into pointers.
    struct Data : Saves::DataModel<GenericInteraction> {
        GenericInteractionSettings settings;
        Vector2 position;
        Saves::Ref enabledState;
        Saves::Ref state;
        void OnSave(Saves::DataInstances& instances, GenericInteraction& spot) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, GenericInteraction& spot) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    GenericInteraction();
    ~GenericInteraction() override;
    static void Describe(Reflection::TypeBuilder<GenericInteraction>& type);

    // The seconds a use takes by the human's animation.
    static float InteractionTime(InteractionAnimationType type);

    // Returns the spot itself, so calls can be chained. The world is kept by pointer and must stay
    // alive as long as the spot uses it.
    GenericInteraction& Initialize(IMechanismWorld& world, Vector2 position, const GenericInteractionSettings& settings);
    // Expects settings, position and both state nodes to be in place already.
    void InitializeForLoad(IMechanismWorld& world);
    float GetInteractionTime() const { return InteractionTime(settings.animationType); }
    // The point is accepted but not read.
    void Interact(Vector2 point);
    void Update();
    void Draw();
    void DrawForeground();
    void DrawSprites();

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    const Engine::LocToken& get__ImpersonationInteractive_InteractionToken() override;
    InteractionAnimationType get__ImpersonationInteractive_Animation() override;
    // Being recognized changes nothing on the spot.
    void _ImpersonationInteractive_OnRecognizeInteraction() override {}
    bool get__ImpersonationInteractive_CanDisplayPrompt() override;
    void _ImpersonationInteractive_OnImpersonationInteraction(GameObject* interacting, Vector2 direction) override;
    // What the possessed human's recognition asks: whether the spot is enabled.
    bool RecognizesInteraction() const;

    Vector2 get_Position() const { return position; }
    Logic::Nodes::State* get_EnabledState() const { return enabledState; }
    Logic::Nodes::State* State() const { return state; }
    const GenericInteractionSettings& Settings() const { return settings; }
    bool IsInteractionDefunct() const { return isInteractionDefunct; }
    bool IsStateChanged() const { return isStateChanged; }
    // Gives the bare flag, while the prompt getter above also requires the spot to be enabled.
    bool CanDisplayPrompt() const { return canDisplayPrompt; }
    Vector2 Scale() const { return scale; }
    Vector2 Rotation() const { return rotation; }
    int32_t Frame() const { return frame; }
    int32_t MaxFrames() const { return maxFrames; }
    Physics::Bodies::SinglePointBody* Body() const { return body.get(); }
    IMechanismWorld* World() const { return world; }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    void OnCollision(const Physics::BodyCollision& collision);
    void Animation();
    void ReleaseBody();
    bool IsOn() const;

    // Not owned through this pointer: it may point at ownedWorld or at a world the caller keeps.
    IMechanismWorld* world = nullptr;
    GenericInteractionSettings settings;
    Vector2 position;
    Vector2 scale{1.0f, 1.0f};
    // Cosine and sine of the angle; (1, 0) is no rotation.
    Vector2 rotation{1.0f, 0.0f};
    Engine::LocToken interactionToken;
    Engine::LocToken descriptionToken;
    // Starts as true so that Interact on a spot not yet set up returns before it touches the empty
    // timer.
    bool isInteractionDefunct = true;
    // Both nodes come from the world or from a save, and this class doesn't delete them. They are
    // null until then, which the checks read as off.
    Logic::Nodes::State* enabledState = nullptr;
    Logic::Nodes::State* state = nullptr;
    // The state as the last Update saw it; a difference from IsOn() triggers the sound and the
    // frame reset.
    bool prevState = false;
    // Set by Interact and cleared by Update when it switches the node on, so it marks a use in
    // progress.
    bool isStateChanged = false;
    // Optional because a tracker needs the world's clock, which isn't known at construction.
    std::optional<Engine::TimeTracker> stateChangeTimer;
    bool canDisplayPrompt = false;
    // Declared before body, which points at it: members are destroyed in reverse order, so the
    // point outlives the body.
    std::unique_ptr<Physics::PhysicalPoint> bodyCenter;
    std::unique_ptr<Physics::Bodies::SinglePointBody> body;
    uint32_t collisionToken = 0;
    // Either collection is null when its setting is blank, and DrawSprites then draws nothing for
    // that state.
    Graphics::SpriteCollection* spriteBefore = nullptr;
    Graphics::SpriteCollection* spriteAfter = nullptr;
    Sounds::SoundDescription* activationSound = nullptr;
    // frame stays between 0 and maxFrames - 1, and frameAcc counts the updates spent on the
    // current frame.
    int32_t frame = 0, frameAcc = 0, maxFrames = 1;
};

class GenericInteractionSystem final : public Scene::ObjectSystemOf<GenericInteraction> {
public:
    struct Data : ObjectSystemData<GenericInteractionSystem, GenericInteraction> {
        // Must stay the same text as the type name registered in Data::Describe.
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.GenericInteractionSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit GenericInteractionSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<GenericInteractionSystem>& type);

    // Plain pointers: this class calls the spots but doesn't delete them.
    std::vector<GenericInteraction*> entities;

    using Scene::ObjectSystemOf<GenericInteraction>::Add;
    // An Add declared here hides the base's other overloads, which is why the using line above
    // brings them back.
    void Add(GenericInteraction& spot) override { entities.push_back(&spot); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawLevelBackground(Graphics::BatchManager& batches) override;
    void DrawForeground2(Graphics::BatchManager& batches) override;
    // The system has nothing of its own to rebuild, as each spot is set up by its own
    // Data::OnLoad.
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
