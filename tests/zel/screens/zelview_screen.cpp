// The file list screen on the memory console: header rows, column header,
// entry rows with selection and cursor marks, info lines, cursor keys.
#include "file_list.h"

#include "zel.h"
#include "zelfiles.h"
#include "zelopt.h"
#include "zelview.h"

#include "dkstring.h"
#include "platform.h"
#include "scroll.h"
#include "zelreport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class ListScreen : public FileListTest {
protected:
    void SetUp() override
    {
        ui_attach();
        FileListTest::SetUp();
        if (HasFatalFailure())
            return;
        user_name.assign("u");
        group_name.assign("g");
        host_name.assign("h");
        file_list_index.smooth = opt.dynamic_scroll;
    }

    void read_list()
    {
        work_path.assign((dir + "/").c_str());
        ASSERT_EQ(plat_chdir(dir.c_str()), 0);
        rescan_files(0);
    }

    static std::string padded(std::string s, size_t w = 80)
    {
        s.resize(w, ' ');
        return s;
    }
};

// Mode, size and type columns: tag_col 28, sel_col 30, name from 31.
TEST_F(ListScreen, HeaderAndRowsWithModeSizeAndType)
{
    file("a.txt", 5);
    file("big.bin", 1234567);
    subdir("sub");
    read_list();
    draw_screen();

    EXPECT_EQ(screen_text(1, 1, 59), padded("Mask: *", 59));
    EXPECT_EQ(screen_text(60, 1, 21), "ZEL 3.01 <H> for help");
    EXPECT_EQ(screen_attr_run(1, 1, 80), 14);
    EXPECT_EQ(screen_row(2), padded("Path: " + dir + "/"));
    EXPECT_EQ(screen_row(3), padded("DV----RHSA           SiZE TP  #NAME+   ").substr(0, 65) +
                                 "    1 of     3 ");
    EXPECT_EQ(screen_attr_run(1, 3, 80), 12);
    EXPECT_EQ(tag_col, 28);
    EXPECT_EQ(sel_col, 30);

    // Directories first; the cursor row is bright and carries the tag mark.
    EXPECT_EQ(screen_row(4), padded("D---------          [DIR] []>> sub"));
    EXPECT_EQ(screen_attr(1, 4), 3 + 8);
    EXPECT_EQ(screen_row(5), padded("----------              5 --   a.txt"));
    EXPECT_EQ(screen_attr(1, 5), 7);
    EXPECT_EQ(screen_row(6), padded("----------      1,234,567 --   big.bin"));
    for (int y = 7; y <= 21; y++)
        EXPECT_EQ(screen_row(y), padded("~")) << y;
    EXPECT_EQ(screen_attr(1, 7), 7);
}

// ModeColumn=unix: the same eleven cells, headed "PERMISSION", hold the
// mode bits.
TEST_F(ListScreen, UnixModeColumn)
{
    file("a.txt", 5);
    subdir("sub");
    ASSERT_EQ(plat_chmod((dir + "/a.txt").c_str(), 0640), 0);
    ASSERT_EQ(plat_chmod((dir + "/sub").c_str(), 0755), 0);
    mode_column = MODE_COLUMN_UNIX;
    read_list();
    draw_screen();
    EXPECT_EQ(screen_row(3), padded("PERMISSION           SiZE TP  #NAME+   ").substr(0, 65) +
                                 "    1 of     2 ");
    EXPECT_EQ(screen_row(4), padded("drwxr-xr-x          [DIR] []>> sub"));
    EXPECT_EQ(screen_row(5), padded("-rw-r-----              5 --   a.txt"));
}

TEST_F(ListScreen, SortMarksAndTheTimeOrderD)
{
    file("a", 1);
    read_list();
    opt.show_time = 1;
    opt.time_type = 1;
    opt.sort_order = 'D';
    opt.sort_direction = 'D';
    draw_screen();
    EXPECT_EQ(opt.sort_order, 'D'); // drawing changes no option
    EXPECT_EQ(screen_text(1, 3, 55),
              padded("DV----RHSA MODIFY -TiME           SiZE TP  #NAME    ", 55));

    opt.sort_order = 'S';
    opt.sort_direction = 'A';
    opt.show_mode = 0;
    opt.show_time = 0;
    draw_screen();
    EXPECT_EQ(screen_text(1, 3, 30), padded("         +SiZE TP  #NAME ", 30));

    opt.sort_order = 'A';
    opt.show_mode = 1;
    draw_screen();
    EXPECT_EQ(screen_text(1, 3, 11), "DV----RHSA+");
}

TEST_F(ListScreen, AllColumnsOffShowsTheTypeColumn)
{
    file("a", 1);
    read_list();
    opt.show_mode = opt.show_size = opt.show_type = 0;
    invalidate_views();
    draw_screen();
    EXPECT_EQ(opt.show_type, 0); // drawing changes no option
    EXPECT_EQ(screen_text(1, 3, 20), padded("TP  #NAME+", 20));
    EXPECT_EQ(tag_col, 2);
    EXPECT_EQ(screen_row(4), padded("-->> a"));
}

TEST_F(ListScreen, LongNameView)
{
    file("notes", 3);
    read_list();
    opt.long_name_view = 1;
    opt.show_type = 0;
    invalidate_views();
    draw_screen();
    EXPECT_EQ(screen_text(1, 3, 60), padded("TP  #NAME+   ( long name view )", 60));
    EXPECT_EQ(screen_row(4), padded("-->> notes"));
}

TEST_F(ListScreen, EmptyListAndCursorKeys)
{
    read_list();
    ASSERT_EQ(files_count, 0);
    draw_screen();
    redraw_request = 0;
    for (int y = 4; y <= 21; y++)
        EXPECT_EQ(screen_text(1, y, 1), "~") << y;
    EXPECT_EQ(screen_text(30, 10, 24), " *** No files found *** ");
    EXPECT_EQ(screen_attr_run(30, 10, 24), 12);
    cursor_down();
    page_down();
    cursor_end();
    toggle_select();
    EXPECT_EQ(file_list_index.pos, 0);
    EXPECT_EQ(redraw_request, 0);
    EXPECT_EQ(totals.sel_count, 0);
}

TEST_F(ListScreen, SelectionAndCursorColours)
{
    file("a", 10);
    file("b", 20);
    file("c", 30);
    read_list();
    draw_screen();
    redraw_request = info_redraw = 0;

    toggle_select(); // selects a, moves to b
    EXPECT_EQ(totals.sel_count, 1);
    EXPECT_EQ(totals.sel_size, 10);
    EXPECT_EQ(info_redraw, 1);
    EXPECT_EQ(file_list_index.pos, 1);
    EXPECT_EQ(screen_row(4), padded("----------             10 --  #a"));
    EXPECT_EQ(screen_attr(1, 4), 112);
    EXPECT_EQ(screen_row(5), padded("----------             20 -->> b"));
    EXPECT_EQ(screen_attr(1, 5), 15);

    cursor_up(); // single rows only: no full redraw requested
    EXPECT_EQ(redraw_request, 0);
    EXPECT_EQ(screen_row(4), padded("----------             10 -->>#a"));
    EXPECT_EQ(screen_attr(1, 4), 123);
    EXPECT_EQ(screen_attr(1, 5), 7);

    toggle_select(); // deselects a
    EXPECT_EQ(totals.sel_count, 0);
    EXPECT_EQ(totals.sel_size, 0);

    opt.tag_mark_type = 2;
    draw_screen();
    EXPECT_EQ(screen_text(27, 5, 6), "---> b");
}

// The cursor brightens an entry's colour; a bright colour carries into a
// blue bar, and text that would be blue on that blue (the usual LS_COLORS
// for directories) is bright white instead.
TEST_F(ListScreen, CursorRowIsReadableInEveryEntryColour)
{
    file("a", 10);
    read_list();
    const int cases[][2] = {
        {7, 15}, {3, 11}, {1, 9}, {10, 0x12}, {14, 0x16}, {15, 0x17}, {9, 0x1F},
    };
    for (const auto &c : cases) {
        files_list[0]->_color = uint8_t(c[0]);
        draw_entry(0);
        EXPECT_EQ(screen_attr(1, 4), c[1]) << "entry colour " << c[0];
    }
}

// With the type column off the mark covers the size column's trailing space.
TEST_F(ListScreen, TagMarkWithoutTypeColumn)
{
    file("a", 7);
    read_list();
    opt.show_type = 0;
    invalidate_views();
    draw_screen();
    EXPECT_EQ(tag_col, 25);
    EXPECT_EQ(sel_col, 27);
    EXPECT_EQ(screen_row(4), padded("----------              7>>  a"));
    toggle_select();
    EXPECT_EQ(screen_row(4), padded("----------              7>># a"));
}

TEST_F(ListScreen, InfoLines)
{
    read_list();
    totals.sel_count = 1234;
    totals.sel_size = 2048.25;
    totals.free_bytes = 1572864;
    totals.total_bytes = 0;
    totals.files_size = 1234567.5;
    totals.block_size = 4096;
    draw_info();
    EXPECT_EQ(screen_row(22), padded("Select :        1,234  Free :     1.500 MB    n/a%  FSize:   "
                                     "1,234,567.5   n/a%  "));
    EXPECT_EQ(screen_attr_run(1, 22, 80), 14);
    EXPECT_EQ(screen_row(23), padded("SelSize:     2,048.25  Total:     0.000 MB [ 4096]  U: u.g@h "));

    totals.total_bytes = 4 * 1572864;
    totals.files_size = 31457.28;
    draw_info();
    EXPECT_EQ(screen_text(45, 22, 6), " 25.0%");
    EXPECT_EQ(screen_text(74, 22, 5), " 0.5%");
}

TEST_F(ListScreen, PagingAHundredFiles)
{
    for (int i = 0; i < 100; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        file(name, 1);
    }
    read_list();
    ASSERT_EQ(file_list_index.page_size, 18);
    draw_screen();
    redraw_request = 0;

    page_down(); // first press: to the bottom row of the page
    EXPECT_EQ(file_list_index.pos, 17);
    EXPECT_EQ(redraw_request, 0);
    EXPECT_EQ(screen_text(29, 21, 7), ">> f017");
    page_down();
    EXPECT_EQ(file_list_index.pos, 35);
    EXPECT_EQ(file_list_index.page, 18);
    EXPECT_EQ(redraw_request, 1);

    redraw_pending();
    EXPECT_EQ(screen_text(32, 4, 4), "f018");
    EXPECT_EQ(screen_text(66, 3, 14), "   36 of   100");

    cursor_end();
    redraw_pending();
    EXPECT_EQ(file_list_index.pos, 99);
    EXPECT_EQ(screen_text(29, 21, 7), ">> f099");
    redraw_request = 0;
    page_down(); // already at the end
    cursor_down();
    EXPECT_EQ(redraw_request, 0);
    cursor_home();
    EXPECT_EQ(file_list_index.pos, 0);
    EXPECT_EQ(file_list_index.page, 0);
}

TEST_F(ListScreen, ArchiveHeaderAndShortenedPath)
{
    file("a", 1);
    read_list();
    work_mode = WM_ARCHIVE;
    archive_name.assign("x.tar");
    archive_path.assign("in/");
    work_path.assign(("/" + std::string(90, 'p') + "/").c_str());
    draw_screen();
    work_mode = WM_NORMAL;
    EXPECT_EQ(screen_text(46, 1, 13), " [-ARCHIVE-] ");
    EXPECT_EQ(screen_attr(46, 1), 79);
    std::string row2 = screen_row(2);
    EXPECT_EQ(row2.substr(0, 10), "Path: /ppp");
    EXPECT_EQ(row2.substr(38, 3), "...");
    EXPECT_EQ(row2.substr(68, 11), "[x.tar]/in/");
    EXPECT_EQ(row2[79], ' ');
}

} // namespace

namespace {

// A narrow screen leaves columns out (group, owner, mode, time, type, size)
// until the name gets 16 cells; the header follows and the options stay.
TEST_F(ListScreen, NarrowScreenLeavesColumnsOutForTheName)
{
    file("a-long-file-name.txt", 1);
    read_list();
    opt.show_mode = opt.show_owner = opt.show_group = opt.show_time = opt.show_size = opt.show_type = 1;
    struct Case {
        int width;
        bool mode, owner, group, time, size;
    } cases[] = {
        {80, true, true, true, true, true},
        {62, true, false, false, true, true},
        {45, false, false, false, false, true},
        {30, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        start_screen(c.width, 25);
        read_list();
        invalidate_views();
        draw_screen();
        std::string head = screen_row(3);
        EXPECT_EQ(head.find("DV----RHSA") != std::string::npos, c.mode) << c.width << ": " << head;
        EXPECT_EQ(head.find("OWNER") != std::string::npos, c.owner) << c.width << ": " << head;
        EXPECT_EQ(head.find("GROUP") != std::string::npos, c.group) << c.width << ": " << head;
        EXPECT_EQ(head.find("TiME") != std::string::npos, c.time) << c.width << ": " << head;
        EXPECT_EQ(head.find("SiZE") != std::string::npos, c.size) << c.width << ": " << head;
        std::string row = screen_row(4);
        EXPECT_NE(row.find("a-long-file-name"), std::string::npos) << c.width << ": " << row;
        EXPECT_EQ(row.find("#NAME"), std::string::npos);
        EXPECT_EQ(head.substr(size_t(tag_col) + 1, 4), " #NA") << c.width << ": " << head;
    }
    EXPECT_EQ(opt.show_group, 1);
    EXPECT_EQ(opt.show_owner, 1);
}

} // namespace

namespace {

const std::string zh_wen = "\xe4\xb8\xad\xe6\x96\x87"; // two characters, four cells

std::string repeat_text(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// Rows are cut and padded by cells: a combining accent joins its letter, a
// double-width name fills the row to its last cell that a whole character
// fits in, and the rest of the row is blank in the row's colour.
TEST_F(ListScreen, NamesAreDrawnByCharacter)
{
    file("cafe\xcc\x81", 5);
    file(repeat_text(zh_wen, 15), 5); // 60 cells, 49 to show them in
    read_list();
    draw_screen();

    EXPECT_EQ(screen_row(4), "----------              5 -->> cafe\xcc\x81" + std::string(45, ' '));
    EXPECT_EQ(screen().text(35, 4), "e\xcc\x81");
    EXPECT_EQ(screen_row(5), "----------              5 --   " + repeat_text(zh_wen, 12) + " ");
    EXPECT_EQ(screen().text(78, 5), "\xe6\x96\x87");
    EXPECT_EQ(screen().text(79, 5), ""); // its right half
    EXPECT_EQ(screen().text(80, 5), " ");
    EXPECT_EQ(screen_attr_run(1, 5, 80), 7);

    // The selection and cursor marks land in the blanks before the name.
    toggle_select();
    EXPECT_EQ(screen_row(4), "----------              5 --  #cafe\xcc\x81" + std::string(45, ' '));
    EXPECT_EQ(screen_attr_run(1, 4, 80), 112);
    EXPECT_EQ(screen_row(5), "----------              5 -->> " + repeat_text(zh_wen, 12) + " ");
    EXPECT_EQ(screen_attr_run(1, 5, 80), 15);
}

// Status lines and the path row are shortened in the middle by cells.
TEST_F(ListScreen, StatusLinesAndThePathAreShortenedByCells)
{
    std::string wide = repeat_text(zh_wen, 30); // 120 cells
    status_line1(wide.c_str(), 15);
    // 38 cells, "...", 38 cells, and the last cell blank.
    EXPECT_EQ(screen_row(24), repeat_text(zh_wen, 9) + "\xe4\xb8\xad" + "..." + "\xe6\x96\x87" +
                                  repeat_text(zh_wen, 9) + " ");
    EXPECT_EQ(screen_attr_run(1, 24, 80), 15);

    status_line2_centered("caf\xc3\xa9", 15); // 4 cells: 38 blanks before it
    EXPECT_EQ(screen_row(25), std::string(38, ' ') + "caf\xc3\xa9" + std::string(38, ' '));

    file("a", 1);
    read_list();
    work_path.assign(("/" + wide + "/").c_str());
    draw_screen();
    std::string row2 = screen_row(2);
    EXPECT_EQ(row2.substr(0, 9), "Path: /" + std::string("\xe4\xb8", 2));
    EXPECT_NE(row2.find("..."), std::string::npos) << row2;
    int cells = 0;
    for (int x = 1; x <= 80; x++)
        cells += screen().text(x, 2).empty() ? 0 : 1;
    EXPECT_EQ(screen().text(80, 2), " ");
    EXPECT_LT(cells, 80); // double-width characters fill two cells each
}

} // namespace
