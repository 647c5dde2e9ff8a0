/*
 * Checks which name EnumPref gives for a SkillUpgradeType value: MIN_BEHEMOTH prints as
 * ATOMIC_BREATH and BEHEMOTH_OFFENSIVE as TAIL_ARMOR, while COUNT and NONE keep their own names.
 */
#include "engine/text/EnumPref.h"
#include "vocabulary/SkillUpgradeType.h"

#include <gtest/gtest.h>

using namespace Zividuz::Gameplay::Objects;
using Zividuz::Engine::EnumPref;

TEST(SkillUpgradeType, PreferredNamesAreTheSkillNames)
{
    // A value cast from a plain number is named the same way.
    EXPECT_EQ(EnumPref::ToPreferredString(static_cast<SkillUpgradeType>(6)), "LIGHT_BENDING");
    EXPECT_EQ(EnumPref::ToPreferredString(SkillUpgradeType::MIN_BEHEMOTH), "ATOMIC_BREATH");
    EXPECT_EQ(EnumPref::ToPreferredString(SkillUpgradeType::BEHEMOTH_OFFENSIVE), "TAIL_ARMOR");
    EXPECT_EQ(EnumPref::ToPreferredString(SkillUpgradeType::GRAB), "GRAB");
    EXPECT_EQ(EnumPref::ToPreferredString(SkillUpgradeType::COUNT), "COUNT");
    EXPECT_EQ(EnumPref::ToPreferredString(SkillUpgradeType::NONE), "NONE");
}
