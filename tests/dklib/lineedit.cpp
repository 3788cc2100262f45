#include <gtest/gtest.h>

#include "console.h"
#include "lineedit.h"

#include <string>

namespace {

void type(LineEdit &e, const std::string &text)
{
    for (char c : text)
        line_edit_type(e, c);
}

// A field holds at most its limit: typing on at the end of a full field
// (a narrow terminal makes the limit small) stops instead of putting each
// further character in before the last one.
TEST(LineEdit, AFullFieldTakesNoMore)
{
    LineEdit e;
    line_edit_start(e, String(""), 8, 10);
    type(e, "0123456789ABCDEFGH");
    EXPECT_STREQ(e.text.c_text(), "0123456789");
    EXPECT_EQ(e.cur.pos, 10);

    // In the middle of a full field, insert takes nothing, overwrite replaces.
    line_edit_cursor(e, 4);
    type(e, "x");
    EXPECT_STREQ(e.text.c_text(), "0123456789");
    ASSERT_TRUE(line_edit_key(e, KC_INS));
    type(e, "xy");
    EXPECT_STREQ(e.text.c_text(), "0123xy6789");

    // Room made again takes characters again.
    ASSERT_TRUE(line_edit_key(e, KC_INS));
    line_edit_cursor(e, 10);
    ASSERT_TRUE(line_edit_key(e, KC_BACKSPACE));
    type(e, "Z!");
    EXPECT_STREQ(e.text.c_text(), "0123xy678Z");
}

} // namespace
