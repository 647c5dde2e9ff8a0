#pragma once
// The enforcer's defensive skill: while held, the nodes grow rings of spikes that stab what
// comes near and shed when the armor stops.
#include "engine/objects/Handle.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/skills/MonsterSkill.h"

#include <array>
#include <optional>
#include <vector>

namespace Zividuz::Gameplay::Objects {

// The spike armor's part of the class skills' save record.
struct SpikeArmorSkillData {
    std::vector<float> spikesLives;
    bool isBeingUsed = false;
};

class SpikeArmorSkill : public MonsterSkill {
public:
    using Vector2 = Framework::Vector2;
    static constexpr int spikesFeasibleTimeoutFrames = 10;
    static constexpr double spikeLife = 15.0;
    static constexpr double spikeDetachedLife = 0.25;
    static constexpr float invSpikeLife = 1.0f / 15.0f;
    static constexpr float invSpikeDetachedLife = 4.0f;
    static constexpr int maxNodes = 15;
    static constexpr int spikesPerNode = 6;
    static constexpr float spikeLength = 32.0f;

    // The kinds of victim the armor tells apart, answered by their own classes; without one no
    // victim is a sticky bomb.
    class IVictimKinds {
    public:
        virtual ~IVictimKinds() = default;
        // True when o is exactly a sticky bomb.
        virtual bool IsStickyBomb(const Engine::GameObject& o) = 0;
    };
    static IVictimKinds* kinds;

    struct Spikes {
        std::array<Vector2, spikesPerNode> normals;
        std::array<Vector2, spikesPerNode> oldPositions;
        std::array<Vector2, spikesPerNode> positions;
    };

    // A spike stuck in a victim's body part, or shed (no body: offset and rotation absolute).
    struct AttachedSpike {
        Physics::Body* body = nullptr;
        Engine::Handle<> impaledEntity;
        Vector2 offset;
        Vector2 relativeRotation;
        int32_t spriteNumber = 0;
        float lengthMultiplier = 1.0f;
        double impalementTime = 0;

        Vector2 ComputedRotation() const;
        Vector2 ComputedPosition(float lerp) const;
        bool Equals(const AttachedSpike& other) const;
    };

    SpikeArmorSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
    void Reset() override;

    void GrowSpikes(int slot);
    void AttachBodies(int node, int spriteNumber, bool isNodeArmored, int aliveCount, bool isGrabbing,
                      Vector2 grabNormal);
    // Sheds every present ring; the lives stay.
    void SpawnParticles();

    SpikeArmorSkillData Save() const;
    // A record longer than the slots has its extra lives ignored; slots past its end keep theirs.
    void Load(const SpikeArmorSkillData& data);

    // Rings the charge pays for: charge × 0.025 in single precision, halves to even.
    static int DesiredRings(int32_t charge);
    int SlotCount() const;
    int AliveRings() const;

    std::optional<Engine::TimeTracker> turnOnProcess;
    Graphics::SpriteCollection* spikeArmorMonsterSprites = nullptr;
    Graphics::SpriteCollection* spikeArmorSprites = nullptr;
    Graphics::SpriteCollection* spikeArmorNodes = nullptr;
    Sounds::SoundDescription* impalementSound = nullptr;
    std::optional<Engine::TimeTracker> spikeCooldown;
    std::vector<Physics::Body*> tmpBodies;
    std::array<Spikes, maxNodes> spikes{};
    std::array<float, maxNodes> spikesLives{};
    bool oldTrigger = false;
    int32_t spikesFeasibleTimeout = 0;
    std::vector<AttachedSpike> attachedSpikes;
    std::vector<int32_t> spikesToBeRemoved;
    std::vector<int32_t> shuffledNodeIndices;

private:
    void RemoveExpiredSpikes();
};

} // namespace Zividuz::Gameplay::Objects
