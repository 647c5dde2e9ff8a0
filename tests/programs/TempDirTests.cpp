/*
 * Checks that two temporary folders alive together differ, and that one starts empty and
 * disappears with its content on destruction.
 */
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

TEST(TestSupport, TempDirIsFreshAndRemoved)
{
    std::filesystem::path kept;
    {
        TestSupport::TempDir a, b;
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_TRUE(std::filesystem::is_empty(a.Path()));
        std::ofstream(a.Path() / "x") << "y";
        kept = a.Path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}
