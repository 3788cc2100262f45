// The internal editor on the memory console: its page, status line and help
// screen, every cursor move and text change through the key table, search,
// piping, saving and the question about unsaved changes.
#include "pekedit.h"

#include "fixture.h"
#include "program_state.h"
#include "screen.h"

#include "zelopt.h"
#include "zelview.h"

#include "console.h"
#include "platform.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture with one editor, its options and a scratch directory. Keys are queued before the editor
// runs, and a read from the empty queue throws MemoryKeysEmpty, so a run needs an ending key or a
// test that expects the exception. The editor works on o itself, not on a copy: tests change o
// between runs and read back what the editor stored there.
class PekEdit : public ScreenTest {
protected:
    // Stands before dir, whose initializer calls scratch.path(): members are built in the order of
    // their declaration.
    ScratchDir scratch{"pekedit"};
    std::string dir = scratch.path();
    PekEditorOptions o{};
    std::unique_ptr<PekEditor> ed;

    void SetUp() override
    {
        // Comes before the copy of opt.editor_opts below, so that o starts from the reset options
        // and not from those of an earlier test.
        reset_program_state();
        ScreenTest::SetUp();
        ASSERT_TRUE(scratch.made());
        o = opt.editor_opts;
        o.cs = 14;
    }
    void TearDown() override
    {
        ed.reset();
        ScreenTest::TearDown();
    }
    std::string path(const char *name) const { return dir + "/" + name; }

    // The editor on a file holding data (none: no file).
    void open(const char *data, const char *name = "t.txt")
    {
        // Null leaves the name without a file, while "" writes an empty one. The editor tells them
        // apart: one empty line for the first, no lines for the second.
        if (data)
            write_file(path(name), data);
        ed = std::make_unique<PekEditor>(o);
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_EQ(ed->open(path(name).c_str()), 0) << ed->why;
    }
    // Runs the editor over keys that end with Ctrl+C; the key it ended with.
    int run(std::initializer_list<int> keys, int end = KC_CTRL_C)
    {
        push_keys(keys);
        // Zero means that keys already holds a key that ends the run, such as Alt+5. A further one
        // would stay queued for the next run.
        if (end)
            push_keys({end});
        return ed->run();
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < ed->sc.count(); i++)
            out.push_back(ed->sc.get(i));
        return out;
    }
    static std::string padded(std::string s, size_t w = 80)
    {
        s.resize(w, ' ');
        return s;
    }
    // Ends run with a check of the state just before Ctrl+C discards it.
    int run_keep(std::initializer_list<int> keys)
    {
        push_keys(keys);
        // Alt+0 ends the run but keeps text, cursor and modified flag, so the next run_keep on the
        // same editor goes on from there.
        push_keys({KC_ALT_0});
        return ed->run();
    }
};

using Lines = std::vector<std::string>;

TEST_F(PekEdit, PageStatusLineAndColours)
{
    open("one\n\ttab\nthree\n");
    EXPECT_EQ(run_keep({KC_DOWN}), KC_ALT_0);
    EXPECT_EQ(screen_row(1), padded("one"));
    EXPECT_EQ(screen_row(2), padded("        tab"));
    EXPECT_EQ(screen_row(4), padded("~"));
    EXPECT_EQ(screen_row(24), padded("~"));
    EXPECT_EQ(screen_attr_run(1, 1, 80), 7);
    EXPECT_EQ(screen_row(25),
              padded("| PekEditor v3.00 | ---- |  50% | Line:    2 of    3 |   1+ INS | F1 or Alt+H help", 78) + "| ");
    EXPECT_EQ(screen_attr_run(1, 25, 80), 14);
    EXPECT_EQ(cursor_x(), 1);
    EXPECT_EQ(cursor_y(), 2);
}

TEST_F(PekEdit, AnAreaOfTheScreenOrTheWholeScreenWhenItLiesOutside)
{
    o.auto_size = 0;
    // Columns 11 to 40 are 30 wide. Rows 3 to 8 are six, and the status line takes the last, which
    // leaves five for text. End on "two" is column 3, so the cursor shows at 11 + 3 = 14.
    o.x1 = 11, o.y1 = 3, o.x2 = 40, o.y2 = 8;
    open("one\ntwo\n");
    run_keep({KC_DOWN, KC_END});
    EXPECT_EQ(ed->rows, 5);
    EXPECT_EQ(ed->cols, 30);
    EXPECT_EQ(screen_text(11, 3, 30), "one" + std::string(27, ' '));
    EXPECT_EQ(screen_text(11, 5, 1), "~");
    // The text is cut at 28 characters to leave room for the bar and the blank. Its last "1" is
    // the first digit of 100%, as the cursor is on the last line.
    EXPECT_EQ(screen_text(11, 8, 30), "| PekEditor v3.00 | ---- | 1| ");
    EXPECT_EQ(screen_attr_run(11, 8, 30), 14);
    EXPECT_EQ(cursor_x(), 14);
    EXPECT_EQ(cursor_y(), 4);

    // An area outside the screen gives way to the whole screen even with auto_size off, and the
    // editor writes the area it took back into o.
    o.x1 = o.y1 = o.x2 = o.y2 = -1;
    open("one\n");
    run_keep({});
    EXPECT_EQ(ed->cols, 80);
    EXPECT_EQ(o.y2, 25);
    EXPECT_EQ(screen_row(1), padded("one"));
}

TEST_F(PekEdit, AnEmptyFileHasNoLinesUntilTheFirstCharacter)
{
    open("");
    EXPECT_EQ(ed->sc.count(), 0);
    run_keep({});
    EXPECT_NE(screen_row(25).find("Line:    1 of    0"), std::string::npos) << screen_row(25);
    EXPECT_EQ(screen_row(1), padded("~"));
    run_keep({'a'});
    EXPECT_EQ(lines(), Lines{"a"});
    EXPECT_NE(screen_row(25).find("| MOD! |   0% | Line:    1 of    1 |   2+ INS"), std::string::npos)
        << screen_row(25);
}

TEST_F(PekEdit, AMissingFileOpensAsOneEmptyLine)
{
    open(nullptr, "new.txt");
    EXPECT_EQ(lines(), Lines{""});
    EXPECT_EQ(ed->modified, 0);
}

TEST_F(PekEdit, TypingFollowsTheCursorPastTheLineEnd)
{
    open("\n");
    // Ten steps bring the cursor to column 10 of an empty line. The x then fills the gap with ten
    // spaces and leaves the cursor at 11.
    run_keep({KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT,
              KC_RIGHT, 'x'});
    EXPECT_EQ(lines(), Lines{"          x"});
    EXPECT_EQ(ed->col, 11);
    EXPECT_EQ(ed->modified, 1);
}

TEST_F(PekEdit, TabsAreOneStepForRightAndOneCharacterForBackspace)
{
    open("\tb\n");
    // col counts display columns from 0 and cursor_x from 1: one step over the tab goes from 0 to
    // 8, which is screen column 9.
    run_keep({KC_RIGHT});
    EXPECT_EQ(ed->col, 8);
    EXPECT_EQ(cursor_x(), 9);
    run_keep({KC_BACKSPACE});
    EXPECT_EQ(lines(), Lines{"b"});
    EXPECT_EQ(ed->col, 0);
    run_keep({KC_TAB});
    EXPECT_EQ(lines(), Lines{"\tb"});
    EXPECT_EQ(ed->col, 8);
    run_keep({KC_LEFT});
    EXPECT_EQ(ed->col, 0);
}

TEST_F(PekEdit, OverwriteReplacesAndAppendsAtTheEnd)
{
    open("abc\n");
    // Ins switches to overwriting. X replaces the b at column 1; at column 3 there is nothing left
    // to replace, so Y makes the line longer.
    run_keep({KC_INS, KC_RIGHT, 'X', KC_END, 'Y'});
    EXPECT_EQ(lines(), Lines{"aXcY"});
    EXPECT_NE(screen_row(25).find("ovr"), std::string::npos);
}

TEST_F(PekEdit, NewLineSplitsAtTheCursor)
{
    open("abcdef\n");
    run_keep({KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_ENTER});
    EXPECT_EQ(lines(), (Lines{"abc", "def"}));
    EXPECT_EQ(ed->sv.pos, 1);
    EXPECT_EQ(ed->col, 0);
}

TEST_F(PekEdit, AutoIndentCountsATabAsTabsizeAndASpaceAsOne)
{
    // indent is what the new line must hold, in spaces: the tab and two spaces before z give 8 + 2
    // = 10, not a copy of the tab.
    struct Case {
        const char *text;
        int line;
        const char *indent;
    } cases[] = {
        {"x\ny\n\t  z\n", 2, "          "},
        {"x\n    y\n", 1, "    "},
        {"  top\n", 0, "  "},
    };
    for (const Case &c : cases) {
        o.auto_indent = 1;
        open(c.text);
        for (int i = 0; i < c.line; i++)
            push_keys({KC_DOWN});
        run_keep({KC_END, KC_ENTER});
        EXPECT_EQ(std::string(ed->sc.get(c.line + 1)), c.indent) << c.text;
        EXPECT_EQ(ed->col, int(std::string(c.indent).size()));
        ed->modified = 0;
    }
}

TEST_F(PekEdit, BackspaceAtColumnZeroJoinsToTheTrimmedLineAbove)
{
    open("ab\ncd\n");
    // The two spaces typed after "ab" are gone after the join, and the cursor stands at 2, the
    // length of the trimmed line.
    run_keep({KC_END, ' ', ' ', KC_DOWN, KC_HOME, KC_BACKSPACE});
    EXPECT_EQ(lines(), Lines{"abcd"});
    EXPECT_EQ(ed->sv.pos, 0);
    EXPECT_EQ(ed->col, 2);
    // On the first line nothing happens.
    run_keep({KC_HOME, KC_BACKSPACE});
    EXPECT_EQ(lines(), Lines{"abcd"});
}

TEST_F(PekEdit, DeleteJoinsTheNextLineAfterFillingToTheCursor)
{
    open("ab\ncd\n");
    run_keep({KC_RIGHT, KC_DEL});
    EXPECT_EQ(lines(), (Lines{"a", "cd"}));
    EXPECT_EQ(screen_row(1), padded("a"));
    // The cursor is still at column 1 and goes to 3, past the end of "a". Del fills the line with
    // two spaces up to there before it pulls up "cd".
    run_keep({KC_RIGHT, KC_RIGHT, KC_DEL});
    EXPECT_EQ(lines(), Lines{"a  cd"});
    // At the end of the last line Del does nothing.
    run_keep({KC_END, KC_DEL});
    EXPECT_EQ(lines(), Lines{"a  cd"});
}

TEST_F(PekEdit, DeleteLineEmptiesTheLastLine)
{
    open("only\n");
    run_keep({KC_CTRL_Y});
    EXPECT_EQ(lines(), Lines{""});
    // Cleared by hand, so that the check below shows Ctrl+Y on a lone empty line to be no change.
    ed->modified = 0;
    run_keep({KC_CTRL_Y});
    EXPECT_EQ(ed->modified, 0);

    open("a\nb\nc\n");
    run_keep({KC_DOWN, KC_CTRL_Y});
    EXPECT_EQ(lines(), (Lines{"a", "c"}));
    EXPECT_EQ(ed->sv.pos, 1);
    EXPECT_EQ(screen_row(3), padded("~"));
}

TEST_F(PekEdit, CursorMovesAndTheLinesShownWhenScrolling)
{
    std::string text;
    for (int i = 0; i < 60; i++)
        text += "line" + std::to_string(i) + "\n";
    open(text.c_str());
    // The page holds 24 lines. After two steps it starts at line24 with the cursor on its bottom
    // row: 24 + 23 = 47.
    run_keep({KC_PGDN, KC_PGDN});
    EXPECT_EQ(ed->sv.pos, 47);
    EXPECT_EQ(screen_row(1), padded("line24"));
    run_keep({KC_CTRL_K, KC_CTRL_V});
    EXPECT_EQ(ed->sv.pos, 59);
    EXPECT_EQ(screen_row(24), padded("line59"));
    run_keep({KC_CTRL_K, KC_CTRL_U, KC_CTRL_N, KC_CTRL_N, KC_CTRL_P});
    EXPECT_EQ(ed->sv.pos, 1);
    EXPECT_EQ(screen_row(1), padded("line0"));

    // A long line scrolls sideways with the cursor and back with Home.
    open((std::string(100, 'a') + "b\n").c_str());
    // End on 101 characters gives column 101, outside an 80-column page. The page is then set half
    // a width to the left of the cursor, 101 - 40 = 61, and shows 39 a's (columns 61 to 99) and
    // the b at 100.
    run_keep({KC_END});
    EXPECT_EQ(ed->col, 101);
    EXPECT_EQ(ed->left_col, 61);
    EXPECT_EQ(screen_row(1), padded(std::string(39, 'a') + "b"));
    run_keep({KC_CTRL_A});
    EXPECT_EQ(ed->left_col, 0);
}

TEST_F(PekEdit, ClickPlacesTheCursorInTheTextArea)
{
    o.auto_size = 0;
    o.x1 = 11, o.y1 = 3, o.x2 = 40, o.y2 = 8; // rows 3 .. 7, the status on 8
    open("one\n\ttab\nthree\n");
    struct Case {
        int x, y;
        int line, col;
    };
    const Case cases[] = {
        {13, 3, 0, 2},
        {25, 5, 2, 14},  // past the end of the line: there
        {15, 4, 1, 0},   // inside the tab: at its start
        {20, 7, 2, 9},   // below the last line: on the last line
        {20, 8, 2, 9},   // the status line: nothing
        {10, 3, 2, 9},   // left of the area: nothing
    };
    for (const Case &c : cases) {
        run_keep({mouse_key(MOUSE_LEFT, c.x, c.y)});
        EXPECT_EQ(ed->sv.pos, c.line) << c.x << "," << c.y;
        EXPECT_EQ(ed->col, c.col) << c.x << "," << c.y;
    }
    run_keep({mouse_key(MOUSE_DOUBLE, 12, 3), 'x', mouse_key(MOUSE_RIGHT, 30, 5)});
    EXPECT_EQ(lines(), (Lines{"oxne", "\ttab", "three"}));
    EXPECT_EQ(cursor_x(), 13);
    EXPECT_EQ(cursor_y(), 3);
}

TEST_F(PekEdit, WheelScrollsThreeLinesAndKeepsTheCursorOnThePage)
{
    std::string text;
    for (int i = 0; i < 30; i++)
        text += "line" + std::to_string(i) + "\n";
    open(text.c_str());
    const int down = mouse_key(MOUSE_WHEEL_DOWN, 5, 5), up = mouse_key(MOUSE_WHEEL_UP, 5, 5);
    run_keep({down});
    EXPECT_EQ(ed->sv.page, 3);
    EXPECT_EQ(ed->sv.pos, 3);
    EXPECT_EQ(screen_row(1), padded("line3"));
    // Nine more lines would make 12, but 30 lines on 24 rows let the page start no lower than 30 -
    // 24 = 6.
    run_keep({down, down, down});
    EXPECT_EQ(ed->sv.page, 6); // the last line at the bottom of the page
    EXPECT_EQ(ed->sv.pos, 6);
    EXPECT_EQ(screen_row(24), padded("line29"));
    run_keep({KC_CTRL_K, KC_CTRL_V, up});
    EXPECT_EQ(ed->sv.page, 3);
    EXPECT_EQ(ed->sv.pos, 26);
    EXPECT_EQ(cursor_y(), 24);
    run_keep({up, up, up});
    EXPECT_EQ(ed->sv.page, 0);
    EXPECT_EQ(ed->sv.pos, 23);
}

TEST_F(PekEdit, FindRegularExpressionsPlainTextAndNoCase)
{
    open("a\n#b\nc#\n\t#d\nx~y\n");
    // A leading ~ makes the pattern a regular expression. The ^ then ties the hash sign to the
    // line start, so "c#" and the line with a tab first do not match.
    std::strcpy(o.pattern, "~^#");
    o.nocase = 0;
    run_keep({KC_F3});
    EXPECT_EQ(ed->sv.pos, 1);
    EXPECT_EQ(ed->col, 0);
    run_keep({KC_ALT_G});
    EXPECT_EQ(ed->sv.pos, 1) << "no later line starts with a hash sign";
    // The editor gets \~y: the backslash makes the rest plain text, so "~y" is found at column 1
    // of "x~y". The next F3 looks behind the cursor, does not wrap round, and leaves the cursor
    // alone.
    std::strcpy(o.pattern, "\\~y");
    run_keep({KC_F3});
    EXPECT_EQ(ed->sv.pos, 4);
    EXPECT_EQ(ed->col, 1);
    run_keep({KC_F3});
    EXPECT_EQ(ed->sv.pos, 4);
    EXPECT_EQ(screen_row(25), padded("| Pattern not found", 78) + "| ");

    // Alt+F stores the pattern upper-cased; the cursor lands on the display
    // column of the match, after the tab.
    push_keys({KC_CTRL_K, KC_CTRL_U, KC_ALT_F});
    push_text("#d");
    run_keep({KC_ENTER});
    EXPECT_STREQ(o.pattern, "#D");
    EXPECT_EQ(o.nocase, 1);
    EXPECT_EQ(ed->sv.pos, 3);
    EXPECT_EQ(ed->col, 8);

    o.pattern[0] = 0;
    run_keep({KC_F3});
    EXPECT_EQ(screen_row(25), padded("| No pattern", 78) + "| ");
}

TEST_F(PekEdit, FindPromptShowsItsLabelAndEscapeKeepsThePattern)
{
    open("abc\n");
    std::strcpy(o.pattern, "old");
    push_keys({KC_ALT_S});
    push_text("zz");
    run_keep({KC_ESC});
    EXPECT_STREQ(o.pattern, "old");
    // The label and the field while the prompt waits for its keys.
    push_keys({KC_ALT_S});
    // The exception leaves the screen as it was in the middle of the prompt, before anything
    // redraws the status line.
    EXPECT_THROW(ed->run(), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(1, 25, 26), "| Find (case sense):  old ");
}

TEST_F(PekEdit, APromptKeepsItsLabelAfterANewTerminalSize)
{
    open("abc\n");
    std::strcpy(o.pattern, "old");
    push_keys({KC_ALT_S});
    // Queued behind Alt+S, so the new size reaches the prompt and not the key loop.
    push_resize(90, 12);
    EXPECT_THROW(ed->run(), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(1, 12, 26), "| Find (case sense):  old ");
    EXPECT_EQ(screen_row(1), padded("abc", 90));
}

TEST_F(PekEdit, PipedOutputIsTypedIn)
{
    open("start\n");
    push_keys({KC_END, KC_CTRL_W});
    // The shell sees printf 'x\r\ny\n'. CR LF makes one line break, not two, and the final LF
    // leaves an empty line at the end.
    push_text("printf 'x\\r\\ny\\n'");
    run_keep({KC_ENTER});
    EXPECT_EQ(lines(), (Lines{"startx", "y", ""}));
    EXPECT_STREQ(o.pipe_cmd, "printf 'x\\r\\ny\\n'");
    EXPECT_EQ(screen_row(2), padded("y"));

    // A command that cannot run says so, and the text stays.
    push_keys({KC_CTRL_W});
    push_text("no-such-command-here");
    run_keep({KC_ENTER});
    EXPECT_EQ(screen_row(25), padded("| Command execution failed... no-such-command-here", 78) + "| ");
    EXPECT_EQ(lines(), (Lines{"startx", "y", ""}));
}

TEST_F(PekEdit, PipedOutputLandsWhereItsBytesTypedOneByOneWould)
{
    // No expected text is written down here. The bytes first go through insert_char one at a time,
    // and the pipe must then leave the same lines, cursor and page.
    struct Case {
        const char *text;
        std::vector<int> keys; // to the place the output goes
        int insert_mode, auto_indent;
        // One output has a zero byte inside, so its string needs an explicit length; a C string
        // would end there. The last two outputs run past the page width, where left_col has to
        // follow.
        std::string output;
    } cases[] = {
        {"abc\n", {KC_RIGHT}, 1, 0, "XY\tZ"},
        {"abcdef\n", {KC_RIGHT}, 0, 0, "12"},
        {"ab\n", {KC_END}, 0, 0, "xyz"},
        {"ab\n", {KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT}, 1, 0, "q"},
        {"l0\nl1\n  \tx\n", {KC_DOWN, KC_DOWN, KC_END}, 1, 1, "1\n2\r\n\n3"},
        {"a\r\n", {KC_END}, 1, 0, std::string("a\r\nb\rc\0d\n", 10)},
        {"abc\n", {}, 0, 0, "\xc3\xa9\xc3\xa9" "d"},
        {"start\n", {KC_END}, 1, 0, std::string(200, 'w') + "\t" + std::string(130, 'v')},
        {"", {}, 1, 0, std::string(70, 'a') + "\n" + std::string(90, 'b')},
    };
    for (const Case &c : cases) {
        o.insert_mode = c.insert_mode;
        o.auto_indent = c.auto_indent;
        // As the bytes would be typed.
        open(c.text);
        for (int k : c.keys)
            push_keys({k});
        run_keep({});
        int last = 0;
        for (char ch : c.output) {
            // The pipe drops a zero byte, and also an LF right behind a CR, because the CR has
            // already broken the line. The cast keeps bytes such as 0xC3 from becoming negative
            // keys where char is signed.
            if (ch != 0 && !(ch == '\n' && last == '\r'))
                ed->insert_char((unsigned char)ch);
            last = ch;
        }
        // Saved now, because the open below destroys the editor that was typed into.
        Lines typed = lines();
        int col = ed->col, left = ed->left_col, pos = ed->sv.pos;

        write_file(path("out"), c.output);
        open(c.text);
        for (int k : c.keys)
            push_keys({k});
        push_keys({KC_CTRL_W});
        push_text(("cat '" + path("out") + "'").c_str());
        run_keep({KC_ENTER});
        EXPECT_EQ(lines(), typed) << c.output;
        EXPECT_EQ(ed->col, col) << c.output;
        EXPECT_EQ(ed->left_col, left) << c.output;
        EXPECT_EQ(ed->sv.pos, pos) << c.output;
        EXPECT_EQ(ed->modified, 1) << c.output;
    }
}

TEST_F(PekEdit, AOneLineOutputOfMegabytesComesInWhole)
{
    open("<>\n");
    push_keys({KC_RIGHT, KC_CTRL_W});
    push_text("head -c 3000000 /dev/zero | tr '\\0' x");
    run_keep({KC_ENTER});
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], "<" + std::string(3000000, 'x') + ">");
    EXPECT_EQ(ed->col, 3000001);
    // The page moved half its width whenever the cursor left it, the last
    // time at column 3000000.
    EXPECT_EQ(ed->left_col, 3000000 - 40);
}

TEST_F(PekEdit, EscapeStopsAPipeAndTheTextSoFarStays)
{
    // More output than a pipe holds: Escape, typed before the output comes,
    // stops the pipe after its first piece at the latest.
    std::string out;
    Lines all;
    for (int i = 0; i < 30000; i++) {
        all.push_back("line " + std::to_string(i));
        out += all.back() + "\n";
    }
    write_file(path("out"), out);
    open("");
    push_keys({KC_CTRL_W});
    push_text(("cat '" + path("out") + "'").c_str());
    // Escape waits right behind Enter, so it is there when the pipe looks for a key; the Alt+0
    // behind it ends the run.
    run_keep({KC_ENTER, KC_ESC});
    // The whole lines read so far, and the start of the next one (nothing
    // at all when Escape came before the first output).
    Lines got = lines();
    ASSERT_LT(got.size(), all.size());
    // Written as i + 1 < size() because size() - 1 would wrap round for an empty list. The last
    // line is left out, as the stop may have cut it short.
    for (size_t i = 0; i + 1 < got.size(); i++)
        EXPECT_EQ(got[i], all[i]) << i;
    if (!got.empty()) {
        EXPECT_EQ(all[got.size() - 1].rfind(got.back(), 0), 0u) << got.back();
    }
}

TEST_F(PekEdit, HelpScreenTakesOneKey)
{
    open("abc\n");
    push_keys({'x'});
    ed->show_help();
    std::string frame = "+" + std::string(77, '-') + "+";
    EXPECT_EQ(screen_row(1), padded(frame));
    EXPECT_EQ(screen_row(2), padded("| PekEditor v3.00" + std::string(61, ' ') + "|"));
    EXPECT_EQ(screen_row(14),
              padded("| Backspace   or ^H -- del. char to the left   \\pattern is normal search      |"));
    EXPECT_EQ(screen_row(22), padded(frame));
    for (int y = 1; y <= 22; y++) {
        std::string r = screen_row(y);
        EXPECT_TRUE(r[78] == '|' || r[78] == '+') << y;
        EXPECT_EQ(r.substr(79), " ") << y;
    }
    EXPECT_EQ(screen().keys_left(), 0u);
    // In the key loop the key after F1 is dropped, and the page is back.
    push_keys({KC_F1, KC_ALT_1, KC_ALT_0});
    EXPECT_EQ(ed->run(), KC_ALT_0);
    EXPECT_EQ(screen_row(1), padded("abc"));
}

TEST_F(PekEdit, EndingKeys)
{
    open("abc\n");
    EXPECT_EQ(run({'x'}, KC_CTRL_C), KC_CTRL_C);
    EXPECT_EQ(ed->modified, 0);
    EXPECT_EQ(read_file(path("t.txt")), "abc\n");
    EXPECT_EQ(run({KC_ALT_5}, 0), KC_ALT_5);
    // Behind Ctrl+K, Escape ends the run without the question that a plain Escape asks when the
    // text is changed.
    EXPECT_EQ(run({KC_CTRL_K, KC_ESC}, 0), KC_ESC);

    // Behind Ctrl+K the keys that would end the editor are typed.
    open("abc\n");
    run_keep({KC_CTRL_K, KC_CTRL_C, KC_CTRL_K, KC_CTRL_K, KC_CTRL_K, KC_CTRL_X});
    // The literal is split because a, b and c are hex digits and would be read as part of the
    // escape \x18.
    EXPECT_EQ(lines(), Lines{"\x03\x0B\x18"
                             "abc"});
    EXPECT_EQ(run({'z'}, KC_CTRL_X), KC_CTRL_X);
    EXPECT_EQ(read_file(path("t.txt")), "\x03\x0B\x18"
                                        "zabc\n");
    EXPECT_EQ(ed->modified, 0);
}

TEST_F(PekEdit, CtrlKShowsItsMarkAtTheCursor)
{
    open("abc\n");
    push_keys({KC_RIGHT, KC_CTRL_K});
    EXPECT_THROW(ed->run(), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(1, 1, 4), "a^K ");
    EXPECT_EQ(screen_attr_run(2, 1, 2), 14);
}

TEST_F(PekEdit, SaveKeysWriteTheFile)
{
    open("a\r\nb  \r\n");
    // Saving writes LF for CR LF and drops blanks at line ends, also on the line "b  ", which was
    // not edited.
    run_keep({'1', KC_F2});
    EXPECT_EQ(read_file(path("t.txt")), "1a\nb\n");
    EXPECT_EQ(screen_row(25), padded("| File saved ok", 78) + "| ");
    run_keep({'2', KC_CTRL_S});
    EXPECT_EQ(read_file(path("t.txt")), "12a\nb\n");
    run_keep({'3', KC_CTRL_K, KC_CTRL_D});
    EXPECT_EQ(read_file(path("t.txt")), "123a\nb\n");
    EXPECT_EQ(ed->modified, 0);
}

TEST_F(PekEdit, AnUnwritableFileKeepsItsTextAndTheQuestionComesBack)
{
    // A directory that is gone: the file opens as new but cannot be saved.
    ed = std::make_unique<PekEditor>(o);
    std::string name = path("gone") + "/f.txt";
    ASSERT_EQ(ed->open(name.c_str()), 0);
    // A failed save does not hold the run back: it still returns Ctrl+X, and modified staying 1 is
    // what tells the caller.
    EXPECT_EQ(run({'x'}, KC_CTRL_X), KC_CTRL_X);
    EXPECT_EQ(ed->modified, 1);
    EXPECT_NE(screen_row(25).find("| Cannot save file! " + name), std::string::npos) << screen_row(25);

    int bells = screen().bells();
    // The k is no answer. The s tries to save again, which fails with one bell, and the question
    // waits for another key.
    push_keys({'k', 's'});
    EXPECT_THROW(ed->ask_save(), MemoryKeysEmpty);
    EXPECT_EQ(screen().bells(), bells + 1);
    EXPECT_NE(screen_row(25).find("| Cannot save file! "), std::string::npos) << screen_row(25);
    push_keys({KC_ESC});
    // 1 means cancelled, so the caller must go on editing; 0 means it may leave.
    EXPECT_EQ(ed->ask_save(), 1);
    // The modified flag, then 27, the code of Escape.
    EXPECT_EQ(screen_row(25), padded("| 1 27", 78) + "| ");
    EXPECT_EQ(lines(), Lines{"x"});

    // A key the question does not know shows the modified flag and the key
    // code, and the wait goes on.
    push_keys({'k'});
    EXPECT_THROW(ed->ask_save(), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(25), padded("| 1 107", 78) + "| ");
    push_keys({KC_F1});
    EXPECT_THROW(ed->ask_save(), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(25), padded("| 1 " + std::to_string(KC_F1), 78) + "| ");
}

TEST_F(PekEdit, AskSaveAnswers)
{
    open("abc\n");
    // Returns without reading a key; the queue is empty, so a read would throw.
    EXPECT_EQ(ed->ask_save(), 0) << "nothing to save";
    run_keep({'1'});
    push_keys({'x'});
    push_keys({'Q'});
    // The x is passed over and Q gives up the changes. That clears the flag and leaves the file
    // alone, but the text keeps its 1, which is why the next save writes "12abc".
    EXPECT_EQ(ed->ask_save(), 0);
    EXPECT_EQ(ed->modified, 0);
    EXPECT_EQ(read_file(path("t.txt")), "abc\n");
    run_keep({'2'});
    push_keys({'S'});
    EXPECT_EQ(ed->ask_save(), 0);
    EXPECT_EQ(read_file(path("t.txt")), "12abc\n");
    run_keep({'3'});
    push_keys({KC_ESC, 'q'});
    EXPECT_EQ(ed->run(), KC_ESC);
    EXPECT_EQ(ed->modified, 0);
    EXPECT_EQ(read_file(path("t.txt")), "12abc\n");
}

TEST_F(PekEdit, ANewTerminalSizeLaysThePageOutAgain)
{
    open("abc\n");
    push_resize(60, 10);
    run_keep({});
    EXPECT_EQ(ed->rows, 9);
    EXPECT_EQ(ed->cols, 60);
    EXPECT_EQ(screen_row(9), padded("~", 60));
    EXPECT_EQ(screen_text(1, 10, 18), "| PekEditor v3.00 ");
    EXPECT_EQ(screen_text(59, 10, 2), "| ");
}

TEST_F(PekEdit, AutoIndentToggleShowsItsState)
{
    open("abc\n");
    o.auto_indent = 0;
    run_keep({KC_CTRL_T});
    EXPECT_EQ(o.auto_indent, 1);
    EXPECT_EQ(screen_row(25), padded("| AutoIndent ON", 78) + "| ");
    run_keep({KC_CTRL_T});
    EXPECT_EQ(screen_row(25), padded("| AutoIndent OFF", 78) + "| ");
}

TEST_F(PekEdit, TheEditCommandRefusesAFileThatIsNotText)
{
    write_file(path("bin"), std::string("a\0b", 3));
    EXPECT_FALSE(pek_edit_file(path("bin").c_str()));
    EXPECT_EQ(read_file(path("bin")), std::string("a\0b", 3));
    EXPECT_NE(screen_row(24).find("Error loading file..."), std::string::npos) << screen_row(24);
    EXPECT_NE(screen_row(25).find("NUL"), std::string::npos) << screen_row(25);
}

TEST_F(PekEdit, TheEditCommandRunsUntilTheQuestionIsAnswered)
{
    write_file(path("t.txt"), "abc\n");
    // Escape asks; Escape cancels (back to editing); Escape, S saves.
    push_keys({'1', KC_ESC, KC_ESC, '2', KC_ESC, 's'});
    EXPECT_TRUE(pek_edit_file(path("t.txt").c_str()));
    EXPECT_EQ(read_file(path("t.txt")), "12abc\n");
    // pek_edit_file itself puts this colour into the shared options.
    EXPECT_EQ(opt.editor_opts.cs, 14);
    // Ctrl+K Escape leaves without asking, so the caller's question asks.
    push_keys({'3', KC_CTRL_K, KC_ESC, 'q'});
    EXPECT_TRUE(pek_edit_file(path("t.txt").c_str()));
    EXPECT_EQ(read_file(path("t.txt")), "12abc\n");
}

} // namespace
