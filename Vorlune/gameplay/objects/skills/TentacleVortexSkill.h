#pragma once
// The exterminator's offensive skill: after a short charge up to twenty harpoon tentacles fly
// at the aim, hurt and hold what they hit, then yank it back toward the creature.
#include "engine/objects/Handle.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkill.h"
#include "physics/BodyObjectHandle.h"

#include <array>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
}
namespace Zividuz::Physics {
struct RaycastResult;
}

namespace Zividuz::Gameplay::Objects {

class TentacleVortexSkill : public MonsterSkill {
public:
    using Vector2 = Framework::Vector2;

    static constexpr uint32_t enemyMask = 0x3000040;
    static constexpr uint32_t rayMask = 0x3080041;
    static constexpr int maxChargeFrames = 10;
    static constexpr int maxDurationFrames = 51;
    static constexpr int retractFrames = 50;
    static constexpr int maxBowelTargets = 20;

    // The kinds of object the return treats apart, answered by their own classes; without one
    // every object is an ordinary one without a corpse.
    class IVictimKinds {
    public:
        virtual ~IVictimKinds() = default;
        // The tear of an object that is exactly an obstacle or a plain door; false for others.
        virtual bool UnattachByTentacleVortex(Engine::GameObject& o, Zividuz& creature, Vector2 force,
                                              Physics::Body& body) = 0;
        // A character's corpse, or a corpse part's parent corpse: whether there is one, and its state.
        struct Corpse {
            bool exists = false;
            bool isDevourable = false;
            bool isCutInHalf = false;
        };
        virtual Corpse CorpseOf(Engine::GameObject& o) = 0;
        virtual void CutInHalf(Engine::GameObject& o) = 0;
    };
    static IVictimKinds* kinds;

    struct ObjectToDamage {
        Physics::BodyObjectHandle handle;
        Vector2 direction;
        Vector2 point;
    };

    TentacleVortexSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
    void DrawUI(Engine::Controller* controller, Graphics::BatchManager& batches) override;
    void Reset() override;
    bool MustPreventSizeReduction() const override { return isBeingUsed; }

    bool HitObject(int index, Vector2 direction, const Physics::RaycastResult& result);
    void StopTentacle(int index, const Physics::RaycastResult& result);
    void DamageObjects();
    void StopGracefully();

    Vector2 aim;
    std::array<Vector2, maxBowelTargets> previousPoints{};
    std::array<Vector2, maxBowelTargets> oldTargets{};
    std::array<Vector2, maxBowelTargets> targets{};
    std::array<Engine::Handle<MonsterNode>, maxBowelTargets> nodes{};
    std::array<bool, maxBowelTargets> stopped{};
    std::array<Physics::BodyObjectHandle, maxBowelTargets> bodies{};
    std::array<double, maxBowelTargets> retractTime{};
    std::array<double, maxBowelTargets> retractDuration{};
    std::vector<ObjectToDamage> objectsToDamage;
    bool isTriggered = false;
    int32_t chargeFrames = 0;
    int32_t durationFrames = 0;
    Graphics::SpriteCollection* bowelSprites = nullptr;
    Sounds::SoundDescription* tentacleSound = nullptr;
    Graphics::Sprite* feedback = nullptr;
    Graphics::SpriteCollection* harpoon = nullptr;

private:
    void BeginLaunch();
    void AdvanceTentacle(int i);
};

} // namespace Zividuz::Gameplay::Objects
