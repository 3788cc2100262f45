/*
 * Checks console output, waiting and key reading against a scripted in-memory screen, and the
 * terminal key decoder against bytes with arrival times. The Console tests queue keys, pauses,
 * descriptor events and mouse presses first, then read them back through the con_ functions and
 * look at the cells, the cursor or the simulated clock. The decoder tests need no screen:
 * decode_all turns a timed byte list into key codes, which are compared with a table.
 */
#include "console.h"
#include "console_curses.h"
#include "console_memory.h"
#include "regexp.h"
#include "screen.h"
#include "timed_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using Console = ScreenTest;

TEST_F(Console, ColourSettersKeepAttributeFgAndBgTogether)
{
    // The high four bits hold the background and the low four the foreground: 0x2F is 2 and 15.
    // Each setter must replace its own half only, so blue gives 0x1F and yellow then gives 0x1E.
    con_set_attr(0x2F);
    EXPECT_EQ(con_fg(), 15);
    EXPECT_EQ(con_bg(), 2);
    con_set_bg(CLR_BLUE);
    EXPECT_EQ(con_attr(), 0x1F);
    con_set_fg(CLR_YELLOW);
    EXPECT_EQ(con_attr(), 0x1E);
}

TEST_F(Console, ClearEolInAnAttributeLeavesTheCurrentOneForLaterOutput)
{
    con_set_attr(0x07);
    con_goto(70, 4);
    con_clear_eol(0x70);
    // Columns 70 to 80 are 11 cells, so the run covers the whole rest of the row and the check on
    // 69 guards its left edge.
    EXPECT_EQ(screen_attr_run(70, 4, 11), 0x70);
    EXPECT_EQ(screen_attr(69, 4), 0x07);
    EXPECT_EQ(con_attr(), 0x07);
    con_goto(72, 4);
    con_put("x");
    // New text takes the current attribute, while the cell after it keeps the colour of the
    // clearing.
    EXPECT_EQ(screen_attr(72, 4), 0x07);
    EXPECT_EQ(screen_attr(73, 4), 0x70);

    con_put_at(1, 5, "abc");
    con_goto(2, 5);
    con_clear_eol(-1);
    EXPECT_EQ(screen_row(5).substr(0, 3), "a  ");
}

TEST_F(Console, NewlineStartsTheNextLineAtColumnOne)
{
    con_goto(10, 3);
    con_put("a\nb");
    EXPECT_EQ(screen_text(10, 3, 1), "a");
    EXPECT_EQ(screen_text(1, 4, 1), "b");
    // The cursor stands behind the "b", which went to column 1 and not below the "a".
    EXPECT_EQ(cursor_x(), 2);
    EXPECT_EQ(cursor_y(), 4);
}

TEST_F(Console, PutAtWritesInItsAttributeAndRestoresTheCurrentOne)
{
    con_set_attr(0x17);
    con_put_at(5, 2, "menu", 0x5F);
    EXPECT_EQ(screen_text(5, 2, 4), "menu");
    EXPECT_EQ(screen_attr_run(5, 2, 4), 0x5F);
    EXPECT_EQ(con_attr(), 0x17);
    // con_put_at left the cursor behind "menu", columns 5 to 8, so this lands on column 9.
    con_put_attr("!", 0x2F);
    EXPECT_EQ(screen_attr(9, 2), 0x2F);
    EXPECT_EQ(con_attr(), 0x17);
}

TEST_F(Console, ClearPaintsTheScreenAndHomesTheCursor)
{
    con_set_attr(0x07);
    con_put_at(40, 12, "xyz");
    con_clear(0x1F);
    EXPECT_EQ(screen_row(12), std::string(80, ' '));
    EXPECT_EQ(screen_attr(1, 1), 0x1F);
    // Opposite corners together show that the whole 80 by 25 screen was painted.
    EXPECT_EQ(screen_attr(80, 25), 0x1F);
    EXPECT_EQ(cursor_x(), 1);
    EXPECT_EQ(cursor_y(), 1);
    EXPECT_EQ(con_attr(), 0x07);
}

TEST_F(Console, CursorVisibilityAndSize)
{
    EXPECT_EQ(con_max_x(), 80);
    EXPECT_EQ(con_max_y(), 25);
    con_cursor_hide();
    EXPECT_FALSE(cursor_visible());
    con_cursor_show();
    EXPECT_TRUE(cursor_visible());
}

TEST_F(Console, ResizeTakesTheNewSizeWhenItsKeyIsRead)
{
    push_resize(100, 30);
    // The queued resize must not show before its key is read, so code between two reads can count
    // on one size.
    EXPECT_EQ(con_max_x(), 80);
    EXPECT_EQ(con_read_key(), KC_RESIZE);
    EXPECT_EQ(con_max_x(), 100);
    EXPECT_EQ(con_max_y(), 30);
}

namespace {

// Compiles a bad pattern and returns what reached standard output.
std::string stdout_of_bad_pattern()
{
    testing::internal::CaptureStdout();
    Regexp *r = regex_compile("(a");
    std::string out = testing::internal::GetCapturedStdout();
    // A failed expectation does not stop the function, so the free below releases a pattern that
    // compiled after all; on null it does nothing.
    EXPECT_EQ(r, nullptr);
    std::free(r);
    return out;
}

} // namespace

TEST_F(Console, PatternErrorGoesToTheCursorWhileTheConsoleIsOpen)
{
    con_set_attr(0x1E);
    con_goto(5, 7);
    EXPECT_EQ(stdout_of_bad_pattern(), "");
    // The message is 26 characters long, so it fills columns 5 to 30 and leaves the cursor on 31.
    // No line break follows it, unlike on standard output.
    EXPECT_EQ(screen_text(5, 7, 26), "REGEXP ERROR: unmatched ()");
    EXPECT_EQ(screen_attr_run(5, 7, 26), 0x1E);
    EXPECT_EQ(screen_text(1, 7, 4), "    ");
    EXPECT_EQ(cursor_x(), 31);
}

TEST_F(Console, PatternErrorsReachStandardOutputAgainAfterClose)
{
    con_goto(5, 7);
    con_close();
    EXPECT_EQ(stdout_of_bad_pattern(), "REGEXP ERROR: unmatched ()\n");
    // The memory screen can still be read after the close; the blanks show that the message went
    // to one place only.
    EXPECT_EQ(screen_text(5, 7, 6), "      ");

    con_open();
    // A paused console counts as closed for error messages until it is resumed.
    con_pause();
    EXPECT_EQ(stdout_of_bad_pattern(), "REGEXP ERROR: unmatched ()\n");
    con_resume();
    EXPECT_EQ(stdout_of_bad_pattern(), "");
}

// The scripted world of the memory console: descriptor events and pauses
// in order with the keys, each wait ending on what comes first.
TEST_F(Console, WaitEndsOnAKeyAReadyDescriptorOrItsTimeout)
{
    // Static, so that the lambdas can count without a capture; reset because the value would
    // survive a repeated run in the same process.
    static int happened;
    happened = 0;
    constexpr int FD = 5;
    // The script as a timeline: an event at 0 ms, 'a' at 100, a second event and then 'b' at 150.
    screen().push_ready([] { happened++; });
    screen().push_pause(100);
    push_keys({'a'});
    screen().push_pause(50);
    screen().push_ready([] { happened++; });
    push_keys({'b'});

    EXPECT_EQ(con_wait(FD, -1), ConWait::ready);
    EXPECT_EQ(happened, 1);
    EXPECT_EQ(con_key_waiting(), 0) << "time passes before the key comes";
    EXPECT_EQ(con_wait(FD, 30), ConWait::timeout);
    // The timeout used up 30 of the 100 ms pause, so the next wait ends on the key after 70 ms and
    // not at its own limit of 100.
    EXPECT_EQ(screen().now_ms(), 30);
    EXPECT_EQ(con_wait(-1, 100), ConWait::key) << "the key comes 70 ms later";
    EXPECT_EQ(screen().now_ms(), 100);
    EXPECT_EQ(con_read_key(), 'a');

    // A key read goes past the pause and the event; the descriptor stays
    // ready for the next wait that watches it, and only for that one.
    EXPECT_EQ(con_read_key(), 'b');
    EXPECT_EQ(screen().now_ms(), 150);
    EXPECT_EQ(happened, 2);
    push_keys({'c'});
    // This wait watches no descriptor, so it passes over the pending readiness without using it
    // up. The next wait takes it, and the one after finds 'c' still queued, since waiting does not
    // read a key.
    EXPECT_EQ(con_wait(-1, -1), ConWait::key);
    EXPECT_EQ(con_wait(FD, -1), ConWait::ready);
    EXPECT_EQ(con_wait(FD, -1), ConWait::key);

    // A kept key is there before anything else.
    screen().push_ready();
    con_keep_key('k');
    // The kept key wins over both the ready descriptor and the 'c' queued earlier, and is read
    // before that 'c'.
    EXPECT_EQ(con_wait(FD, 10), ConWait::key);
    EXPECT_EQ(con_read_key(), 'k');
    EXPECT_EQ(con_read_key(), 'c');
}

TEST(MemoryConsole, EmptyKeyQueueEndsTheProgramWithAMessage)
{
    // The statement runs in a child process, so neither the exit nor the switch to a 20 by 5
    // console touches the other tests. With no hook set, reading from an empty queue must end with
    // code 3.
    EXPECT_EXIT(
        {
            memory_console_set_empty_hook(nullptr);
            con_use_memory(20, 5);
            con_open();
            con_read_key();
        },
        testing::ExitedWithCode(3), "memory console: key queue empty");
}

TEST(CharClass, MembershipOfBytesOnly)
{
    CharClass cc;
    // The ends are given in reverse on purpose: 'q' below must still be a member.
    cc.add_range('z', 'a');
    cc.add_range('A', 'Z');
    cc.add_range('0', '9');
    cc.add("._-~");
    cc.add("?*>[]");
    EXPECT_TRUE(cc.contains('H'));
    EXPECT_TRUE(cc.contains('q'));
    EXPECT_TRUE(cc.contains('~'));
    EXPECT_FALSE(cc.contains(' '));
    EXPECT_FALSE(cc.contains(KC_UP)); // 1072: H is 72
    // Values outside 0 to 255 must be refused and not cut down to a byte: -28 would become 228,
    // and 256 would become 0.
    EXPECT_FALSE(cc.contains(-28));
    EXPECT_FALSE(cc.contains(256));
    std::string map = cc.c_text();
    ASSERT_EQ(map.size(), 256u);
    // The map has one character per byte value, '*' for a member and '-' for the rest, so the
    // digits are ten stars from index 48.
    EXPECT_EQ(map.substr('0', 10), "**********");
    EXPECT_EQ(map[' '], '-');
    cc.clear();
    EXPECT_FALSE(cc.contains('H'));
}

// ---- the terminal key decoder, fed bytes and a clock ------------------------------

namespace {

using Timed = TimedInput;

std::vector<Timed> at_once(const std::string &bytes)
{
    std::vector<Timed> v;
    // Unsigned, so a byte such as 0xE4 enters as 228; the decoder is expected to return it as -28.
    for (unsigned char c : bytes)
        v.push_back({0, c});
    return v;
}

std::vector<int> decode_all(std::vector<Timed> input)
{
    TimedKeySource src(std::move(input));
    KeyDecoder dec(src);
    std::vector<int> keys;
    // The decoder can still hold a key when the input has run out: Esc followed by '.' gives two
    // keys from one sequence. Testing the source alone would lose the second.
    while (!src.done() || dec.pending())
        keys.push_back(dec.read_key());
    return keys;
}

} // namespace

TEST(KeyDecoder, SequencesGiveTheirKeyCodes)
{
    struct Case {
        std::string bytes;
        std::vector<int> keys;
    };
    // In the function and cursor key sequences the parameter 2 means Shift, 3 Alt and 5 Ctrl.
    // Literals such as "\x1b" "1" are split because a hex escape would otherwise swallow the
    // digit. The trailing 'x' in the cases with unknown sequences proves that nothing of them
    // leaks out as typed keys.
    const Case cases[] = {
        {"\x1b", {KC_ESC}},
        {"\x1bx", {KC_ALT_X}},
        {"\x1bX", {KC_ALT_X}},
        {"\x1b" "1", {KC_ALT_1}},
        {"\x1b" "0", {KC_ALT_0}},
        {"\x1b-\x1b=", {KC_ALT_MINUS, KC_ALT_EQUALS}},
        {"\x1bOP", {KC_F1}},
        {"\x1b[11~", {KC_F1}},
        {"\x1b[[A", {KC_F1}},
        {"\x1b[1;2P", {KC_SHIFT_F1}},
        {"\x1b[1;5Q", {KC_CTRL_F2}},
        {"\x1b[1;3R", {KC_ALT_F3}},
        {"\x1b[21;2~", {KC_SHIFT_F10}},
        {"\x1b[15;5~", {KC_CTRL_F5}},
        {"\x1b[20;3~", {KC_ALT_F9}},
        {"\x1b\x1bOP", {KC_ALT_F1}},
        {"\x1b[A\x1bOB\x1b[C\x1b[D", {KC_UP, KC_DOWN, KC_RIGHT, KC_LEFT}},
        {"\x1b[1~\x1b[H\x1bOH\x1b[7~", {KC_HOME, KC_HOME, KC_HOME, KC_HOME}},
        {"\x1b[4~\x1b[F\x1bOF\x1b[8~", {KC_END, KC_END, KC_END, KC_END}},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {KC_INS, KC_DEL, KC_PGUP, KC_PGDN}},
        {"\x1b[1;5D\x1b[Z", {KC_CTRL_LEFT, KC_SHIFT_TAB}},
        {"\x7f\x08\r\n\t", {KC_BACKSPACE, KC_BACKSPACE, KC_ENTER, KC_ENTER, KC_TAB}},
        {"\xe4\xff a", {-28, -1, ' ', 'a'}},
        {"\x1b.", {KC_ESC, '.'}},
        {"\x1b[99~x", {'x'}}, // an unknown sequence is skipped
        {"\x1b[4294967307~x", {'x'}}, // a huge number is no F1 (11 modulo 2^32)
        {"\x1b[1;4294967301Ax", {'x'}},
        {"\x1bO4294967301Px", {'x'}},
        {"\x1bO5P", {KC_CTRL_F1}},
    };
    // Each case gets a fresh decoder, so no half-read sequence carries over.
    for (const Case &c : cases)
        EXPECT_EQ(decode_all(at_once(c.bytes)), c.keys) << "bytes: " << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, EscapeThenAKeyAfterTheDelayAreTwoKeys)
{
    // Only the gap decides: 'x' arriving 30 ms after the wait has run out is a key of its own, 5
    // ms before its end it makes Alt+X.
    EXPECT_EQ(decode_all({{0, 27}, {KEY_ESC_WAIT_MS + 30, 'x'}}),
              (std::vector<int>{KC_ESC, 'x'}));
    EXPECT_EQ(decode_all({{0, 27}, {KEY_ESC_WAIT_MS - 5, 'x'}}),
              (std::vector<int>{KC_ALT_X}));
    EXPECT_EQ(decode_all({{0, 27}, {0, 27}}), (std::vector<int>{KC_ESC, KC_ESC}));
    // Alt+O alone, and the start of a sequence that never completes.
    EXPECT_EQ(decode_all({{0, 27}, {0, 'O'}, {200, 'a'}}), (std::vector<int>{KC_ALT_O, 'a'}));
}

TEST(KeyDecoder, MouseReportsBecomeMouseKeysWholeAndNeverTypedKeys)
{
    struct Case {
        std::string bytes;
        std::vector<int> keys;
    };
    // The first number is the button plus flags: 4, 8 and 16 are the modifiers, so 24 is still a
    // left press, while 32 marks motion and 64 and 65 are the wheel. A closing M is a press and m
    // a release. Cells count from 1, which makes column 0 a broken report.
    const Case cases[] = {
        {"\x1b[<0;10;5M", {mouse_key(MOUSE_LEFT, 10, 5)}},
        {"\x1b[<1;1;1M", {mouse_key(MOUSE_MIDDLE, 1, 1)}},
        {"\x1b[<2;80;25M", {mouse_key(MOUSE_RIGHT, 80, 25)}},
        {"\x1b[<64;3;4M\x1b[<65;3;4M", {mouse_key(MOUSE_WHEEL_UP, 3, 4), mouse_key(MOUSE_WHEEL_DOWN, 3, 4)}},
        // Shift, Alt and Ctrl do not change what a click is.
        {"\x1b[<4;7;8M\x1b[<24;7;8M", {mouse_key(MOUSE_LEFT, 7, 8), mouse_key(MOUSE_LEFT, 7, 8)}},
        // Past column 223, where the first form of report ends.
        {"\x1b[<0;300;240M", {mouse_key(MOUSE_LEFT, 300, 240)}},
        {"\x1b[<0;99999999999;2M", {mouse_key(MOUSE_LEFT, MOUSE_MAX_CELL, 2)}},
        // Releases, motion, the sideways wheel and broken reports are read
        // whole and dropped: the key after them is the next key.
        {"\x1b[<0;10;5mx", {'x'}},
        {"\x1b[<32;10;5Mx", {'x'}},
        {"\x1b[<66;10;5Mx", {'x'}},
        {"\x1b[<0;0;5Mx", {'x'}},
        {"\x1b[<0;10Mx", {'x'}},
        {"\x1b[<0;1;2;3Mx", {'x'}},
        {"\x1b[<0;1;2Zx", {'x'}},
        // The first form: three bytes of 32 + button, column and row.
        {std::string("\x1b[M ") + char(32 + 10) + char(32 + 5) + "x", {mouse_key(MOUSE_LEFT, 10, 5), 'x'}},
        {std::string("\x1b[M#") + char(32 + 10) + char(32 + 5) + "x", {'x'}}, // a release
        {"\x1b[M\x01\x02\x03x", {'x'}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decode_all(at_once(c.bytes)), c.keys) << "bytes: " << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, AMouseReportCutShortIsDropped)
{
    // Both forms of report stop in the middle and 200 ms pass. The bytes already read must vanish
    // and not come out as typed characters, and the late 'x' must not be taken as part of the
    // report.
    EXPECT_EQ(decode_all({{0, 27}, {0, '['}, {0, '<'}, {0, '0'}, {0, ';'}, {200, 'x'}}),
              (std::vector<int>{'x'}));
    EXPECT_EQ(decode_all({{0, 27}, {0, '['}, {0, 'M'}, {0, ' '}, {200, 'x'}}),
              (std::vector<int>{'x'}));
}

TEST(MouseKey, PacksKindAndCellAndClampsTheCell)
{
    const MouseEvent e = mouse_event(mouse_key(MOUSE_WHEEL_DOWN, 250, 70));
    EXPECT_EQ(e.kind, MOUSE_WHEEL_DOWN);
    EXPECT_EQ(e.x, 250);
    EXPECT_EQ(e.y, 70);
    // Cells outside the range are clamped and not wrapped: 0 becomes 1, and 1 << 20 becomes
    // MOUSE_MAX_CELL.
    EXPECT_EQ(mouse_event(mouse_key(MOUSE_LEFT, 0, 1 << 20)).x, 1);
    EXPECT_EQ(mouse_event(mouse_key(MOUSE_LEFT, 0, 1 << 20)).y, MOUSE_MAX_CELL);
    for (MouseKind k : {MOUSE_LEFT, MOUSE_DOUBLE, MOUSE_WHEEL_DOWN}) {
        // The largest cell is the one that could spill into the codes of the next kind, so the
        // range of each kind is checked there.
        int key = mouse_key(k, MOUSE_MAX_CELL, MOUSE_MAX_CELL);
        EXPECT_TRUE(is_mouse_key(key));
        EXPECT_GE(key, mouse_first(k));
        EXPECT_LE(key, mouse_last(k));
    }
    EXPECT_FALSE(is_mouse_key(KC_RESIZE));
}

TEST_F(Console, TwoLeftPressesOnOneRowWithin400MsAreADoubleClick)
{
    struct Case {
        int gap_ms;
        int second_x, second_y;
        MouseKind second;
    };
    // The limit itself still counts as a double click and one millisecond more does not. The
    // column is free, but the row must match.
    const Case cases[] = {
        {100, 12, 5, MOUSE_DOUBLE},
        {MOUSE_DOUBLE_MS, 30, 5, MOUSE_DOUBLE}, // anywhere on the row
        {MOUSE_DOUBLE_MS + 1, 10, 5, MOUSE_LEFT},
        {100, 10, 6, MOUSE_LEFT},               // another row
    };
    for (const Case &c : cases) {
        // A new screen for each case, so that a press left from the case before cannot pair with
        // the first one here.
        start_screen();
        set_click_gap(c.gap_ms);
        push_mouse(MOUSE_LEFT, 10, 5);
        push_mouse(MOUSE_LEFT, c.second_x, c.second_y);
        EXPECT_EQ(con_read_key(), mouse_key(MOUSE_LEFT, 10, 5));
        EXPECT_EQ(con_read_key(), mouse_key(c.second, c.second_x, c.second_y)) << c.gap_ms;
    }
}

TEST_F(Console, ADoubleClickTakesTwoPressesWithNothingBetween)
{
    set_click_gap(10);
    const int left = mouse_key(MOUSE_LEFT, 4, 4);
    // Four presses make two pairs. After that a typed key and a right click each stand between
    // left presses, so the last two stay single although the gap is short enough.
    push_keys({left, left, left, left, 'a', left, mouse_key(MOUSE_RIGHT, 4, 4), left});
    EXPECT_EQ(con_read_key(), left);
    EXPECT_EQ(con_read_key(), mouse_key(MOUSE_DOUBLE, 4, 4));
    EXPECT_EQ(con_read_key(), left); // a third press starts a new pair
    EXPECT_EQ(con_read_key(), mouse_key(MOUSE_DOUBLE, 4, 4));
    EXPECT_EQ(con_read_key(), 'a');
    EXPECT_EQ(con_read_key(), left);
    EXPECT_EQ(con_read_key(), mouse_key(MOUSE_RIGHT, 4, 4));
    EXPECT_EQ(con_read_key(), left);
}

// A menu that chose by a click has its screen gone: the second press of a
// double click on it must not act on what lies beneath.
TEST_F(Console, ThePressAfterOneThatEndedItsScreenIsDropped)
{
    set_click_gap(10);
    const int left = mouse_key(MOUSE_LEFT, 4, 4);
    push_keys({left, left, 'a', left});
    EXPECT_EQ(con_read_key(), left);
    // Marks the press just read as used up. The second press, which would have been a double
    // click, is skipped, and 'a' comes next; the press after 'a' counts as an ordinary one again.
    con_mouse_press_used();
    EXPECT_EQ(con_read_key(), 'a');
    EXPECT_EQ(con_read_key(), left);
}

TEST(KeyDecoder, FinishedKeysFromTheTerminalLibraryPassThrough)
{
    // Codes that arrive complete are not taken apart as bytes, yet an Esc right before one still
    // joins it: F2 becomes Alt+F2.
    EXPECT_EQ(decode_all({{0, KC_F1}, {0, 27}, {0, KC_F2}}),
              (std::vector<int>{KC_F1, KC_ALT_F2}));
}

TEST(Cp437, GlyphsOfControlAndHighBytes)
{
    // Control and high bytes map to their code page 437 pictures, even the line feed and 127,
    // while a printable ASCII byte maps to itself.
    EXPECT_EQ(cp437_glyph(0x10), 0x25BA); // the tag mark of "TagMark type"
    EXPECT_EQ(cp437_glyph(0xCD), 0x2550);
    EXPECT_EQ(cp437_glyph(0xAF), 0x00BB);
    EXPECT_EQ(cp437_glyph('\n'), 0x25D9);
    EXPECT_EQ(cp437_glyph(127), 0x2302);
    EXPECT_EQ(cp437_glyph('A'), 'A');
}
