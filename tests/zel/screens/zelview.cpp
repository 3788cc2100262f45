#include <gtest/gtest.h>

#include "console.h"
#include "console_memory.h"
#include "program_state.h"
#include "zelview.h"
#include "zelreport.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

class StatusLines : public testing::Test {
protected:
    MemoryConsole con{80, 25};
    void SetUp() override
    {
        reset_program_state();
        ui_attach();
        con_set_backend(&con);
        con_open();
    }
    void TearDown() override { con_close(); }
};

TEST_F(StatusLines, LongTextIsShortenedInTheMiddle)
{
    std::string text;
    for (int i = 0; i < 80; i++)
        text += (char)('A' + i % 26);
    status_line1(text.c_str(), 15);
    std::string row = con.row(24);
    std::string expected = text.substr(0, 38) + "..." + text.substr(80 - 38);
    EXPECT_EQ(row.substr(0, 79), expected);
    EXPECT_EQ(row[79], ' ');
    EXPECT_EQ(con.attr(1, 24), 15);
    EXPECT_EQ(con.attr(80, 24), 15);
}

TEST_F(StatusLines, ShortTextClearsTheRestInItsAttribute)
{
    status_line2(std::string(70, 'x').c_str(), 15);
    status_line2("abc", 0x4F);
    std::string row = con.row(25);
    EXPECT_EQ(row, "abc" + std::string(77, ' '));
    EXPECT_EQ(con.attr(1, 25), 0x4F);
    EXPECT_EQ(con.attr(80, 25), 0x4F);

    status_line1("gone", 15);
    status_line1("", 0x1F);
    EXPECT_EQ(con.row(24), std::string(80, ' '));
    EXPECT_EQ(con.attr(40, 24), 0x1F);
}

TEST_F(StatusLines, Centring)
{
    std::string twenty(20, 'c');
    status_line1_centered(twenty.c_str(), 15);
    EXPECT_EQ(con.row(24), std::string(30, ' ') + twenty + std::string(30, ' '));

    status_line2_centered("abc", 15); // (80 - 3) / 2 = 38 spaces
    EXPECT_EQ(con.row(25).substr(0, 41), std::string(38, ' ') + "abc");

    // Not shorter than the width: unchanged, then shortened as usual.
    std::string wide(80, 'w');
    status_line2_centered(wide.c_str(), 15);
    EXPECT_EQ(con.row(25).substr(0, 79), std::string(38, 'w') + "..." + std::string(38, 'w'));
}

// The text is the one of the error given.
TEST_F(StatusLines, ErrorShowsTheSystemText)
{
    const std::pair<int, const char *> rows[] = {{ENOENT, "error: No such file or directory"},
                                                 {EACCES, "error: Permission denied"}};
    for (auto [err, text] : rows) {
        status_error(err);
        EXPECT_EQ(con.row(25).substr(0, std::strlen(text) + 1), text + std::string(" ")) << err;
        EXPECT_EQ(con.attr(1, 25), 15);
    }
}

} // namespace

TEST_F(StatusLines, NameWithLineEndsStaysOnItsRow)
{
    status_line1("x", 15);
    status_line2("chdir: a\nb\rc", 15);
    std::string row = con.row(25);
    EXPECT_EQ(row.substr(0, 8), "chdir: a");
    EXPECT_NE(row.substr(8, 1), "\n");
    EXPECT_NE(row.find('c', 8), std::string::npos) << row;
    EXPECT_EQ(con.row(24).substr(0, 2), "x ");  // the row above is untouched
    EXPECT_EQ(con.where_y(), 25);
}

namespace {

// The copy rows shorten a path of double-width characters by cells: the
// row never wraps and never ends inside a character.
TEST_F(StatusLines, CopyRowsAreCutByCells)
{
    std::string name;
    for (int i = 0; i < 60; i++)
        name += "\xe4\xb8\xad"; // 120 cells
    // A run starts the hook afresh: its first copy row is drawn at once.
    OpHook &hook = ui_hook();
    hook.start();
    hook.step(Step::copy_to, ("/" + name).c_str(), ("FILE OPERATION: " + name).c_str(), -1);
    // "COPY TO: " and the path in 70 cells: 33, "...", 34.
    std::string row = con.row(24);
    std::string half;
    for (int i = 0; i < 17; i++)
        half += "\xe4\xb8\xad";
    EXPECT_EQ(row, "COPY TO: /" + half.substr(0, 16 * 3) + "..." + half + " ");
    // The title row up to the progress figure: 67 cells, the last one blank.
    std::string title = con.row(25).substr(0, 16 + 25 * 3 + 1);
    EXPECT_EQ(title, "FILE OPERATION: " + half + half.substr(0, 8 * 3) + " ");
}

} // namespace
