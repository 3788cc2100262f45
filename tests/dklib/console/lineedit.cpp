#include <gtest/gtest.h>

#include "console.h"
#include "lineedit.h"
#include "screen.h"

#include <string>
#include <vector>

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

const std::string e_acute = "\xc3\xa9";
const std::string acute = "\xcc\x81";
const std::string zhong = "\xe4\xb8\xad";
const std::string wen = "\xe6\x96\x87";

void type_char(LineEdit &e, const std::string &c)
{
    line_edit_type_char(e, c.data(), (int)c.size());
}

// Every key steps over a whole character: a two-byte one, a base with its
// mark, a double-width one.
TEST(LineEdit, KeysMoveAndDeleteByCharacter)
{
    const std::string text = "a" + e_acute + "e" + acute + zhong + "z";
    struct {
        std::vector<int> keys;
        std::string result;
        int pos;
    } cases[] = {
        {{KC_BACKSPACE}, "a" + e_acute + "e" + acute + zhong, 9},
        {{KC_BACKSPACE, KC_BACKSPACE}, "a" + e_acute + "e" + acute, 6},
        {{KC_BACKSPACE, KC_BACKSPACE, KC_BACKSPACE}, "a" + e_acute, 3},
        {{KC_LEFT, KC_LEFT}, text, 6},
        {{KC_LEFT, KC_LEFT, KC_BACKSPACE}, "a" + e_acute + zhong + "z", 3},
        {{KC_HOME, KC_RIGHT, KC_DEL}, "ae" + acute + zhong + "z", 1},
        {{KC_HOME, KC_RIGHT, KC_RIGHT, KC_DEL}, "a" + e_acute + zhong + "z", 3},
        {{KC_HOME, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT}, text, 9},
        {{KC_HOME, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT}, text, 10},
    };
    for (auto &c : cases) {
        LineEdit e;
        line_edit_start(e, String(text.c_str()), 20, 100);
        e.first_key = 0;
        for (int k : c.keys)
            EXPECT_TRUE(line_edit_key(e, k));
        EXPECT_EQ(std::string(e.text.c_text()), c.result);
        EXPECT_EQ(e.cur.pos, c.pos);
    }

    // A cursor put inside a character goes to its start.
    LineEdit e;
    line_edit_start(e, String(text.c_str()), 20, 100);
    line_edit_cursor(e, 2);
    EXPECT_EQ(e.cur.pos, 1);
    line_edit_cursor(e, 5);
    EXPECT_EQ(e.cur.pos, 3);
}

// Typed characters go in whole, also over a character in overwrite mode;
// the limit counts characters, not bytes.
TEST(LineEdit, TypingWholeCharacters)
{
    LineEdit e;
    line_edit_start(e, String("old"), 8, 3);
    type_char(e, zhong);
    type_char(e, wen);
    type_char(e, e_acute);
    type_char(e, "x");
    EXPECT_EQ(std::string(e.text.c_text()), zhong + wen + e_acute);
    EXPECT_EQ(e.cur.pos, 8);
    ASSERT_TRUE(line_edit_key(e, KC_INS));
    line_edit_cursor(e, 0);
    type_char(e, "q");
    EXPECT_EQ(std::string(e.text.c_text()), "q" + wen + e_acute);
    EXPECT_EQ(e.cur.pos, 1);

    // A letter typed before a mark that starts the text takes the mark: the
    // cursor stands after the whole character, never inside it.
    LineEdit m;
    line_edit_start(m, String((acute + "x").c_str()), 8, 10);
    m.first_key = 0;
    line_edit_cursor(m, 0);
    type_char(m, "e");
    EXPECT_EQ(std::string(m.text.c_text()), "e" + acute + "x");
    EXPECT_EQ(m.cur.pos, 3);
}

class LineEditField : public ScreenTest {};

// The window is measured in cells: a field of 6 cells holds three
// double-width characters, and one that would stick out waits for the next
// step of the window.
TEST_F(LineEditField, TheWindowIsMeasuredInCells)
{
    std::string text = zhong + wen + zhong + wen + "a";
    LineEdit e;
    line_edit_start(e, String(text.c_str()), 5, 100);
    e.first_key = 0;
    ASSERT_TRUE(line_edit_key(e, KC_HOME));
    line_edit_draw(e, 1, 1);
    EXPECT_EQ(screen_text(1, 1, 7), " " + zhong + wen + " >");
    EXPECT_EQ(cursor_x(), 2);

    // Right twice: the cursor on the third wide character, which does not
    // fit beside the first two; the window moves on by one character.
    ASSERT_TRUE(line_edit_key(e, KC_RIGHT));
    ASSERT_TRUE(line_edit_key(e, KC_RIGHT));
    line_edit_draw(e, 1, 1);
    EXPECT_EQ(screen_text(1, 1, 7), "<" + wen + zhong + " >");
    EXPECT_EQ(cursor_x(), 4);

    // End: the page of cells holding the end (from cell 5, where the fourth
    // character would be cut, so from the start of it), moved on until the
    // cursor fits.
    ASSERT_TRUE(line_edit_key(e, KC_END));
    line_edit_draw(e, 1, 1);
    EXPECT_EQ(screen_text(1, 1, 7), "<" + wen + "a   ");
    EXPECT_EQ(cursor_x(), 5);
    EXPECT_EQ(screen_attr_run(1, 1, 7), 0x1F);
}

// The terminal hands typed UTF-8 a byte per key: the gatherer makes one
// character of them, and gives back as keys whatever forms none.
TEST(KeyGather, BytesBecomeWholeCharacters)
{
    struct {
        std::vector<int> keys;
        std::string typed;        // the characters that came out whole
        std::vector<int> untyped; // and the keys given back, in order
    } cases[] = {
        {{'a'}, "", {'a'}},
        {{-61, -87}, e_acute, {}},
        {{-28, -72, -83, -26, -106, -121}, zhong + wen, {}},
        {{-16, -97, -104, -128}, "\xf0\x9f\x98\x80", {}},
        {{-61, 'z'}, "", {-61, 'z'}},           // cut short by a key
        {{-61, -61, -87}, e_acute, {-61}},      // a new start after a lone lead byte
        {{-1}, "", {-1}},                       // never a byte of UTF-8
        {{-87}, "", {-87}},                     // a continuation byte alone
        {{-64, -81}, "", {-64, -81}},           // overlong: no lead byte at all
        {{-32, -128, -81}, "", {-32, -128, -81}}, // overlong three-byte form
        {{-19, -96, -128}, "", {-19, -96, -128}}, // a surrogate
        {{-61, KC_F1}, "", {-61, KC_F1}},
    };
    for (auto &c : cases) {
        KeyGather g;
        std::string typed;
        std::vector<int> untyped;
        for (int k : c.keys) {
            int keys[4];
            bool whole = false;
            int n = key_gather(g, k, keys, whole);
            if (whole)
                typed.append(g.bytes, g.len);
            untyped.insert(untyped.end(), keys, keys + n);
        }
        EXPECT_EQ(typed, c.typed) << c.keys.size();
        EXPECT_EQ(untyped, c.untyped) << c.keys.size();
    }
}

} // namespace
