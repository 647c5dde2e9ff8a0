/*
 * Checks which name an enumeration value is turned into when several enumerators share one number.
 * Two small types describe themselves through DescribeType: one carries the marker that enables
 * preferred names, the other does not. The tests then ask for names through the typed call, the
 * cache and the untyped reflection value.
 */
#include "engine/errors/EngineException.h"
#include "engine/text/EnumPref.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zividuz::Engine;

namespace EnumPrefTestTypes {

inline constexpr Reflection::Module testModule{"EnumPrefTests", "1.0.0.0"};

// Four names share the value 1, so only the marks on BRIGHT and PALE can choose between them.
// UNNAMED_USE is left out of the description below.
enum class Shade : int32_t { DARK = 0, LIGHT = 1, BRIGHT = 1, PALE = 1, MAX = 1, UNNAMED_USE = 2 };
inline void DescribeType(Reflection::TypeBuilder<Shade>& type)
{
    type.Name("EnumPrefTestTypes.Shade", testModule).Mark<EnumPrefEnableAttribute>();
    type.Enumerator("DARK", Shade::DARK);
    type.Enumerator("LIGHT", Shade::LIGHT);
    type.Enumerator("BRIGHT", Shade::BRIGHT).Mark<EnumPrefAttribute>();
    type.Enumerator("PALE", Shade::PALE).Mark<EnumPrefAttribute>();
    type.Enumerator("MAX", Shade::MAX);
}

enum class Plain : uint8_t { FIRST = 0, ALIAS = 0, SECOND = 1 };
inline void DescribeType(Reflection::TypeBuilder<Plain>& type)
{
    type.Name("EnumPrefTestTypes.Plain", testModule);
    type.Enumerator("FIRST", Plain::FIRST);
    type.Enumerator("ALIAS", Plain::ALIAS).Mark<EnumPrefAttribute>(); // ignored: the type is not marked
    type.Enumerator("SECOND", Plain::SECOND);
}

} // namespace EnumPrefTestTypes

using EnumPrefTestTypes::Plain;
using EnumPrefTestTypes::Shade;

TEST(EnumPref, TheLastMarkedNameWinsAndUnmarkedValuesKeepTheirPlainName)
{
    EXPECT_EQ(EnumPref::ToPreferredString(Shade::LIGHT), "PALE");
    EXPECT_EQ(EnumPref::ToPreferredString(Shade::DARK), "DARK");
    EXPECT_EQ(EnumPref::ToPreferredString(static_cast<Shade>(7)), "7");
    // Holds just the values that have a marked name, keyed by number. DARK has none, so it gets no
    // entry and its plain name is used.
    const auto& names = EnumPref::BuildCache(Reflection::TypeOf<Shade>());
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names.at(1), "PALE");
}

TEST(EnumPref, WithoutTheTypeMarkerTheFirstDeclaredNameAnswers)
{
    EXPECT_EQ(EnumPref::ToPreferredString(Plain::ALIAS), "FIRST");
    EXPECT_EQ(EnumPref::ToPreferredString(Plain::SECOND), "SECOND");
    // A number without an enumerator is written as digits, here from an unsigned 8-bit type.
    EXPECT_EQ(EnumPref::ToPreferredString(static_cast<Plain>(200)), "200");
}

TEST(EnumPref, AnUntypedValueMustBeAnEnumeration)
{
    EXPECT_EQ(EnumPref::ToPreferredString(Reflection::Value::From(Shade::MAX)), "PALE");
    // An integer, a text that spells an enumerator's name and an empty value are refused alike,
    // with the same message.
    for (const Reflection::Value& value : {Reflection::Value::From(int32_t{6}), Reflection::Value::Text("LIGHT"), Reflection::Value()}) {
        try {
            EnumPref::ToPreferredString(value);
            ADD_FAILURE() << value.Describe();
        } catch (const EngineException& e) {
            EXPECT_STREQ(e.what(), "The value is not enum.");
        }
    }
}
