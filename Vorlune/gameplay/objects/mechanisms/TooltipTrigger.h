#pragma once
// A hint on the heads-up display, such as which key does what: shown while the player's
// creature (or a possessed human) is inside an invisible circle, or for as long as the circuit
// holds it on. [[controls:NAME]] in its texts becomes the glyphs of the player's current
// binding of that control, for keyboard and gamepad, creature and human.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/localization/LocToken.h"
#include "engine/objects/GameObject.h"
#include "graphics/GlyphedString.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace Zividuz::Physics {
class PhysicalPoint;
struct BodyCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Engine {
class ControlsLayout;
}
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

class TooltipTrigger : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x400; // CIRCUIT_OBJECT
    static constexpr int32_t framesAfterUse = 5;
    static constexpr float tooltipSeconds = 0.1f;
    static constexpr int32_t textParts = 16;

    struct Data : Saves::DataModel<TooltipTrigger> {
        int32_t radius = 0;
        Vector2 position;
        bool isTriggeredByPhysics = false;
        bool isTriggeredByImpersonation = false;
        bool initializedForGamepad = false;
        bool disableAfterUse = false;
        int32_t collisionFrames = 0;
        Saves::Ref state;
        std::string msgKB;
        std::string msgGamepad;
        void OnSave(Saves::DataInstances& instances, TooltipTrigger& trigger) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, TooltipTrigger& trigger) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    // A [[controls:NAME]] placeholder, NAME one or more ASCII letters or digits.
    struct Placeholder {
        size_t position = 0;
        size_t length = 0;
        std::string name;
    };
    // Every placeholder, leftmost first, as a search for the pattern finds them.
    static std::vector<Placeholder> FindPlaceholders(std::string_view text);

    TooltipTrigger();
    ~TooltipTrigger() override;
    static void Describe(Reflection::TypeBuilder<TooltipTrigger>& type);

    TooltipTrigger& Initialize(IMechanismWorld& world, Vector2 position, int32_t radius, Engine::LocToken msgKB,
                               Engine::LocToken msgGamepad, bool isTriggeredByPhysics, float initState,
                               bool disableAfterUse, bool isTriggeredByImpersonation);
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    void ReloadLocale();

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;

    bool IsTriggered = false;
    Logic::Nodes::State* State() const { return state; }
    const Physics::Bodies::SinglePointBody* Body() const { return body.get(); }
    // The texts now selected: the creature's and the possessed human's.
    const Engine::GlyphedString* Message() const { return message; }
    const Engine::GlyphedString* MessageImpersonation() const { return messageImpersonation; }
    // Keyboard or gamepad, creature or human.
    const Engine::GlyphedString* Built(bool gamepad, bool impersonation) const;
    bool IsInitializedForGamepad() const { return initializedForGamepad; }
    int32_t CollisionFrames() const { return collisionFrames; }
    int32_t Radius() const { return radius; }
    Vector2 Position() const { return position; }
    const Engine::LocToken& MessageForKeyboard() const { return msgKB; }
    const Engine::LocToken& MessageForGamepad() const { return msgGamepad; }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    void ReleaseBody();
    void Body_OnCollision(const Physics::BodyCollision& collision);
    void ParseMessage(const std::string& text, bool gamepad);
    void Build(Engine::GlyphedString* target, const std::string& text, const std::vector<Placeholder>& matches,
               bool gamepad, const Engine::ControlsLayout* layout);
    void SelectMessages();
    void Show(const Engine::GlyphedString* text);

    IMechanismWorld* world = nullptr;
    int32_t radius = 0;
    Vector2 position;
    bool isTriggeredByPhysics = false;
    bool isTriggeredByImpersonation = false;
    bool disableAfterUse = true;
    bool initializedForGamepad = false;
    int32_t initializedForVendor = -1;
    bool hasCollided = false;
    int32_t collisionFrames = 0;
    std::unique_ptr<Physics::PhysicalPoint> bodyCenter;
    std::unique_ptr<Physics::Bodies::SinglePointBody> body;
    int32_t collisionToken = -1;
    Logic::Nodes::State* state = nullptr;
    Engine::LocToken msgKB, msgGamepad;
    std::optional<Engine::GlyphedString> parsedMessageForKB, parsedMessageForGamepad, parsedMessageForKBImpersonation,
        parsedMessageForGamepadImpersonation;
    const Engine::GlyphedString* message = nullptr;
    const Engine::GlyphedString* messageImpersonation = nullptr;
};

class TooltipTriggerSystem final : public Scene::ObjectSystemOf<TooltipTrigger> {
public:
    struct Data : ObjectSystemData<TooltipTriggerSystem, TooltipTrigger> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.TooltipTriggerSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit TooltipTriggerSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<TooltipTriggerSystem>& type);

    std::vector<TooltipTrigger*> entities;

    using Scene::ObjectSystemOf<TooltipTrigger>::Add;
    void Add(TooltipTrigger& trigger) override { entities.push_back(&trigger); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void ReloadLocale() override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
