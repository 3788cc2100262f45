/*
 * Each check meant to fail runs in a child process, because it exits with 1 after writing its
 * message to standard error.
 */
#include <gtest/gtest.h>

#include "fatal.h"

namespace {

void failing_check()
{
    // 5 < 3 is false, so the check fails.
    int pn = 5, cnt = 3;
    DK_ASSERT(pn >= 0 && pn < cnt);
}

void failing_text()
{
    DK_ASSERT_TEXT(false, "target.check()");
}

} // namespace

TEST(Fatal, NamesUnitLineAndExpressionAndExitsWithOne)
{
    EXPECT_EXIT(failing_check(), testing::ExitedWithCode(1),
                "^Assertion failed at fatal line [0-9]+: pn >= 0 && pn < cnt\n$");
    EXPECT_EXIT(failing_text(), testing::ExitedWithCode(1),
                "^Assertion failed at fatal line [0-9]+: target\\.check\\(\\)\n$");
}

TEST(Fatal, PassingCheckDoesNothing)
{
    int n = 0;
    DK_ASSERT(n == 0);
    EXPECT_EQ(n, 0);
}
