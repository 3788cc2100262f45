#include "inputline.h"

#include "console.h"
#include "modal.h"
#include "screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> handled;
bool cursor_seen_visible = false;

void record(int key, String &, int &)
{
    handled.push_back(key);
    cursor_seen_visible = cursor_visible();
}

// Tab completes: appends "/x" and puts the cursor behind it.
void complete(int key, String &text, int &pos)
{
    if (key != KC_TAB)
        return;
    text.append("/x");
    pos = text.length();
}

class InputLine : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        handled.clear();
        cursor_seen_visible = false;
    }
    // Edits start with the given keys at (5, 3), width 10, max 100.
    std::string edit(const char *start, std::initializer_list<int> keys, int *result = nullptr,
                     EditLineHandler h = record)
    {
        String s(start);
        push_keys(keys);
        int r = edit_line(5, 3, 100, 10, s, h);
        if (result)
            *result = r;
        return s.c_text();
    }
};

} // namespace

TEST_F(InputLine, EditingKeys)
{
    struct Case {
        const char *start;
        std::vector<int> keys;
        const char *expect;
    };
    const Case cases[] = {
        {"abc", {'x'}, "x"},                                          // first key replaces
        {"abc", {KC_LEFT, 'x'}, "abxc"},
        {"abc", {KC_HOME, KC_DEL, KC_END, KC_BACKSPACE}, "b"},
        {"abc", {KC_LEFT, KC_INS, KC_HOME, 'X'}, "Xbc"},               // overwrite
        {"abc", {KC_INS, KC_END, 'Y', 'Z'}, "abcYZ"},                  // overwrite at the end appends
        {"abc", {KC_HOME, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, 'd'}, "abcd"},
        {"abc", {KC_HOME, KC_LEFT, KC_LEFT, 'd'}, "dabc"},
        {"", {'h', 'i'}, "hi"},
    };
    for (const Case &c : cases) {
        String s(c.start);
        for (int k : c.keys)
            screen().push_key(k);
        screen().push_key(KC_ENTER);
        EXPECT_EQ(edit_line(5, 3, 100, 10, s), 1);
        EXPECT_STREQ(s.c_text(), c.expect) << "start " << c.start;
        EXPECT_EQ(screen().keys_left(), 0u);
    }
}

TEST_F(InputLine, EscapeKeepsTheCallersText)
{
    int r = -1;
    EXPECT_EQ(edit("abc", {'x', 'y', KC_BACKSPACE, KC_ESC}, &r), "abc");
    EXPECT_EQ(r, 0);

    char buf[128] = "old";
    push_keys({'n', 'e', 'w', KC_ESC});
    EXPECT_EQ(edit_line(1, 1, 100, 20, buf), 0);
    EXPECT_STREQ(buf, "old");
    push_keys({'n', 'e', 'w', KC_ENTER});
    EXPECT_EQ(edit_line(1, 1, 100, 20, buf), 1);
    EXPECT_STREQ(buf, "new");
}

TEST_F(InputLine, FieldColoursAndWindowMarkers)
{
    const char *text = "abcdefghijklmnopqrstuvwxy"; // 25 characters
    // Untouched (seen while the edit waits for its first key): window start
    // 20, "<" in the first cell, black on white.
    String untouched(text);
    EXPECT_THROW(edit_line(5, 3, 100, 10, untouched), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(5, 3, 12), "<uvwxy      ");
    EXPECT_EQ(screen_attr_run(5, 3, 12), 0x70);
    EXPECT_EQ(screen_text(17, 3, 1), " "); // nothing past the field
    EXPECT_EQ(screen_attr(17, 3), 0x07);

    // Escape or Enter as the first key still ends that state: the field is
    // redrawn in the editing colour, the text kept.
    edit(text, {KC_ESC});
    EXPECT_EQ(screen_text(5, 3, 12), "<uvwxy      ");
    EXPECT_EQ(screen_attr_run(5, 3, 12), 0x1F);
    edit(text, {KC_ENTER});
    EXPECT_EQ(screen_attr_run(5, 3, 12), 0x1F);

    edit(text, {KC_HOME, KC_ESC});
    EXPECT_EQ(screen_text(5, 3, 12), " abcdefghij>");
    EXPECT_EQ(screen_attr_run(5, 3, 12), 0x1F);
    EXPECT_EQ(cursor_x(), 6);
    EXPECT_EQ(cursor_y(), 3);

    edit(text, {KC_HOME, KC_RIGHT, KC_RIGHT, KC_ESC});
    EXPECT_EQ(cursor_x(), 8);
    // Smooth window: moving past the right edge shifts it by one.
    edit(text, {KC_HOME, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT,
                KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_ESC});
    EXPECT_EQ(screen_text(5, 3, 12), "<bcdefghijk>");
    EXPECT_EQ(cursor_x(), 15);
}

TEST_F(InputLine, TypingStopsAtSeventyCharacters)
{
    std::string seventy(70, 'a');
    std::string got = edit(seventy.c_str(), {KC_END, 'b', KC_BACKSPACE, 'c', 'd', KC_ENTER});
    EXPECT_EQ(got, std::string(69, 'a') + "c");
    // Refused characters and the accepted one after insertion reach the handler.
    EXPECT_EQ(handled, (std::vector<int>{'b', 'c', 'd'}));
    handled.clear();
    got = edit(seventy.c_str(), {KC_HOME, KC_DEL, 'z', KC_ENTER});
    EXPECT_EQ(got, "z" + std::string(69, 'a'));
}

TEST_F(InputLine, UnconsumedKeysReachTheHandler)
{
    edit("abc", {KC_HOME, KC_BACKSPACE, KC_END, KC_RIGHT, KC_DEL, KC_F1, KC_UP, -28, KC_ENTER});
    EXPECT_EQ(handled, (std::vector<int>{KC_BACKSPACE, KC_RIGHT, KC_DEL, KC_F1, KC_UP, -28}));
    EXPECT_TRUE(cursor_seen_visible);
    EXPECT_FALSE(cursor_visible());
}

TEST_F(InputLine, HandlerMovesTheCursor)
{
    EXPECT_EQ(edit("dir", {KC_HOME, KC_TAB, 'y', KC_ENTER}, nullptr, complete), "dir/xy");
}

TEST_F(InputLine, ResizeRedrawsAndKeepsTheFirstKeyState)
{
    push_resize(60, 20);
    EXPECT_EQ(edit("abc", {'x', KC_ENTER}), "x");
    EXPECT_EQ(handled, (std::vector<int>{KC_RESIZE, 'x'}));
    EXPECT_EQ(screen_text(5, 3, 12), " x          ");
}

// What lies beneath is redrawn first, then the field, then the handler.
TEST_F(InputLine, ResizeRedrawsBeneathTheField)
{
    modal_set_backdrop([] {
        for (int y = 1; y <= con_max_y(); y++)
            con_put_at(1, y, std::string(con_max_x() - 1, '#').c_str(), 0x07);
    });
    push_resize(60, 20);
    EXPECT_THROW(edit("abc", {}), MemoryKeysEmpty);
    modal_set_backdrop(nullptr);
    EXPECT_EQ(screen_row(3), "####" " abc        " + std::string(43, '#') + ' ');
    EXPECT_EQ(screen_row(20), std::string(59, '#') + ' ');
    EXPECT_EQ(handled, (std::vector<int>{KC_RESIZE}));
}

// "café*" typed: the two bytes of "é" go in as one character (and reach the
// handler after it), Backspace takes it whole.
TEST_F(InputLine, TypedUtf8CharactersGoInWhole)
{
    String s("old");
    push_text("caf\xc3\xa9*");
    push_keys({KC_ENTER});
    EXPECT_EQ(edit_line(5, 3, 100, 10, s, record), 1);
    EXPECT_STREQ(s.c_text(), "caf\xc3\xa9*");
    EXPECT_EQ(handled, (std::vector<int>{'c', 'a', 'f', -61, -87, '*'}));

    EXPECT_EQ(edit("x", {-61, -87, -61, -88, KC_BACKSPACE, KC_LEFT, 'a', KC_ENTER}), "a\xc3\xa9");
    // The field counts cells: two double-width characters and a cursor.
    EXPECT_THROW(edit("", {-28, -72, -83, -26, -106, -121}), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(5, 3, 12), " \xe4\xb8\xad\xe6\x96\x87       ");
    EXPECT_EQ(cursor_x(), 10);
}

// Seventy characters, whatever bytes they take.
TEST_F(InputLine, TheTypingLimitCountsCharacters)
{
    std::string keys;
    for (int i = 0; i < 75; i++)
        keys += "\xc3\xa9";
    String s;
    push_text(keys.c_str());
    push_keys({KC_ENTER});
    EXPECT_EQ(edit_line(1, 1, 100, 20, s), 1);
    std::string seventy;
    for (int i = 0; i < 70; i++)
        seventy += "\xc3\xa9";
    EXPECT_EQ(std::string(s.c_text()), seventy);
}

// Mouse keys are neither typed nor handed on, and leave the field untouched,
// also in the middle of a typed UTF-8 character.
TEST_F(InputLine, MouseKeysNeverReachTheText)
{
    const int click = mouse_key(MOUSE_LEFT, 97, 3); // its low byte is 'a'
    const int wheel = mouse_key(MOUSE_WHEEL_DOWN, 5, 3);
    EXPECT_EQ(edit("abc", {click, wheel, 'x', KC_ENTER}), "x");
    EXPECT_EQ(edit("", {-61, click, -92, KC_ENTER}), "\xc3\xa4");
    for (int k : handled)
        EXPECT_FALSE(is_mouse_key(k));
}
