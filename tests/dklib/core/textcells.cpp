// Widths, cuts and character steps of text as the screen shows it, and the
// memory console that draws it cell by cell.
#include "textcells.h"

#include "console.h"
#include "console_memory.h"
#include "dkstring.h"
#include "screen.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

const std::string e_acute = "\xc3\xa9";      // é, one character of two bytes
const std::string acute = "\xcc\x81";        // U+0301, a combining mark
const std::string zhong = "\xe4\xb8\xad";    // 中, two cells
const std::string wen = "\xe6\x96\x87";      // 文, two cells
const std::string smile = "\xf0\x9f\x98\x80"; // U+1F600, two cells
const std::string csi = "\xc2\x9b";          // U+009B, valid but no glyph

TEST(TextCells, CellsOfCharacters)
{
    struct {
        std::string text;
        int cells;
        int code_points;
    } cases[] = {
        {"abc", 3, 3},
        {"caf" + e_acute, 4, 4},
        {"cafe" + acute, 4, 5},
        {"e" + acute + acute + acute + acute + acute + acute, 1, 7}, // marks beyond what a cell keeps
        {zhong + wen, 4, 2},
        {smile, 2, 1},
        {acute + "x", 2, 2},           // a mark with no base stands over a space
        {"a\nb\x1b", 4, 4},            // control bytes: one glyph each
        {"bad\xff\xfe", 5, 5},         // bytes outside UTF-8: one glyph each
        {"\xc3", 1, 1},                // a sequence cut short
        {"\xe4\xb8", 2, 2},
        {"\xc0\xaf", 2, 2},            // an overlong form is no character
        {"\xed\xa0\x80", 3, 3},        // nor a surrogate
        {csi, 1, 1},
        {"\xe9" + acute, 1, 2},        // a mark joins a glyph byte too
    };
    for (auto &c : cases) {
        EXPECT_EQ(text_cells(c.text.c_str()), c.cells) << c.text;
        EXPECT_EQ(text_code_points(c.text.c_str()), c.code_points) << c.text;
    }
}

TEST(TextCells, StepsAndFitsNeverSplitACharacter)
{
    std::string t = "a" + zhong + "e" + acute + "\xff" + "z"; // bytes 0 1 4 5 7 8; cells 1 2 1 1 1
    EXPECT_EQ(text_char_len(t.c_str(), 0), 1);
    EXPECT_EQ(text_char_len(t.c_str(), 1), 3);
    EXPECT_EQ(text_char_len(t.c_str(), 4), 3);
    EXPECT_EQ(text_char_len(t.c_str(), 7), 1);
    EXPECT_EQ(text_char_len(t.c_str(), 9), 0);
    const int before[][2] = {{0, 0}, {1, 0}, {4, 1}, {7, 4}, {8, 7}, {9, 8}, {6, 4}, {2, 1}};
    for (auto &b : before)
        EXPECT_EQ(text_char_before(t.c_str(), b[0]), b[1]) << b[0];
    const int fits[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 4}, {4, 7}, {5, 8}, {6, 9}, {60, 9}};
    for (auto &f : fits)
        EXPECT_EQ(text_fit(t.c_str(), f[0]), f[1]) << f[0];
    // A length short of the text stops there.
    EXPECT_EQ(text_fit(t.c_str(), 60, 4), 4);
    EXPECT_EQ(text_cells(t.c_str(), 4), 3);
}

TEST(TextCells, FitAndEllipsizeByCells)
{
    struct {
        std::string text;
        int cells;
        std::string fitted, ellipsized;
    } cases[] = {
        {"abcdef", 4, "abcd", "...f"},
        {"ab", 4, "ab  ", "ab"},
        {zhong + wen + "x", 3, zhong + " ", "..."},
        {"ab" + zhong + wen + "cd", 7, "ab" + zhong + wen + "c", "ab...cd"},
        {"ab" + zhong + wen + "cd", 5, "ab" + zhong + " ", "a...d"},
        {zhong + wen + zhong + wen + zhong, 9, zhong + wen + zhong + wen + " ", zhong + "..." + wen + zhong},
        {"cafe" + acute + "-long", 5, "cafe" + acute + "-", "c...g"},
        {std::string(10, 'x') + "e" + acute, 11, std::string(10, 'x') + "e" + acute, std::string(10, 'x') + "e" + acute},
    };
    for (auto &c : cases) {
        String f(c.text.c_str());
        text_fit_cells(f, c.cells);
        EXPECT_EQ(std::string(f.c_text()), c.fitted) << c.text;
        EXPECT_EQ(text_cells(f.c_text()), c.cells) << c.text;
        String e(c.text.c_str());
        text_ellipsize(e, c.cells);
        EXPECT_EQ(std::string(e.c_text()), c.ellipsized) << c.text;
    }
}

// Messages on standard error show what a terminal would act on as the
// shell's escapes, and printable text, UTF-8 included, as it is.
TEST(TextCells, QuotedForTerminal)
{
    struct {
        std::string text, quoted;
    } cases[] = {
        {"plain/path name", "plain/path name"},
        {"caf" + e_acute + zhong, "caf" + e_acute + zhong},
        {"it's a\\b", "it's a\\b"},
        {"", ""},
        {"\x1b]2;X\a", "$'\\033]2;X\\a'"},
        {"a\tb\nc\rd\x7f", "$'a\\tb\\nc\\rd\\177'"},
        {"\b\v\f\x01", "$'\\b\\v\\f\\001'"},
        {"it's\x1b\\", "$'it\\'s\\033\\\\'"},
        {csi + "2J", "$'\\302\\2332J'"},          // a C1 control, valid UTF-8
        {"bad\xff" + e_acute, "$'bad\\377" + e_acute + "'"}, // a byte outside UTF-8
        {"cut\xe4\xb8", "$'cut\\344\\270'"},
    };
    for (auto &c : cases)
        EXPECT_EQ(text_quoted_for_terminal(c.text.c_str()), c.quoted) << c.text;
}

// A path too long for its room keeps its last components whole, after
// "..."; a last component that alone is too long keeps its end.
TEST(TextCells, PathTooLongIsShownByItsLastComponents)
{
    const struct {
        std::string path;
        int cells;
        std::string shown;
    } cases[] = {
        {"/a/b/c", 6, "/a/b/c"},
        {"/tmp/work/d/d/d/leaf", 12, ".../d/d/leaf"},
        {"/tmp/work/d/d/d/leaf", 11, ".../d/leaf"},
        {"/tmp/work/d/d/d/leaf", 8, ".../leaf"},
        {"/tmp/work/d/d/d/leaf", 6, "...eaf"},
        {"/xyz/" + zhong + wen + "/" + zhong, 10, ".../" + zhong},
        {"/xyz/" + zhong + wen + "/" + zhong, 11, ".../" + zhong + wen + "/" + zhong},
        {"/xyz/" + zhong + wen + "/" + zhong, 12, "/xyz/" + zhong + wen + "/" + zhong},
    };
    for (const auto &c : cases) {
        String s(c.path.c_str());
        text_path_tail(s, c.cells);
        EXPECT_EQ(std::string(s.c_text()), c.shown) << c.path << " in " << c.cells;
        EXPECT_LE(text_cells(s.c_text()), c.cells) << c.path;
    }
}

// ---------------------------------------------------------------- memory console

class MemoryCells : public ScreenTest {};

TEST_F(MemoryCells, MarksJoinTheirBaseCharacter)
{
    con_put_at(1, 1, ("cafe" + acute + "|").c_str(), 0x07);
    EXPECT_EQ(screen_text(1, 1, 6), "cafe" + acute + "| ");
    EXPECT_EQ(screen().text(4, 1), "e" + acute);
    EXPECT_EQ(screen().text(5, 1), "|");
    EXPECT_EQ(cursor_x(), 6);
    // A mark written on its own stands in a cell of its own.
    con_put_at(1, 2, acute.c_str(), 0x07);
    EXPECT_EQ(screen().text(1, 2), acute);
    EXPECT_EQ(cursor_x(), 2);
}

TEST_F(MemoryCells, DoubleWidthCharactersTakeTwoCells)
{
    con_put_at(1, 1, (zhong + wen + "x").c_str(), 0x1E);
    EXPECT_EQ(screen_row(1).substr(0, 8), zhong + wen + "x ");
    EXPECT_EQ(screen().text(1, 1), zhong);
    EXPECT_EQ(screen().text(2, 1), "");
    EXPECT_EQ(screen().text(3, 1), wen);
    EXPECT_EQ(screen().text(5, 1), "x");
    EXPECT_EQ(screen_attr_run(1, 1, 5), 0x1E);
    EXPECT_EQ(cursor_x(), 6);

    // Writing over either half leaves the other half a space.
    con_put_at(2, 1, "a", 0x07);
    EXPECT_EQ(screen_row(1).substr(0, 5), " a" + wen);
    con_put_at(3, 1, "b", 0x07);
    EXPECT_EQ(screen_row(1).substr(0, 5), " ab x");
    EXPECT_EQ(screen_text(1, 1, 5), " ab x");
}

TEST_F(MemoryCells, ADoubleWidthCharacterAtTheRightEdgeGoesToTheNextRow)
{
    con_put_at(79, 3, ("a" + zhong).c_str(), 0x07);
    EXPECT_EQ(screen_row(3).substr(78), "a ");
    EXPECT_EQ(screen_row(4).substr(0, 4), zhong + " ");
    EXPECT_EQ(cursor_x(), 3);
    EXPECT_EQ(cursor_y(), 4);
}

// Bytes outside UTF-8 and control bytes keep one cell each and are kept
// as they are (the terminal shows their glyphs).
TEST_F(MemoryCells, StrayAndControlBytesTakeOneCellEach)
{
    con_put_at(1, 1, "a\x1b[\xff\xc3z\x7f", 0x07);
    EXPECT_EQ(screen_text(1, 1, 7), "a\x1b[\xff\xc3z\x7f");
    EXPECT_EQ(screen().text(5, 1), "\xc3");
    EXPECT_EQ(cursor_x(), 8);
    con_put_at(1, 2, csi.c_str(), 0x07);
    EXPECT_EQ(cursor_x(), 2);
}

} // namespace
