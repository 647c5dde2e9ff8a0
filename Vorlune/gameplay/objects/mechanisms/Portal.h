#pragma once
// A passage for the creature inside a level, linked one way to a target portal. A manual portal
// takes the creature on the interaction prompt, an automatic (side) one as soon as the player
// pushes it into the opening against its direction; the creature squeezes in and, a few steps
// after it is completely squeezed, unfolds at the target. A portal without a target is shut.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/objects/GameObject.h"
#include "FrameworkTypes.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/LevelObjectSeams.h"
#include "scene/objects/ObjectSystem.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
}
namespace Zividuz::Physics {
class PhysicalPoint;
struct BodyCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;
class Zividuz;

class Portal : public Engine::GameObject, public Scene::LevelPortal {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    static constexpr float bodyRadius = 16.0f;
    static constexpr float squeezeHeight = 0.4f;
    static constexpr float automaticOffset = 32.0f;
    static constexpr float squeezeSpeed = 1.4f;
    static constexpr int32_t manualWaitSteps = 30;
    static constexpr int32_t automaticWaitSteps = 10;
    static constexpr float automaticStart = 0.5f;

    struct Data : Saves::DataModel<Portal> {
        Vector2 position;
        Saves::Ref target;
        bool isAutomatic = false;
        Vector2 automaticDirection;
        Color lightColor{0, 0, 0, 0};
        void OnSave(Saves::DataInstances& instances, Portal& portal) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Portal& portal) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Portal();
    ~Portal() override;
    static void Describe(Reflection::TypeBuilder<Portal>& type);

    Portal& Initialize(IMechanismWorld& world, Vector2 position, Vector2 direction, bool automatic, Color lightColor);
    void InitializeForLoad(IMechanismWorld& world);
    // An empty name keeps the link; a name that names no portal unlinks it, with an error line.
    void ConnectTo(const std::string& portalName) override;
    void Update() {}
    // Level background: the door (tinted and mirrored for a side opening), bars when shut.
    void Draw();
    // The side opening's lip, in front of the creature.
    void DrawForeground();
    void DrawAdditive();
    void TraverseMonster(Zividuz& creature);

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Vector2 get_PortalDirection() const { return -automaticDirection; }
    bool get_DisplayHint() const { return isAutomatic; }

    Vector2 Position() const { return position; }
    Vector2 CenterPosition() const { return centerPosition; }
    bool IsAutomatic() const { return isAutomatic; }
    Vector2 AutomaticDirection() const { return automaticDirection; }
    Color LightColor() const { return lightColor; }
    Portal* Target() const { return target; }
    Physics::Bodies::SinglePointBody* Body() const { return body.get(); }
    IMechanismWorld* World() const { return world; }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    void Body_OnCollision(const Physics::BodyCollision& collision);
    void Body_OnCollisionAutomatic(const Physics::BodyCollision& collision);
    void ReleaseBody();

    IMechanismWorld* world = nullptr;
    Vector2 position;
    Vector2 centerPosition;
    bool isAutomatic = false;
    Vector2 automaticDirection;
    Color lightColor{0, 0, 0, 0};
    Portal* target = nullptr;
    const Graphics::Sprite* portalDoor = nullptr;
    const Graphics::Sprite* portalClosed = nullptr;
    const Graphics::Sprite* portalDoorForeground = nullptr;
    const Graphics::Sprite* portalDoorIllumination = nullptr;
    std::unique_ptr<Physics::PhysicalPoint> bodyCenter;
    std::unique_ptr<Physics::Bodies::SinglePointBody> body;
    uint64_t collisionToken = 0;
};

class PortalSystem final : public Scene::ObjectSystemOf<Portal> {
public:
    struct Data : ObjectSystemData<PortalSystem, Portal> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.PortalSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit PortalSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<PortalSystem>& type);

    std::vector<Portal*> entities;

    using Scene::ObjectSystemOf<Portal>::Add;
    void Add(Portal& portal) override { entities.push_back(&portal); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawLevelBackground(Graphics::BatchManager& batches) override;
    void DrawCustomEffectForeground2(Graphics::BatchManager& batches) override;
    void DrawAdditive(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
