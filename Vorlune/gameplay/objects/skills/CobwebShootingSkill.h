#pragma once
// The infiltrator's offensive skill: a press fires a net of two harpoons with a web between
// them and a rope back to the creature. The first suitable body the web sweeps across is caught:
// a character is knocked down and held, an interactive device pulled, a shield shocks the
// creature. Only one net is out at a time; it costs no energy.
#include "engine/objects/Handle.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkill.h"

#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zividuz::Physics {
struct RaycastResult;
}

namespace Zividuz::Gameplay::Objects {

class CobwebShootingSkill : public MonsterSkill {
public:
    using Vector2 = Framework::Vector2;
    using Body = Physics::Body;

    static constexpr uint32_t netHarpoonCollisionMask = 0x2080041;
    static constexpr uint32_t netMask = 0x3000100;

    // What the net asks of characters and humans, answered by their own classes; with none
    // installed no character has a corpse to hold and nobody is a human.
    class INetKinds {
    public:
        virtual ~INetKinds() = default;
        // The corpse of a character that has one (after it fell down), or null.
        virtual Engine::GameObject* CorpseObject(Engine::GameObject& character) = 0;
        // True when o is a human; whether it wears armour and where it stands then.
        virtual bool IsHuman(Engine::GameObject& o, bool& isArmored, Vector2& position) = 0;
    };
    static INetKinds* kinds;

    // The rope from the creature to the web's centre.
    class INetRope {
    public:
        virtual ~INetRope() = default;
        // Lies at a point, both ends fixed there.
        virtual void Place(Vector2 at) = 0;
        virtual void SetActive(bool active) = 0;
        virtual bool IsActive() const = 0;
        virtual void FixEnds(Vector2 first, Vector2 second) = 0;
        virtual void Step() = 0;
        // The centres of its bodies.
        virtual void BodyPositions(std::vector<Vector2>& into) const = 0;
        virtual void Draw(Graphics::BatchManager& batches, Vector2 first, Vector2 second) = 0;
    };

    class Net;

    class NetHarpoon {
    public:
        NetHarpoon(IMonsterWorld& game, Net& parent) : game(&game), parent(&parent) {}
        void Start(Vector2 at, Vector2 startVelocity);
        void Update(NetHarpoon& other);
        void AttachTo(Body& body, Vector2 offset);
        void AddForce(Vector2 force);
        void Destroy();

        IMonsterWorld* game;
        Net* parent;
        Body* attachedBody = nullptr;
        bool isAttached = false;
        Vector2 oldPosition, position, velocity, attachmentOffset;
        Engine::Handle<> attachedGameObject;

    private:
        void Detach();
    };

    class Net {
    public:
        static constexpr int32_t maxNetPoints = 12;
        static constexpr float invMaxNetPoints = 1.0f / 12.0f;
        // The half-spread of the two harpoons: the unit vector of (20, 1).
        static const Vector2 angle;

        Net(IMonsterWorld& game, Zividuz& parent, CobwebShootingSkill& skill);

        void Start(Vector2 at, Vector2 startVelocity);
        void Update();
        void Draw(Graphics::BatchManager& batches);
        void Destroy();
        bool IsReadyToUse() const { return !isUsed; }
        bool IsFinished() const { return netDuration.IsFinished(); }
        bool CaptureObject(const Physics::RaycastResult& hit);
        void AttachBothHarpoons(Body& body);
        void ManageInteractive(Vector2 centre);
        void ReleaseNet();
        void DrawWebThread(Vector2 from, Vector2 to, int32_t frame) const;

        IMonsterWorld* game;
        Zividuz* parent;
        CobwebShootingSkill* skill;
        Graphics::SpriteCollection* cobwebSprite;
        std::unique_ptr<INetRope> catenary;
        NetHarpoon a, b;
        Body* attachedBody = nullptr;
        Engine::TimeTracker netDuration;
        std::array<int32_t, maxNetPoints> netIndices{};
        bool isUsed = false;
        bool isAttached = false;
        bool raycastSide = false;
        Engine::Handle<MonsterNode> shootingNode;
        Engine::Handle<> attachedGameObject, attachedHoldable, attachedInteractive;

    private:
        // The shooting node's centre, or the creature's position without one.
        Vector2 NodeCentre() const;
        void Attach(Engine::GameObject* owner, Body& body, float seconds);
        std::vector<Physics::RaycastResult> hits;
    };

    // Missing sprites fail with the sprite container's key-not-found error.
    CobwebShootingSkill(IMonsterWorld& world, Zividuz& parent);
    ~CobwebShootingSkill() override;

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
    // Destroys a net in use; a button still held does not fire at once.
    void Reset() override;

    std::unique_ptr<Net> net;
    Sounds::SoundDescription* catchHuman;
    Sounds::SoundDescription* catchArmoredHuman;
    bool isTriggered = false;
};

} // namespace Zividuz::Gameplay::Objects
