#include "ReflectionCache.h"
#include "GettableSettable.h"
#include "Reflection.h"
#include "graphics/SpritesheetFile.h"

#include <gtest/gtest.h>

using namespace Zividuz::Graphics;
using VorluneJson::CachedType;

namespace {

std::vector<std::string> MemberNames(const CachedType* type)
{
    std::vector<std::string> names;
    for (const auto& member : type->members)
        names.push_back(member->name);
    return names;
}

using Names = std::vector<std::string>;

} // namespace

// The JSON form is the sheet's public fields without the ignored ones, in declaration order.
TEST(SpritesheetFileJson, MembersOfTheJsonForm)
{
    VorluneJson::ReflectionCache cache;
    const CachedType* sheet = cache.FindType(Reflection::TypeOf<SpritesheetFile>());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(MemberNames(sheet), (Names{"sprites", "irregularSprites"}));

    const CachedType* grid = sheet->FindMember("sprites") ? sheet->members[0]->memberType->elementType1 : nullptr;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(MemberNames(grid), (Names{"name", "duration", "material", "trimStart", "trimEnd", "rect", "colsRows",
                                        "pivotPixels", "pivot", "isPivotInPixels"}));
    const CachedType* list = sheet->members[1]->memberType->elementType1;
    EXPECT_EQ(MemberNames(list), (Names{"name", "duration", "sprites"}));
    const CachedType* frame = list->members[2]->memberType->elementType1;
    EXPECT_EQ(MemberNames(frame), (Names{"material", "rect", "pivotPixels", "attachment"}));
    EXPECT_EQ(MemberNames(frame->members[1]->memberType), (Names{"x", "y", "w", "h"}));
    EXPECT_EQ(MemberNames(frame->members[3]->memberType), (Names{"x", "y", "nx", "ny"}));
    EXPECT_EQ(MemberNames(grid->members[6]->memberType), (Names{"x", "y"}));
}
