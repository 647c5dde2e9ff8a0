/*
 * Holds one table of relationship bits with a row per acting side and a column per target, and
 * answers every query by masking an entry. All access goes through At, which checks both sides
 * before forming the index. The table is built on first use and then lives for the whole program,
 * so a relationship changed through the setters stays changed until it is set again. The object
 * overloads settle null themselves and otherwise pass the two affiliations to the side overloads.
 */
#include "gameplay/Affiliations.h"

#include "engine/errors/ArgumentException.h"
#include "engine/objects/GameObject.h"

#include <string>

namespace Zividuz::Gameplay {

namespace {

size_t Side(AffiliationType side, const char* name)
{
    const auto value = static_cast<uint32_t>(side);
    // The value is unsigned, so one comparison also catches negative numbers: −1 arrives as
    // 4294967295. COUNT (8) is rejected too.
    if (value >= static_cast<uint32_t>(Affiliations::factionsCount))
        throw Engine::ArgumentOutOfRangeException(name, std::string("Unknown affiliation ") + std::to_string(value) +
                                                            " for the " + name + " (0 to 7 are known).");
    return value;
}

size_t At(AffiliationType actor, AffiliationType target)
{
    // MONSTERS (6) toward HUMANS (1) is 6 × 8 + 1 = 49. Both sides need the check: an unchecked
    // target of 9 in row 0 would land on row 1, column 1.
    return Side(actor, "actor") * Affiliations::factionsCount + Side(target, "target");
}

using Table = std::array<uint8_t, Affiliations::factionsCount * Affiliations::factionsCount>;

// Built on first use (no order of static construction to rely on), in this order.
Table& TheTable()
{
    static Table table = [] {
        Table built{};
        using A = AffiliationType;
        // Assigns the bits rather than adding them, so a later line for the same pair would
        // replace an earlier one. Pairs that no line names stay 0: no aggression, no damage, no
        // crime.
        auto one = [&](A actor, A target, uint8_t bits) { built[At(actor, target)] = bits; };
        auto both = [&](A a, A b, uint8_t bits) {
            one(a, b, bits);
            one(b, a, bits);
        };
        for (int32_t side = 0; side < Affiliations::factionsCount; ++side)
            both(A::NONE, static_cast<A>(side), Affiliations::canInflictDamage);
        constexpr uint8_t crime =
            Affiliations::aggressive | Affiliations::canInflictDamage | Affiliations::assaultCrime;
        // One-sided on purpose of the bits: the impersonator's attack carries all three (7), while
        // HUMANS in return may only inflict damage (2) and HUMAN_DEVICES keep 0 toward it.
        one(A::IMPERSONATED_HUMANS, A::HUMANS, crime);
        one(A::IMPERSONATED_HUMANS, A::HUMAN_DEVICES, crime);
        one(A::HUMANS, A::IMPERSONATED_HUMANS, Affiliations::canInflictDamage);
        constexpr uint8_t hostile = Affiliations::aggressive | Affiliations::canInflictDamage;
        both(A::HUMANS, A::MONSTERS, hostile);
        both(A::CRIMINALS, A::MONSTERS, hostile);
        both(A::MONSTERS, A::HUMAN_DEVICES, hostile);
        both(A::DARK_MONSTERS, A::HUMAN_DEVICES, hostile);
        both(A::HUMANS, A::CRIMINALS, hostile);
        both(A::HUMANS, A::IMPERSONATED_CRIMINALS, hostile);
        both(A::CRIMINALS, A::HUMAN_DEVICES, hostile);
        both(A::IMPERSONATED_CRIMINALS, A::HUMAN_DEVICES, hostile);
        return built;
    }();
    return table;
}

} // namespace

void Affiliations::SetOneSidedRelationship(AffiliationType actor, AffiliationType target, uint8_t bits)
{
    TheTable()[At(actor, target)] = bits;
}

void Affiliations::SetMutualRelationship(AffiliationType a, AffiliationType b, uint8_t bits)
{
    // The first call checks both sides before it writes, so an unknown side throws with neither
    // direction changed.
    SetOneSidedRelationship(a, b, bits);
    SetOneSidedRelationship(b, a, bits);
}

const Table& Affiliations::Matrix()
{
    return TheTable();
}

uint8_t Affiliations::Entry(AffiliationType actor, AffiliationType target)
{
    return TheTable()[At(actor, target)];
}

bool Affiliations::IsAggressive(AffiliationType actor, AffiliationType target)
{
    return (Entry(actor, target) & aggressive) != 0;
}

bool Affiliations::CanInflictDamage(AffiliationType actor, AffiliationType target)
{
    return (Entry(actor, target) & canInflictDamage) != 0;
}

bool Affiliations::IsAssaultCrime(AffiliationType actor, AffiliationType target)
{
    return (Entry(actor, target) & assaultCrime) != 0;
}

bool Affiliations::CanInflictDamage(Engine::GameObject* actor, Engine::GameObject* target)
{
    // Null is settled before any lookup, so the other object's affiliation is not range-checked in
    // that case.
    if (actor == nullptr || target == nullptr)
        return true;
    return CanInflictDamage(static_cast<AffiliationType>(actor->get_Affiliation()),
                            static_cast<AffiliationType>(target->get_Affiliation()));
}

bool Affiliations::IsAssaultCrime(Engine::GameObject* actor, Engine::GameObject* target)
{
    if (actor == nullptr || target == nullptr)
        return false;
    return IsAssaultCrime(static_cast<AffiliationType>(actor->get_Affiliation()),
                          static_cast<AffiliationType>(target->get_Affiliation()));
}

} // namespace Zividuz::Gameplay
