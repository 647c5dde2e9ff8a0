#include "engine/EnumPref.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;

namespace {

enum class Shade : int32_t { DARK = 0, LIGHT = 1, BRIGHT = 1, PALE = 1, MAX = 1 };
enum class Plain : int32_t { FIRST = 0, ALIAS = 0, SECOND = 1 };

} // namespace

template <>
struct Zividuz::Engine::EnumPrefDescription<Shade> {
    static const EnumPrefType& Type()
    {
        static const EnumPrefType type{
            true, {{"DARK", 0, false}, {"LIGHT", 1, false}, {"BRIGHT", 1, true}, {"PALE", 1, true}, {"MAX", 1, false}}};
        return type;
    }
};

template <>
struct Zividuz::Engine::EnumPrefDescription<Plain> {
    static const EnumPrefType& Type()
    {
        static const EnumPrefType type{false, {{"FIRST", 0, true}, {"ALIAS", 0, true}, {"SECOND", 1, false}}};
        return type;
    }
};

TEST(EnumPref, TheLastMarkedNameWinsAndUnmarkedValuesKeepTheirPlainName)
{
    EXPECT_EQ(EnumPref::ToPreferredString(Shade::LIGHT), "PALE");
    EXPECT_EQ(EnumPref::ToPreferredString(Shade::DARK), "DARK");
    EXPECT_EQ(EnumPref::ToPreferredString(static_cast<Shade>(7)), "7");
    const auto& names = EnumPref::BuildCache(EnumPrefDescription<Shade>::Type());
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names.at(1), "PALE");
}

TEST(EnumPref, WithoutTheTypeMarkerTheFirstDeclaredNameAnswers)
{
    EXPECT_EQ(EnumPref::ToPreferredString(Plain::ALIAS), "FIRST");
    EXPECT_EQ(EnumPref::ToPreferredString(Plain::SECOND), "SECOND");
}

TEST(EnumPref, AnUntypedValueThatIsNoEnumerationIsRefused)
{
    try {
        EnumPref::ToPreferredString(nullptr, 6);
        FAIL();
    } catch (const EngineException& e) {
        EXPECT_STREQ(e.what(), "The value is not enum.");
    }
}
