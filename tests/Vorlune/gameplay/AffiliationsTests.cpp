/*
 * Tests the table that says how one side may act towards another. An entry is a sum of flags: 1
 * for aggressive, 2 for can inflict damage, 4 for assault is a crime, so 3 is aggressive and
 * damaging and 7 is all three. The queries take either two sides or two objects, whose sides are
 * then looked up. The table is shared by all tests here and the setters change it in place, so a
 * test that writes to it must put the old values back.
 */
#include "engine/errors/ArgumentException.h"
#include "engine/objects/GameObject.h"
#include "gameplay/Affiliations.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace Zividuz::Gameplay;
using Zividuz::Engine::ArgumentOutOfRangeException;
using Zividuz::Engine::GameObject;
using A = AffiliationType;

namespace {

// Rows are the actor, columns the target, both in the order of AffiliationType.
constexpr std::array<std::array<int, 8>, 8> printed{{
    {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 0, 0, 2, 3, 3, 3, 0},
    {2, 0, 0, 0, 3, 3, 3, 3},
    {2, 7, 7, 0, 0, 0, 0, 0},
    {2, 3, 3, 0, 0, 0, 3, 0},
    {2, 3, 3, 0, 0, 0, 0, 0},
    {2, 3, 3, 0, 3, 0, 0, 0},
    {2, 0, 3, 0, 0, 0, 0, 0},
}};

// A bare object whose side is a plain number, so a test can also give it a side outside the
// enumeration.
struct Sided final : GameObject {
    explicit Sided(uint32_t side) : side(side) {}
    uint32_t get_Affiliation() override { return side; }
    uint32_t side;
};

} // namespace

TEST(Affiliations, TheTableIsThePrintedOne)
{
    const auto& matrix = Affiliations::Matrix();
    for (int actor = 0; actor < 8; ++actor)
        for (int target = 0; target < 8; ++target) {
            SCOPED_TRACE(testing::Message() << "actor " << actor << ", target " << target);
            const int expected = printed[static_cast<size_t>(actor)][static_cast<size_t>(target)];
            // The table is stored row by row: actor 3 and target 1 are at 3 * 8 + 1 = 25, which
            // holds 7.
            EXPECT_EQ(matrix[static_cast<size_t>(actor * 8 + target)], expected);
            const auto a = static_cast<A>(actor), t = static_cast<A>(target);
            // The three queries each test one bit of the same entry, so 2 must answer no, yes, no.
            EXPECT_EQ(Affiliations::IsAggressive(a, t), (expected & 1) != 0);
            EXPECT_EQ(Affiliations::CanInflictDamage(a, t), (expected & 2) != 0);
            EXPECT_EQ(Affiliations::IsAssaultCrime(a, t), (expected & 4) != 0);
        }
}

TEST(Affiliations, SidesAndCrimes)
{
    EXPECT_TRUE(Affiliations::IsAggressive(A::MONSTERS, A::HUMANS));
    // Damage without aggression is the entry 2: humans don't attack impostors by themselves, but
    // their hits count.
    EXPECT_FALSE(Affiliations::IsAggressive(A::HUMANS, A::IMPERSONATED_HUMANS));
    EXPECT_TRUE(Affiliations::CanInflictDamage(A::HUMANS, A::IMPERSONATED_HUMANS));

    int crimes = 0;
    for (int actor = 0; actor < 8; ++actor)
        for (int target = 0; target < 8; ++target)
            crimes += Affiliations::IsAssaultCrime(static_cast<A>(actor), static_cast<A>(target)) ? 1 : 0;
    // The flag 4 is found just in the two entries of 7, both in the impostor's row.
    EXPECT_EQ(crimes, 2);
    EXPECT_TRUE(Affiliations::IsAssaultCrime(A::IMPERSONATED_HUMANS, A::HUMANS));
    EXPECT_TRUE(Affiliations::IsAssaultCrime(A::IMPERSONATED_HUMANS, A::HUMAN_DEVICES));

    // The row and the column of NONE hold 2 throughout: damage passes both ways, with no
    // aggression and no crime.
    for (int side = 0; side < 8; ++side) {
        SCOPED_TRACE(side);
        const auto other = static_cast<A>(side);
        EXPECT_TRUE(Affiliations::CanInflictDamage(A::NONE, other));
        EXPECT_TRUE(Affiliations::CanInflictDamage(other, A::NONE));
        EXPECT_FALSE(Affiliations::IsAggressive(A::NONE, other));
        EXPECT_FALSE(Affiliations::IsAggressive(other, A::NONE));
    }
}

TEST(Affiliations, TheObjectFormsTreatAMissingObjectAsHarmless)
{
    Sided impostor(static_cast<uint32_t>(A::IMPERSONATED_HUMANS));
    Sided human(static_cast<uint32_t>(A::HUMANS));
    Sided monster(static_cast<uint32_t>(A::MONSTERS));
    Sided dark(static_cast<uint32_t>(A::DARK_MONSTERS));

    // A null on either side or both gets the answers that NONE gives: damage is allowed and no
    // assault is a crime.
    EXPECT_TRUE(Affiliations::CanInflictDamage(nullptr, &human));
    EXPECT_TRUE(Affiliations::CanInflictDamage(&human, nullptr));
    EXPECT_TRUE(Affiliations::CanInflictDamage(nullptr, nullptr));
    EXPECT_FALSE(Affiliations::IsAssaultCrime(nullptr, &human));
    EXPECT_FALSE(Affiliations::IsAssaultCrime(&impostor, nullptr));

    EXPECT_TRUE(Affiliations::IsAssaultCrime(&impostor, &human));
    // The order of the arguments matters: the crime is the impostor's, not the human's.
    EXPECT_FALSE(Affiliations::IsAssaultCrime(&human, &impostor));
    EXPECT_TRUE(Affiliations::CanInflictDamage(&monster, &human));
    // Dark monsters have 0 towards humans, unlike the other monsters, which have 3.
    EXPECT_FALSE(Affiliations::CanInflictDamage(&dark, &human));
    for (GameObject* o : {static_cast<GameObject*>(&impostor), static_cast<GameObject*>(&human),
                          static_cast<GameObject*>(&monster), static_cast<GameObject*>(&dark)})
        o->Dispose();
}

TEST(Affiliations, AnUnknownSideIsRefusedByName)
{
    // Runs a call that must throw and looks for the refused number in the message. An exception of
    // another type isn't caught here and fails the test.
    const auto expectRefused = [](auto call, const std::string& value) {
        try {
            call();
            ADD_FAILURE() << "no error for " << value;
        } catch (const ArgumentOutOfRangeException& e) {
            EXPECT_NE(std::string(e.what()).find(value), std::string::npos) << e.what();
        }
    };
    expectRefused([] { Affiliations::IsAggressive(static_cast<A>(8), A::HUMANS); }, "8");
    // COUNT is 8, the first value past the last side. Here it is the target, so both arguments are
    // shown to be checked.
    expectRefused([] { Affiliations::CanInflictDamage(A::HUMANS, A::COUNT); }, "8");
    // The number is reported as unsigned, so all bits set reads 4294967295 and not -1.
    expectRefused([] { Affiliations::IsAssaultCrime(static_cast<A>(0xFFFFFFFFu), A::NONE); }, "4294967295");
    // The setters check too: unchecked, 0 * 8 + 64 would be one past the end of the 64 entries.
    expectRefused([] { Affiliations::SetOneSidedRelationship(A::NONE, static_cast<A>(64), 1); }, "64");

    // The object forms check the side an object reports, whether it is the actor or the target.
    Sided scripted(9), human(static_cast<uint32_t>(A::HUMANS));
    expectRefused([&] { Affiliations::CanInflictDamage(&human, &scripted); }, "9");
    expectRefused([&] { Affiliations::IsAssaultCrime(&scripted, &human); }, "9");
    scripted.Dispose();
    human.Dispose();
}

TEST(Affiliations, TheSettersWriteOneOrBothDirections)
{
    // A copy, not a reference, since it has to keep the values from before the setters run.
    const auto before = Affiliations::Matrix();
    Affiliations::SetOneSidedRelationship(A::CRIMINALS, A::DARK_MONSTERS, 1);
    EXPECT_TRUE(Affiliations::IsAggressive(A::CRIMINALS, A::DARK_MONSTERS));
    EXPECT_FALSE(Affiliations::IsAggressive(A::DARK_MONSTERS, A::CRIMINALS));
    // 6 is 2 + 4. The setter replaces the entry rather than adding flags, so the aggression set
    // just above is gone.
    Affiliations::SetMutualRelationship(A::CRIMINALS, A::DARK_MONSTERS, 6);
    EXPECT_TRUE(Affiliations::IsAssaultCrime(A::DARK_MONSTERS, A::CRIMINALS));
    EXPECT_FALSE(Affiliations::IsAggressive(A::CRIMINALS, A::DARK_MONSTERS));
    // Both directions held 0 at the start, so this restores the shared table. The comparison also
    // shows that no other entry was touched.
    Affiliations::SetMutualRelationship(A::CRIMINALS, A::DARK_MONSTERS, 0);
    EXPECT_EQ(Affiliations::Matrix(), before);
}
