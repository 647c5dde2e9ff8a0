#pragma once
// How the sides of the game treat each other: who is aggressive toward whom, who can damage
// whom, and which attacks bystanders treat as an assault crime.
#include <array>
#include <cstdint>

namespace Zividuz::Engine {
class GameObject;
}

namespace Zividuz::Gameplay {

// The value every GameObject reports through get_Affiliation.
enum class AffiliationType : uint32_t {
    NONE = 0,
    HUMANS = 1,
    HUMAN_DEVICES = 2,
    IMPERSONATED_HUMANS = 3,
    CRIMINALS = 4,
    IMPERSONATED_CRIMINALS = 5,
    MONSTERS = 6,
    DARK_MONSTERS = 7,
    COUNT = 8,
};

class Affiliations {
public:
    static constexpr int32_t factionsCount = 8;

    // Bits of an entry of the table.
    static constexpr uint8_t aggressive = 1;
    static constexpr uint8_t canInflictDamage = 2;
    static constexpr uint8_t assaultCrime = 4;

    static void SetOneSidedRelationship(AffiliationType actor, AffiliationType target, uint8_t bits);
    // Writes both directions.
    static void SetMutualRelationship(AffiliationType a, AffiliationType b, uint8_t bits);

    // A side outside NONE..DARK_MONSTERS (a script can set any number) raises
    // ArgumentOutOfRangeException naming the value.
    static bool IsAggressive(AffiliationType actor, AffiliationType target);
    static bool CanInflictDamage(AffiliationType actor, AffiliationType target);
    static bool IsAssaultCrime(AffiliationType actor, AffiliationType target);
    // A missing object on either side can be damaged and commits no crime.
    static bool CanInflictDamage(Engine::GameObject* actor, Engine::GameObject* target);
    static bool IsAssaultCrime(Engine::GameObject* actor, Engine::GameObject* target);

    // The entry (actor × factionsCount + target), with the same check of both sides.
    static uint8_t Entry(AffiliationType actor, AffiliationType target);
    // The 64 entries, row by actor.
    static const std::array<uint8_t, factionsCount * factionsCount>& Matrix();
};

} // namespace Zividuz::Gameplay
