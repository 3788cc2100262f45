// The viewer on the memory console: the text page and its markers, line
// steps, walks, goto and find, transliteration, the hex page, hex editing
// and its write-back, the keys, a file that changes under the viewer; and
// browse_file with its filters and the external viewer.
#include "file_list.h"
#include "fixture.h"

#include "pekview.h"
#include "zel.h"
#include "zelopt.h"
#include "zelview.h"
#include "zelreport.h"

#include "clusters.h"
#include "console.h"
#include "platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string padded(std::string s, size_t w = 80)
{
    s.resize(w, ' ');
    return s;
}

// The status row: "| " and the text filled to the width - 2, "|", and the
// last cell (which is never written) cleared.
std::string bar(const std::string &text, size_t w = 80)
{
    // The text is cut as well as filled: at width 80 it keeps 76 characters behind the "| ".
    return padded("| " + text, w - 2) + "| ";
}

// Fixture for the viewer on one file, dir + "/f". Viewers are given the address of o, so a test
// sets options there before or between key presses and sees there what the keys changed. As with
// the editor, keys are queued first, and MemoryKeysEmpty ends a loop at the point where a test
// wants to look at the screen.
class Viewer : public FileListTest {
protected:
    PekViewerOptions o{};
    std::string path;

    void SetUp() override
    {
        ui_attach();
        FileListTest::SetUp();
        if (HasFatalFailure())
            return;
        o = opt.viewer_opts;
        path = dir + "/f";
    }

    // The viewer on a file holding data, opened and drawn.
    std::unique_ptr<PekViewer> view(const std::string &data)
    {
        write_file(path, data);
        auto v = std::make_unique<PekViewer>(&o);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(v->open(path.c_str()), 0);
        v->draw();
        return v;
    }

    std::string status() { return screen_row(25); }
};

TEST_F(Viewer, EmptyFileShowsTildesAndAnUncountedLastLine)
{
    auto v = view("");
    for (int y = 1; y <= 24; y++)
        EXPECT_EQ(screen_row(y), padded("~")) << y;
    EXPECT_EQ(screen_attr(1, 1), 7);
    // The question mark behind the count says that the last line is not known yet; it goes away
    // once last_line_final is set.
    EXPECT_EQ(status(), bar("PekViewer v3.00 |   0% | Line:       1 of       1?|   1+ | H or Alt+H for help "));
    EXPECT_EQ(screen_attr(1, 25), 112);
}

TEST_F(Viewer, LastLineWithoutLineFeedStepsToTheEnd)
{
    auto v = view("one\ntwo");
    EXPECT_EQ(screen_row(1), padded("one"));
    EXPECT_EQ(screen_row(2), padded("two"));
    EXPECT_EQ(screen_row(3), padded("~"));
    v->line_down();
    EXPECT_EQ(v->fpos, 4);
    v->line_down();
    EXPECT_EQ(v->fpos, 7);
    EXPECT_EQ(v->last_line_final, 1);
    v->line_down(); // nothing past the end
    EXPECT_EQ(v->fpos, 7);
    EXPECT_EQ(v->line, 3);
    v->draw();
    EXPECT_EQ(screen_row(1), padded("~"));
    EXPECT_NE(status().find("Line:       3 of       3 |"), std::string::npos) << status();
}

TEST_F(Viewer, LongLineIsCutWithAMarkAndRightStopsNearTheLineWidth)
{
    std::string longline;
    for (int i = 0; i < 10000; i++)
        longline += char('a' + i % 26);
    auto v = view(longline + "\nnext\n");
    // 79 characters and a mark in the last column: the mark takes the place of the 80th character.
    EXPECT_EQ(screen_row(1), longline.substr(0, 79) + ">");
    EXPECT_EQ(screen_attr(80, 1), 12);
    EXPECT_EQ(screen_attr(79, 1), 7);
    // Wrapping off: the line is read in pieces of the buffer size.
    EXPECT_EQ(screen_row(2), longline.substr(4096, 79) + ">");
    // Each step adds 8. The one from 4080 is still allowed, as 4080 is below 4086, and gives 4088;
    // only 4096 - 4088 = 8 characters of the piece are left to show.
    for (int i = 0; i < 600; i++)
        v->handle_key(KC_RIGHT);
    EXPECT_EQ(v->col, 4088); // the last step started below 4096 - 10
    EXPECT_EQ(screen_row(1), padded(longline.substr(4088, 8)));
    v->handle_key(KC_DOWN); // "next" is shorter than the column: only the mark
    // The row below now shows the piece from offset 8192. It has 10000 - 8192 = 1808 characters
    // and ends long before column 4088.
    EXPECT_EQ(screen_row(2), padded("<"));
    EXPECT_EQ(screen_attr(1, 2), 12);
    v->handle_key(KC_UP);
    v->handle_key(KC_HOME); // at offset 0 Home brings the page back left
    EXPECT_EQ(v->col, 0);
    v->handle_key(',');
    EXPECT_EQ(v->col, 0);
}

TEST_F(Viewer, TabsBackspacesAndLineEnds)
{
    // With expansion off a tab is shown as one dot. With backspace handling on, "a\bb" shows the b
    // in place of the a, and backspaces at the line start have nothing to remove. The $ for a line
    // end replaces the CR LF.
    struct Case {
        const char *data;
        int expand, filter_bs, eol;
        std::string row1;
    } cases[] = {
        {"\t\tX\n", 1, 1, 0, std::string(16, ' ') + "X"},
        {"\t\tX\n", 0, 1, 0, "..X"},
        {"ab\tc\n", 1, 1, 0, "ab      c"},
        {"a\bb\n", 1, 1, 0, "b"},
        {"a\bb\n", 1, 0, 0, "a.b"},
        {"\b\bz\r\n", 1, 1, 0, "z"},
        {"dos\r\n", 1, 1, 1, "dos$"},
    };
    for (const Case &c : cases) {
        o.expand_tabs = c.expand;
        o.filter_bs = c.filter_bs;
        o.show_eol = c.eol;
        auto v = view(c.data);
        EXPECT_EQ(screen_row(1), padded(c.row1)) << c.data;
    }
    // Looks at the $ in column 4 of "dos$", so that case has to stay the last one.
    EXPECT_EQ(screen_attr(4, 1), 10);
}

TEST_F(Viewer, KeysToggleOptionsWithTheirMessages)
{
    auto v = view("a\bb\tc\n");
    // The options start with both backspace handling and tab expansion on, so the first press
    // turns each off. Here the three characters "a.b" are followed by five blanks up to the tab
    // stop at 8.
    v->handle_key('a');
    EXPECT_EQ(screen_row(1), padded("a.b     c"));
    EXPECT_EQ(status(), bar(" BackSpace handling OFF"));
    v->handle_key('t');
    EXPECT_EQ(screen_row(1), padded("a.b.c"));
    EXPECT_EQ(status(), bar(" TAB expansion OFF"));
    v->handle_key('w');
    EXPECT_EQ(o.line_width, 80);
    EXPECT_EQ(status(), bar(" Wrap ON"));
    // Both cases of the letter switch the same option. line_width holds the state: 80 on this
    // screen for wrapping, 4096 for none.
    v->handle_key('W');
    EXPECT_EQ(o.line_width, 4096);
    EXPECT_EQ(status(), bar(" Wrap OFF"));
    v->handle_key('g');
    EXPECT_EQ(screen_attr(1, 1), 23);
    EXPECT_EQ(screen_attr(1, 2), 7);
    v->handle_key('r');
    EXPECT_EQ(screen_row(1), "---------|---------|---------|---------|---------|---------|---------|---------|");
    v->handle_key('i');
    EXPECT_EQ(status(), bar("HexEdit is available only in HEX mode :)"));
}

// 200 characters make rows of 80, 80 and 40. A full row has no cut mark, and line_down moves by a
// row of 80 bytes, not by the whole line.
TEST_F(Viewer, WrappingOnCutsLinesAtTheScreenWidth)
{
    auto v = view(std::string(200, 'x') + "\n");
    v->handle_key('w');
    EXPECT_EQ(screen_row(1), std::string(80, 'x'));
    EXPECT_EQ(screen_row(2), std::string(80, 'x'));
    EXPECT_EQ(screen_row(3), padded(std::string(40, 'x')));
    v->line_down();
    EXPECT_EQ(v->fpos, 80);
}

TEST_F(Viewer, TransliterationTables)
{
    // Sofia in Windows-1251 and in the Bulgarian DOS code page.
    auto v = view("\xD1\xEE\xF4\xE8\xFF\n\x91\xAE\xB4\xA8\xBF\n");
    // L picks the Windows-1251 table and l goes on from there: first to the DOS table, then to
    // none. Row 1 and row 2 hold the same word in the two encodings, so each table is checked on
    // its own row. The label ends at column 79 whatever its length.
    v->handle_key('L');
    EXPECT_EQ(screen_row(1).substr(0, 5), "Sofiq");
    EXPECT_EQ(screen_text(70, 1, 10), "BGWIN XLAT");
    EXPECT_EQ(screen_attr(70, 1), 12);
    v->handle_key('l');
    EXPECT_EQ(screen_row(2).substr(0, 5), "Sofiq");
    EXPECT_EQ(screen_text(73, 1, 7), "BG XLAT");
    v->handle_key('l');
    EXPECT_EQ(v->xlat, 0);
    EXPECT_EQ(screen_row(1).substr(0, 5), "\xD1\xEE\xF4\xE8\xFF");
}

TEST_F(Viewer, GotoLineForms)
{
    std::string data;
    for (int i = 1; i <= 100; i++)
        data += numbered("line", i) + "\n";
    auto v = view(data);
    v->line_down();
    v->line_down();
    ASSERT_EQ(v->line, 3);
    push_text("-5");
    push_keys({KC_ENTER});
    v->goto_prompt();
    EXPECT_EQ(v->fpos, 0);
    EXPECT_EQ(v->line, 1);

    push_text("50");
    push_keys({KC_ENTER});
    v->goto_prompt();
    EXPECT_EQ(v->line, 50);
    EXPECT_EQ(screen_row(1), padded("line50"));

    push_text("+10");
    push_keys({KC_ENTER});
    v->goto_prompt();
    EXPECT_EQ(screen_row(1), padded("line60"));

    // 60 - 20 = 40. The count stays at 60, the furthest line seen, and keeps its question mark
    // because the end was not reached.
    push_text("-20");
    push_keys({KC_ENTER});
    v->goto_prompt();
    EXPECT_EQ(screen_row(1), padded("line40"));
    EXPECT_NE(status().find("Line:      40 of      60?"), std::string::npos) << status();

    push_keys({KC_ESC});
    v->goto_prompt();
    EXPECT_EQ(v->line, 40);
}

TEST_F(Viewer, EndCountsLinesAndEscapeStopsTheWalk)
{
    std::string data;
    for (int i = 1; i <= 100; i++)
        data += numbered("l", i) + "\n";
    auto v = view(data);
    // The walk looks at the queued keys before it moves: it passes over the x and stops at Escape.
    push_keys({'x', KC_ESC});
    v->go_end();
    EXPECT_EQ(v->fpos, 0); // stopped before the first step
    EXPECT_EQ(screen().keys_left(), 0u);

    v->handle_key(KC_END);
    EXPECT_EQ(v->last_line_final, 1);
    EXPECT_EQ(v->line, 89);
    EXPECT_EQ(screen_row(1), padded("l89"));
    EXPECT_EQ(screen_row(12), padded("l100"));
    EXPECT_EQ(screen_row(13), padded("~"));
    EXPECT_NE(status().find("|  87% | Line:      89 of     101 |"), std::string::npos) << status();
    v->handle_key(KC_HOME);
    EXPECT_EQ(v->line, 1);
    v->handle_key(KC_CTRL_E); // counted: the line is known
    EXPECT_EQ(v->line, 89);
}

// The long walks take many steps at once where lines are short; they
// must land where single steps land, long lines (in pieces) included.
TEST_F(Viewer, WalksLandWhereSingleStepsLand)
{
    std::string data;
    unsigned x = 7;
    for (int i = 0; i < 3000; i++) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same file in
        // each run. About one line in a hundred may have up to 11999 characters and so be split at
        // 4096; the others stay below 90.
        x = x * 1103515245 + 12345;
        int len = (x >> 16) % 100 == 0 ? int((x >> 8) % 12000) : int((x >> 8) % 90);
        data += std::string(size_t(len), char('a' + i % 26)) + "\n";
    }
    data += std::string(5000, 'z'); // and no final line feed
    auto walker = view(data);
    PekViewer stepper(&o);
    ASSERT_EQ(stepper.open(path.c_str()), 0);
    // starts[n - 1] is the offset of line n, as found by single steps. The last entry is the file
    // size, since the loop ends only after a step has reached it.
    std::vector<int64_t> starts = {0};
    while (stepper.fpos < stepper.fsize) {
        stepper.line_down();
        starts.push_back(stepper.fpos);
    }
    walker->go_end();
    EXPECT_EQ(walker->last_line, int64_t(starts.size()));
    EXPECT_EQ(walker->last_line_final, 1);
    for (int64_t target : {2000, 1, 2999, 1500, 3100, 7}) {
        walker->go_home();
        std::string answer = std::to_string(target);
        push_text(answer.c_str());
        push_keys({KC_ENTER});
        walker->goto_prompt();
        int64_t want = std::min(target, int64_t(starts.size())); // no further than the last line
        EXPECT_EQ(walker->line, want);
        EXPECT_EQ(walker->fpos, starts[size_t(want - 1)]) << target;
    }
}

TEST_F(Viewer, EndFastWithoutCountsLosesTheLineUntilTheTop)
{
    std::string data;
    for (int i = 1; i <= 100; i++)
        data += numbered("l", i) + "\n";
    auto v = view(data);
    // Nothing has counted the lines, so this jump leaves both the line and the last line unknown,
    // shown as -1.
    v->handle_key(KC_CTRL_E);
    EXPECT_NE(status().find("Line:      -1 of      -1?"), std::string::npos) << status();
    push_keys({KC_ESC});
    v->goto_prompt();
    EXPECT_EQ(status(), bar("Cannot determine line number..."));
    v->handle_key(KC_PGUP);
    EXPECT_EQ(v->line, -1);
    // More steps than there are lines above. Those that are left over stay at offset 0, the one
    // place where the line number is known again without counting.
    for (int i = 0; i < 100; i++)
        v->line_up();
    EXPECT_EQ(v->line, 1);
    EXPECT_EQ(v->last_line, -1);
    v->line_down();
    EXPECT_EQ(v->line, 2);
    EXPECT_EQ(v->last_line, 2);
}

TEST_F(Viewer, TwoFindsSkipTheSecondMatchOnTheSameLine)
{
    auto v = view("aaa\nx foo foo\nbar foo\nend\n");
    push_text("FOO");
    push_keys({KC_ENTER});
    // The lines start at 0, 4, 14 and 22. The match at 6 puts the line from 4 at the top, and the
    // mark takes the cell just left of the match, here a blank.
    v->handle_key('f');
    EXPECT_EQ(v->fpos, 4);
    EXPECT_EQ(v->line, 2);
    EXPECT_EQ(screen_row(1), padded("x>foo foo"));
    EXPECT_EQ(screen_text(2, 1, 1), ">");
    EXPECT_EQ(screen_attr(2, 1), 13);
    EXPECT_EQ(status(), bar("Pattern `FOO' found at pos: 6 (0x6)"));
    v->handle_key('n');
    EXPECT_EQ(v->fpos, 14);
    EXPECT_EQ(v->line, 3);
    EXPECT_EQ(status(), bar("Pattern `FOO' found at pos: 18 (0x12)"));
    v->handle_key(KC_F3);
    EXPECT_EQ(status(), bar("Pattern `FOO' not found..."));
    EXPECT_EQ(v->fpos, 22); // the step before the search stays

    push_text("FOO");
    push_keys({KC_ENTER});
    v->handle_key('s'); // with case: no match
    EXPECT_EQ(status(), bar("Pattern `FOO' not found..."));
    EXPECT_EQ(o.nocase, 0);
}

TEST_F(Viewer, FindCountsLineFeedsForTheLineNumber)
{
    std::string data;
    for (int i = 1; i <= 3000; i++)
        data += numbered("line", i) + (i % 7 ? "\n" : " and a longer tail of text\n");
    auto v = view(data);
    struct Case {
        const char *pattern;
        int64_t line;
    } cases[] = {{"ne2777\n", 2777}, {"ne2996 and", 2996}, {"ne33\n", 33}, {"ne1000\n", 1000}};
    for (const Case &c : cases) {
        v->go_home();
        std::snprintf(o.pattern, sizeof o.pattern, "%s", c.pattern);
        v->find_next();
        EXPECT_EQ(v->line, c.line) << c.pattern;
        // The pattern starts at the n of "line", so the mark covers the i in front of it.
        EXPECT_EQ(screen_row(1).rfind("l>" + numbered("line", c.line).substr(2), 0), 0u) << screen_row(1);
    }
}

TEST_F(Viewer, FindWithoutPatternAndFarMatchesMoveTheColumn)
{
    o.pattern[0] = 0;
    auto v = view("top\n" + std::string(300, '.') + "needle\n");
    v->handle_key('n');
    EXPECT_EQ(status(), bar("No search pattern..."));
    std::snprintf(o.pattern, sizeof o.pattern, "needle");
    v->handle_key('n');
    EXPECT_EQ(v->fpos, 4);
    EXPECT_EQ(v->col, 288); // (300 / 8) * 8 - 8
    // The match is 300 - 288 = 12 columns into the page: eleven dots, the mark on the twelfth
    // cell, then the word.
    EXPECT_EQ(screen_row(1).substr(0, 18), "...........>needle");
    EXPECT_EQ(screen_text(12, 1, 1), ">");
}

TEST_F(Viewer, HexPageOfATwentyByteFile)
{
    o.hex_mode = 1;
    auto v = view("ABCDEFGHIJKLMNOP\x01\x02xy");
    EXPECT_EQ(screen_row(1), padded("00000000 : 41 42 43 44 45 46 47 48 - 49 4A 4B 4C 4D 4E 4F 50 : ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(screen_row(2), "00000010 : 01 02 78 79" + std::string(39, ' ') + ": ..xy" + std::string(13, ' '));
    // The row at 0x20 = 32 lies past the end at 20; the first row without bytes carries the tilde.
    EXPECT_EQ(screen_row(3), padded("00000020 : ~                                                     "));
    EXPECT_EQ(status(), bar("PekViewer v3.00 |   0% | Pos.:       0 of      20 | H or Alt+H for help "));
    v->handle_key('g');
    EXPECT_EQ(screen_attr(1, 1), 23);
    EXPECT_EQ(screen_attr(1, 2), 7);
    v->handle_key(KC_RIGHT);
    EXPECT_EQ(screen_row(1).substr(0, 14), "00000001 : 42 ");
    // A row is 16 bytes: 1 + 16 = 17. The next step would give 33 and stops at the size, 20. Going
    // up subtracts a full row again, 20 - 16 = 4, so the rows no longer start where they did.
    v->handle_key(KC_DOWN);
    EXPECT_EQ(v->fpos, 17);
    v->handle_key(KC_DOWN);
    EXPECT_EQ(v->fpos, 20);
    v->handle_key(KC_UP);
    EXPECT_EQ(v->fpos, 4);
}

TEST_F(Viewer, HexDecimalPositionsAndNarrowScreens)
{
    o.hex_mode = 1;
    auto v = view(std::string(600, 'z'));
    v->fpos = 256;
    v->handle_key('d');
    EXPECT_EQ(screen_row(1).substr(0, 11), "     256 : ");
    v->handle_key('a'); // a text-mode key: nothing
    EXPECT_EQ(o.filter_bs, 1);
    v->handle_key(KC_END);
    // End in hex mode leaves twelve rows of bytes on the page: 600 - 192 = 408.
    EXPECT_EQ(v->fpos, 600 - 16 * 12);
    start_screen(78, 25);
    v->apply_size();
    v->draw();
    EXPECT_EQ(screen_row(25), bar("HEX mode only supported on 80 columns!", 78));
}

TEST_F(Viewer, TabBetweenModesKeepsThePosition)
{
    std::string data(990, 'a');
    data += "\n123456789\nmore\n";
    auto v = view(data);
    v->fpos = 1000 - 9;
    // 990 letters and a line feed make 991, which is 0x3DF.
    v->fpos = 991; // the start of the line "123456789"
    v->handle_key(KC_TAB);
    EXPECT_EQ(o.hex_mode, 1);
    EXPECT_EQ(screen_row(1).substr(0, 11), "000003DF : ");
    // A position in the middle of a line: the text page has to start at a line, so the switch goes
    // back to 991.
    v->fpos = 995;
    v->handle_key(KC_TAB);
    EXPECT_EQ(o.hex_mode, 0);
    EXPECT_EQ(v->fpos, 991);
    EXPECT_EQ(screen_row(1), padded("123456789"));
}

TEST_F(Viewer, GotoPositionForms)
{
    o.hex_mode = 1;
    auto v = view(std::string(100, 'q'));
    // An x in either case means hexadecimal, and a sign makes the answer relative: 40 - 0x10 = 24
    // and 3 + 0x1F = 34. Targets outside the file leave the position alone; that includes 100, the
    // size, while 0x63 = 99 is the last byte. Text without a number goes to 0.
    struct Case {
        int64_t from;
        const char *answer;
        int64_t to;
    } cases[] = {
        {0, "x10", 16}, {10, "+20", 30}, {40, "-X10", 24}, {40, "-8", 32}, {3, "+x1f", 34},
        {5, "77", 77}, {5, "100", 5}, {5, "-9", 5}, {5, "junk", 0}, {5, " x63 ", 99},
    };
    for (const Case &c : cases) {
        v->fpos = c.from;
        push_text(c.answer);
        push_keys({KC_ENTER});
        v->goto_prompt();
        EXPECT_EQ(v->fpos, c.to) << c.answer;
    }
}

TEST_F(Viewer, HexTypingEditsTheBytesAndShowsThem)
{
    o.hex_mode = 1;
    auto v = view("0123456789abcdefXYZ");
    // 41 fills byte 0. The a sets only the upper half of byte 1, turning 0x31 into 0xA1. Right
    // goes on to byte 2, and after Tab the Q is typed there as a character, 0x51.
    push_keys({'4', '1', 'a', KC_RIGHT, KC_TAB, 'Q'});
    // Check the screen before the edit ends: the last key leaves it open.
    EXPECT_THROW(v->hex_edit(), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(12, 1, 2), "41");
    EXPECT_EQ(screen_attr(12, 1), 12);
    EXPECT_EQ(screen_text(64, 1, 3), "A\xA1" "Q");
    EXPECT_EQ(screen_text(18, 1, 2), "51");
    // The message is 79 characters long, so bar() cuts it to the 76 that fit.
    EXPECT_EQ(screen_row(25), bar("WARNING: HEX EDITING MODE! ENTER = SAVE, ESC = CANCEL, TAB = TOGGLE EDIT MODE !"));
    EXPECT_EQ(screen_attr(3, 25), 79);
    // The characters start at column 64, and the cursor has gone on to byte 3: 64 + 3 = 67.
    EXPECT_EQ(cursor_x(), 67);
    EXPECT_EQ(cursor_y(), 1);
    EXPECT_TRUE(cursor_visible());
    EXPECT_EQ(read_file(path), "0123456789abcdefXYZ");
}

TEST_F(Viewer, HexEditCursorMoves)
{
    // Byte n of a row stands at column 12 + 3n, with two more columns from byte 8 on for the dash:
    // byte 15 is at 12 + 45 + 2 = 59. The 40 bytes fill two rows and half of a third, so Down
    // stops in row 3 and End there is at byte 7, column 33.
    o.hex_mode = 1;
    auto v = view(std::string(40, 'm'));
    struct Case {
        std::vector<int> keys;
        int x, y;
    } cases[] = {
        {{'4', '1'}, 15, 1},
        {{KC_RIGHT}, 13, 1},
        {{KC_END}, 59, 1},
        {{KC_DOWN, KC_DOWN, KC_DOWN}, 12, 3},
        {{KC_DOWN, KC_DOWN, KC_END}, 33, 3},
        {{KC_RIGHT, KC_RIGHT, KC_LEFT, KC_LEFT}, 12, 1},
        {{KC_LEFT}, 12, 1},
        {{KC_TAB, KC_RIGHT, KC_RIGHT, KC_UP}, 66, 1},
        {{KC_TAB, KC_DOWN, KC_HOME}, 64, 2},
        {{'4', '1', '4', '1', '4', '1', '4', '1', '4', '1', '4', '1', '4', '1', '4', '1'}, 38, 1},
    };
    // The exception leaves hex_edit without writing, so the next case starts again at the first
    // byte of the unchanged page.
    for (const Case &c : cases) {
        for (int k : c.keys)
            push_keys({k});
        EXPECT_THROW(v->hex_edit(), MemoryKeysEmpty);
        EXPECT_EQ(cursor_x(), c.x) << c.keys.size();
        EXPECT_EQ(cursor_y(), c.y) << c.keys.size();
    }
}

TEST_F(Viewer, EscapeAfterEditsLeavesTheFile)
{
    o.hex_mode = 1;
    auto v = view("hello world");
    push_keys({'0', '0', 'f', 'f', KC_ESC});
    v->hex_edit();
    EXPECT_EQ(read_file(path), "hello world");
    EXPECT_EQ(screen_row(1).substr(0, 16), "00000000 : 68 65");
    EXPECT_FALSE(cursor_visible());
}

TEST_F(Viewer, EnterWritesOnlyThePageBytes)
{
    o.hex_mode = 1;
    std::string data;
    for (int i = 0; i < 1000; i++)
        data += char('A' + i % 23);
    auto v = view(data);
    v->fpos = 100;
    // The page starts at 100. 00 goes to byte 100, z to byte 115 at the end of the row, and typing
    // it moves on to the next row. Down and Home then reach byte 132, where f changes the upper
    // half only.
    push_keys({'0', '0', KC_END, KC_TAB, 'z', KC_DOWN, KC_HOME, KC_TAB, 'f', KC_ENTER});
    v->hex_edit();
    std::string want = data;
    want[100] = '\0';
    want[100 + 32] = char(0xF0 | (want[132] & 0x0F));
    want[115] = 'z';
    EXPECT_EQ(read_file(path), want);
    EXPECT_EQ(screen_row(1).substr(0, 16), "00000064 : 00 4A");
    EXPECT_EQ(read_file(path).size(), 1000u);
}

TEST_F(Viewer, WriteErrorSaysSoAndChangesNothing)
{
    o.hex_mode = 1;
    auto v = view("keep me");
    std::string moved = dir + "/moved";
    ASSERT_EQ(std::rename(path.c_str(), moved.c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0); // the name now cannot be opened for update
    // Enter without a change must end the edit without opening the file, as the name is a
    // directory now and opening it for update would fail.
    push_keys({KC_RIGHT, KC_ENTER}); // nothing typed: nothing to write, no error
    v->hex_edit();
    EXPECT_EQ(status().substr(0, 19), "| PekViewer v3.00 |");
    push_keys({'4', '1', KC_ENTER});
    // The error message waits for a key, and none is queued; the exception leaves it on the
    // screen.
    EXPECT_THROW(v->hex_edit(), MemoryKeysEmpty);
    EXPECT_EQ(status(), bar("Write error (press a key)"));
    EXPECT_EQ(screen_attr(3, 25), o.cs);
    EXPECT_EQ(read_file(moved), "keep me");
    rmdir(path.c_str());
}

TEST_F(Viewer, AFileRenamedOverTheNameIsNotWritten)
{
    o.hex_mode = 1;
    auto v = view("the file viewed");
    std::string other = dir + "/other";
    write_file(other, "another file, renamed over it");
    // The viewer still reads the file it opened, but the name now leads to another one. Writing by
    // name would put the edit into a file that was never shown.
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);

    // Enter refuses; the edit stays on the page, waiting for Escape.
    push_keys({'4', '1', KC_ENTER});
    EXPECT_THROW(v->hex_edit(), MemoryKeysEmpty);
    EXPECT_EQ(status(), bar("File changed on disk, not written"));
    EXPECT_EQ(screen_attr(3, 25), 79);
    EXPECT_EQ(screen_row(1).substr(0, 16), "00000000 : 41 68");
    EXPECT_EQ(read_file(path), "another file, renamed over it");

    // The second Enter is refused like the first, so a refusal does not end the edit; Escape does.
    push_keys({'4', '1', KC_ENTER, KC_ENTER, KC_ESC});
    v->hex_edit();
    EXPECT_EQ(read_file(path), "another file, renamed over it");
    EXPECT_EQ(screen_row(1).substr(0, 16), "00000000 : 74 68") << "the page of the file read";
}

TEST_F(Viewer, NothingToEditAtTheEnd)
{
    o.hex_mode = 1;
    auto v = view("");
    v->handle_key('i');
    EXPECT_EQ(status(), bar("Nothing to edit or read error..."));
}

TEST_F(Viewer, FileThatShrinksOrGrowsWhileViewed)
{
    std::string data;
    for (int i = 0; i < 5000; i++)
        data += numbered("row", i) + "\n";
    auto v = view(data);
    v->handle_key(KC_END);
    ASSERT_GT(v->fpos, 10000);
    // Leaves "row0\nrow1\nro" while the viewer stands far behind the new end.
    ASSERT_EQ(truncate(path.c_str(), 12), 0);
    v->handle_key(KC_UP);
    v->handle_key(KC_PGDN);
    v->handle_key(KC_END);
    EXPECT_LE(v->fpos, v->fsize);
    EXPECT_EQ(v->fsize, 12);
    v->handle_key(KC_HOME);
    EXPECT_EQ(screen_row(1), padded("row0"));
    EXPECT_EQ(screen_row(2), padded("row1"));
    EXPECT_EQ(screen_row(3), padded("ro"));
    EXPECT_EQ(screen_row(4), padded("~"));
    write_file(path, data + data);
    // The size stays at the 12 bytes last seen, so the viewer does not move into the added data.
    v->handle_key(KC_END); // grown: the viewer keeps to what it knew
    EXPECT_LE(v->fpos, 12);
    v->handle_key(KC_TAB);
    v->handle_key(KC_END);
    // 12 bytes are less than twelve rows, so the page starts at 0 instead of a negative offset.
    EXPECT_EQ(v->fpos, 0);
}

TEST_F(Viewer, SparseFileOfSeveralGibibytesOpensAtOnce)
{
    write_file(path, "");
    // truncate extends the file without writing data. The 3 is made 64 bits wide before the shift,
    // as the result does not fit a 32-bit int; the viewer's offsets have to be that wide too.
    ASSERT_EQ(truncate(path.c_str(), (int64_t(3) << 30) + 5), 0);
    PekViewer v(&o);
    ASSERT_EQ(v.open(path.c_str()), 0);
    v.draw();
    EXPECT_EQ(screen_row(1), std::string(79, '.') + ">");
    v.handle_key(KC_CTRL_E);
    v.handle_key(KC_TAB); // twelve pieces of 4096 bytes above the end
    EXPECT_NE(status().find("|  99% | Pos.:3221176325 of3221225477 |"), std::string::npos) << status();
    v.handle_key(KC_END);
    // 3221225477 - 12 * 16 = 3221225285, in hexadecimal BFFFFF45. Row 12 starts 176 bytes further,
    // and row 13 is the end of the file.
    EXPECT_NE(status().find("|  99% | Pos.:3221225285 of3221225477 |"), std::string::npos) << status();
    EXPECT_EQ(screen_row(1).substr(0, 11), "BFFFFF45 : ");
    EXPECT_EQ(screen_row(12).substr(0, 11), "BFFFFFF5 : ");
    EXPECT_EQ(screen_row(13).substr(0, 12), "C0000005 : ~");
}

TEST_F(Viewer, OffsetsOfLargeFilesWidenTheRowsEvenly)
{
    write_file(path, "");
    ASSERT_EQ(truncate(path.c_str(), int64_t(5) << 30), 0);
    o.hex_mode = 1;
    PekViewer v(&o);
    ASSERT_EQ(v.open(path.c_str()), 0);
    v.draw();
    // Five GiB is 0x140000000, nine digits, so even offset 0 is shown with nine and the columns
    // line up on each row.
    EXPECT_EQ(screen_row(1), "000000000 : 00 00 00 00 00 00 00 00 - 00 00 00 00 00 00 00 00 : ................");
    v.handle_key(KC_END);
    EXPECT_EQ(screen_row(12).substr(0, 15), "13FFFFFF0 : 00 ");
    EXPECT_EQ(screen_row(13).substr(0, 13), "140000000 : ~");
    v.handle_key('d');
    EXPECT_EQ(screen_row(1).substr(0, 16), "5368708928 : 00 ");
    push_keys({'4', '1'});
    EXPECT_THROW(v.hex_edit(), MemoryKeysEmpty);
    // Decimal offsets take ten digits here, two more than usual, so the bytes start at column 14
    // instead of 12, the characters at 66 instead of 64, and the cursor moves the same way.
    EXPECT_EQ(screen_text(14, 1, 2), "41");
    EXPECT_EQ(screen_text(66, 1, 1), "A");
    EXPECT_EQ(cursor_x(), 17);

    // Small files keep eight columns, also in decimal.
    auto small = view("abc");
    // Decimal display is still on, since the setting is kept in o and not in the viewer.
    EXPECT_EQ(screen_row(1).substr(0, 14), "       0 : 61 ");
}

TEST_F(Viewer, RunEndsOnItsExitKeysOnly)
{
    auto v = view("x\n");
    push_keys({'1', KC_F5, 'q'});
    EXPECT_EQ(v->run(), 'q');
    for (int k : {KC_ESC, int('-'), KC_BACKSPACE, KC_ALT_X}) {
        push_keys({k});
        EXPECT_EQ(v->run(), k);
    }
    // The keys that end run are a list closed by 0, and a test or caller may replace them.
    v->exit_keys[0] = '1';
    v->exit_keys[1] = 0;
    push_keys({'1'});
    EXPECT_EQ(v->run(), '1');
    PekViewer closed(&o);
    // A viewer without a file returns Escape at once; the queue is empty, so waiting for a key
    // would throw.
    EXPECT_EQ(closed.run(), KC_ESC);
}

TEST_F(Viewer, WheelScrollsThreeLinesInBothModes)
{
    std::string text;
    for (int i = 0; i < 40; i++)
        text += "line" + std::to_string(i) + "\n";
    auto v = view(text);
    const int down = mouse_key(MOUSE_WHEEL_DOWN, 5, 5), up = mouse_key(MOUSE_WHEEL_UP, 5, 5);
    // 3 + 3 - 3 = 3 lines down. The click changes nothing.
    push_keys({down, down, up, mouse_key(MOUSE_LEFT, 5, 5), 'q'});
    EXPECT_EQ(v->run(), 'q');
    EXPECT_EQ(v->line, 4);
    EXPECT_EQ(screen_row(1), padded("line3"));

    o.hex_mode = 1;
    push_keys({down, down, 'q'});
    EXPECT_EQ(v->run(), 'q');
    // Three lines of 6 bytes make 18, and six rows of 16 add 96: 114 is 0x72.
    EXPECT_EQ(screen_text(1, 1, 8), "00000072"); // six rows of 16 on from byte 18
}

TEST_F(Viewer, OpenFailures)
{
    PekViewer v(&o);
    EXPECT_EQ(v.open((dir + "/missing").c_str()), 2);
    EXPECT_EQ(v.open(dir.c_str()), 2);
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(v.open(fifo.c_str()), 2); // never blocks on a FIFO without a writer
    v.close();
    write_file(path, "x");
    // After close() the same viewer answers 1 for a regular file, where a new one answers 0.
    EXPECT_EQ(v.open(path.c_str()), 1);
}

TEST_F(Viewer, HelpScreenAndResize)
{
    auto v = view("text\n");
    push_keys({'h', ' ', 'q'});
    EXPECT_EQ(v->run(), 'q');
    push_keys({KC_F1});
    // With no key left the exception leaves the help screen standing for the checks below. The
    // next run draws the page again.
    EXPECT_THROW(v->run(), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(1), padded("+" + std::string(77, '-') + "+"));
    EXPECT_EQ(screen_row(2), padded("| PekViewer v3.00" + std::string(61, ' ') + "|"));
    EXPECT_EQ(screen_row(8), padded("| LtArrow | col -8 (, <)       | 1 byte  back       | SPC   = PgDn            |"));
    EXPECT_EQ(screen_row(23), padded("| N F3 -- find next                                 | g G -- grid (HEX)       |"));
    EXPECT_EQ(screen_row(25).substr(0, 19), "| PekViewer v3.00 |"); // left as it was
    push_keys({'q'});
    EXPECT_EQ(v->run(), 'q');
    EXPECT_EQ(screen_row(1), padded("text"));

    push_resize(100, 30);
    push_keys({'q'});
    v->run();
    EXPECT_EQ(screen_row(1), padded("text", 100));
    EXPECT_EQ(screen_row(29), padded("~", 100));
    EXPECT_EQ(screen_row(30).substr(0, 19), "| PekViewer v3.00 |");
    EXPECT_EQ(screen_row(30).substr(98), "| ");
}

// ---------------------------------------------------------------- browse_file

class Browse : public Viewer {
protected:
    void SetUp() override
    {
        Viewer::SetUp();
        opt.internal_viewer = 1;
        opt.shell_cls = 0;
    }
    int temp_files()
    {
        int n = 0;
        for (auto &e : std::filesystem::directory_iterator(dir + "/tmp"))
            n += e.path().filename().string().rfind("zel", 0) == 0;
        // rfind from position 0 is 0 just for names that begin with "zel"; the comparison adds 1
        // or 0.
        return n;
    }
};

TEST_F(Browse, FilterOutputIsViewedAndRemoved)
{
    EnvGuard tmp("TMPDIR");
    std::filesystem::create_directory(dir + "/tmp");
    setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
    view_filters.append("*.txt,echo nope");
    // The name ends in .up, so the pattern matches without regard to case, and the filter before
    // it, for *.txt, is passed over.
    view_filters.append("*.UP,tr a-z A-Z < %f");
    // A quote, a blank and a command substitution: if the shell ever ran the $(touch x), the file
    // x would turn up in dir, which is made the current directory below.
    std::string name = dir + "/it's $(touch x) a.up";
    write_file(name, "quiet words\n");
    ASSERT_EQ(plat_chdir(dir.c_str()), 0);
    push_keys({'q'});
    browse_file(name.c_str(), 0);
    EXPECT_EQ(opt.viewer_opts.cs, 14);
    EXPECT_EQ(temp_files(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/x"));
    EXPECT_EQ(redraw_request, 2);
    EXPECT_EQ(screen_row(24), padded(""));
    EXPECT_EQ(screen_row(25), padded("")); // the viewer's status row is cleared

    // The page of the filter's output, looked at before the viewer ends.
    push_keys({'x'});
    EXPECT_THROW(browse_file(name.c_str(), 0), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(1), padded("QUIET WORDS"));
    EXPECT_EQ(screen_attr(1, 25), 14); // the browser's status colour
    // The temporary file is gone even though an exception, and not a key, ended the viewer.
    EXPECT_EQ(temp_files(), 0);
    // Without filters: the file itself.
    push_keys({'x'});
    EXPECT_THROW(browse_file(name.c_str(), 1), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(1), padded("quiet words"));
}

TEST_F(Browse, ExternalViewerWhenTheInternalOneIsOff)
{
    opt.internal_viewer = 0;
    // The name itself holds %f. It must reach cp as it stands and not be taken for a place to fill
    // in once more.
    std::string name = dir + "/odd 'name' %f.txt";
    write_file(name, "payload");
    viewer_cmd.assign(("cp %f '" + dir + "/seen'").c_str());
    browse_file(name.c_str(), 1);
    EXPECT_EQ(read_file(dir + "/seen"), "payload");
}

TEST_F(Browse, NamesWithControlBytesAndInvalidUtf8ReachTheCommandsWhole)
{
    // A line feed and bytes that are not UTF-8 are valid in a file name, so the command line has
    // to carry them unchanged.
    std::string name = dir + "/new\nline \xff\xfe '%f' $(x).up";
    write_file(name, "hostile\n");
    view_filters.append("*.UP,tr a-z A-Z < %F");
    push_keys({'x'});
    EXPECT_THROW(browse_file(name.c_str(), 0), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(1), padded("HOSTILE"));

    opt.internal_viewer = 0;
    viewer_cmd.assign(("cat %f > '" + dir + "/seen'").c_str());
    browse_file(name.c_str(), 1);
    EXPECT_EQ(read_file(dir + "/seen"), "hostile\n");
}

TEST_F(Browse, LoadErrorIsShownWithItsReason)
{
    ASSERT_EQ(plat_symlink((dir + "/nowhere").c_str(), (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(plat_mkdir((dir + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(plat_mkfifo((dir + "/fifo").c_str(), 0600), 0);
    const struct {
        const char *name, *why;
    } cases[] = {
        {"missing", "No such file or directory"},
        {"dangling", "No such file or directory"},
        {"sub", "a directory"},
        {"fifo", "not a regular file"},
    };
    for (const auto &c : cases) {
        std::string name = dir + "/" + c.name;
        browse_file(name.c_str(), 1);
        EXPECT_EQ(screen_row(24).find("Error loading file..."), 0u) << screen_row(24);
        std::string line2 = name + ": " + c.why;
        // One character more than the text is compared, a blank, which shows that nothing follows
        // the reason.
        EXPECT_EQ(screen_row(25).substr(0, line2.size() + 1), line2 + " ") << c.name;
    }
}

} // namespace
