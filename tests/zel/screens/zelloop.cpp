// The key loop on the memory console: dispatch, directories and the parent,
// columns, help, the arrange and mask commands, reordering, leaving.
#include "file_list.h"
#include "fixture.h"

#include "zel.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zellive.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zeluti.h"
#include "zelview.h"

#include "console.h"
#include "dkstring.h"
#include "platform.h"
#include "scroll.h"
#include "zelreport.h"
#include "zelhist.h"
#include "zelwatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class KeyLoop : public FileListTest {
protected:
    void SetUp() override
    {
        ui_attach();
        FileListTest::SetUp();
        if (HasFatalFailure())
            return;
        startup_path.assign(work_path);
        home_path.assign((dir + "/").c_str());
        file_list_index.smooth = 1;
        plat_unset_env("ZEL_LASTDIR");
    }

    void TearDown() override
    {
        plat_unset_env("ZEL_LASTDIR");
        FileListTest::TearDown();
    }

    void read_list() { rescan_files(0); }

    std::string names()
    {
        std::string s;
        for (int i = 0; i < files_count; i++)
            s += std::string(files_list[i]->name()) + " ";
        return s;
    }

    const char *current() { return files_list[file_list_index.pos]->name(); }

    // Keys one by one through the loop's dispatch, with its redraws.
    int keys(std::initializer_list<int> list)
    {
        for (int k : list) {
            redraw_pending();
            if (handle_key(k) == 0)
                return 0;
        }
        redraw_pending();
        return 1;
    }
};

TEST_F(KeyLoop, BannerAndBuildLines)
{
    read_list();
    EXPECT_THROW(main_loop(), MemoryKeysEmpty);
    std::string l1 = screen_row(24), l2 = screen_row(25);
    EXPECT_EQ(l1.substr(0, 44), std::string(35, ' ') + "ZEL v3.01");
    EXPECT_NE(l2.find("Build date: " __DATE__ ", target: Linux/"), std::string::npos);
    EXPECT_EQ(screen_attr(36, 24), 15);
    EXPECT_EQ(screen_text(1, 1, 7), "Mask: *");

    // The next key clears both status lines.
    push_keys({'5'});
    EXPECT_THROW(main_loop(), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(25), std::string(80, ' '));
}

TEST_F(KeyLoop, EnterAndBackspaceLandOnTheDirectoryLeft)
{
    subdir("aaa");
    subdir("bbb");
    subdir("ccc");
    file("inner", 1);
    read_list();
    keys({KC_DOWN, KC_ENTER});
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/bbb/");
    EXPECT_EQ(files_count, 0);
    EXPECT_EQ(screen_text(30, 10, 24), " *** No files found *** ");
    keys({KC_BACKSPACE});
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/");
    EXPECT_STREQ(current(), "bbb");
    EXPECT_EQ(screen_text(29, 5, 6), ">> bbb");

    keys({KC_DOWN, '+', '-'});
    EXPECT_STREQ(current(), "ccc");
    EXPECT_EQ(std::string(history_get(HID_CHDIR, 0)), dir + "/ccc/");
}

TEST_F(KeyLoop, RootHasNoParent)
{
    ASSERT_EQ(change_dir("/"), 0);
    keys({KC_BACKSPACE});
    EXPECT_STREQ(work_path.c_text(), "/");
}

TEST_F(KeyLoop, LynxNavigation)
{
    subdir("sub");
    read_list();
    push_keys({KC_ESC}); // the rename field opens and is left
    keys({KC_RIGHT});
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/");
    opt.lynx_navigation = 1;
    keys({KC_RIGHT});
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/sub/");
    keys({KC_LEFT});
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/");
    opt.lynx_navigation = 0;
    keys({KC_LEFT});
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/");
}

TEST_F(KeyLoop, ColumnDigitsAndLongNames)
{
    file("a", 1);
    read_list();
    opt.time_type = 0;
    keys({'7', '7'});
    EXPECT_EQ(opt.time_type, 2);
    keys({'7'});
    EXPECT_EQ(opt.time_type, 0);

    keys({'1', '5', '6'});
    EXPECT_EQ(opt.show_mode + opt.show_size, 0);
    EXPECT_EQ(screen_text(1, 3, 10), "TP  #NAME+"); // the type column comes back
    keys({'8'});
    EXPECT_EQ(opt.show_mode + opt.show_owner + opt.show_group + opt.show_time + opt.show_size +
                  opt.show_type,
              6);
    keys({'>'});
    EXPECT_EQ(opt.long_name_view, 1);
    EXPECT_EQ(screen_text(1, 3, 31), "TP  #NAME+   ( long name view )");
    EXPECT_EQ(screen_text(1, 4, 6), "-->> a");
    keys({'0'});
    EXPECT_EQ(opt.long_name_view, 0);
}

TEST_F(KeyLoop, HelpScreen)
{
    read_list();
    push_keys({'H'});
    EXPECT_THROW(main_loop(), MemoryKeysEmpty);
    EXPECT_NE(screen_row(24).find("ZEL v3.01"), std::string::npos);
    EXPECT_NE(screen_row(4).find("ZEL Help ( PageUp/PageDown to scroll )"), std::string::npos);
    EXPECT_NE(screen_row(5).find("*keypad -- Navigation keys"), std::string::npos);
    push_keys({KC_ESC});
    EXPECT_THROW(main_loop(), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(1, 1, 7), "Mask: *");
}

// The configuration files the help list names are the ones read.
TEST_F(KeyLoop, HelpNamesTheConfigurationFilesRead)
{
    read_list();
    push_keys({'H', KC_END});
    EXPECT_THROW(main_loop(), MemoryKeysEmpty);
    std::string shown;
    for (int y = 5; y <= 23; y++)
        shown += screen_row(y) + "\n";
    EXPECT_NE(shown.find("2. $HOME/_zel/zel.cfg"), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::string("3. ") + ZEL_SYSCONFDIR + "/zel.cfg"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("zel.conf"), std::string::npos) << shown;
    EXPECT_NE(shown.find("AutoRefresh=off in zel.cfg: no live refresh of the list"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ModeColumn=unix"), std::string::npos) << shown;
}

TEST_F(KeyLoop, ArrangeBySizeDescending)
{
    file("small", 1);
    file("large", 300);
    file("mid", 20);
    subdir("zdir");
    read_list();
    EXPECT_EQ(names(), "zdir large mid small ");
    push_keys({'s', 'd'}); // the two menus
    keys({'a'});
    EXPECT_EQ(opt.sort_order, 'S');
    EXPECT_EQ(opt.sort_direction, 'D');
    EXPECT_EQ(names(), "zdir large mid small ");
    push_keys({'S', 'A'});
    keys({'A'});
    EXPECT_EQ(names(), "zdir small mid large ");
    EXPECT_EQ(screen_text(21, 3, 9), "+SiZE TP ");
    push_keys({KC_ESC});
    keys({'a'});
    EXPECT_EQ(opt.sort_direction, 'A');
    push_keys({'n', KC_ESC});
    keys({'a'});
    EXPECT_EQ(opt.sort_order, 'S');
}

// ---- the mouse over the list ---------------------------------------------------

int mouse(MouseKind kind, int x, int y)
{
    return mouse_key(kind, x, y);
}

TEST_F(KeyLoop, ClickPutsTheCursorOnAnEntryAndRightClickFlipsItsSelection)
{
    file("a", 1);
    file("b", 2);
    file("c", 4);
    read_list();
    keys({mouse(MOUSE_LEFT, 70, 6)});
    EXPECT_STREQ(current(), "c");
    EXPECT_EQ(screen_text(27, 6, 6), "-->> c");
    EXPECT_EQ(screen_text(27, 4, 6), "--   a");

    keys({mouse(MOUSE_RIGHT, 2, 4)});
    EXPECT_STREQ(current(), "a");
    EXPECT_TRUE(files_list[0]->_sel);
    EXPECT_EQ(totals.sel_count, 1);
    EXPECT_EQ(screen_text(27, 4, 6), "-->>#a");
    EXPECT_NE(screen_row(22).find("Select :            1"), std::string::npos) << screen_row(22);
    keys({mouse(MOUSE_RIGHT, 2, 4)});
    EXPECT_FALSE(files_list[0]->_sel);
    EXPECT_EQ(totals.sel_count, 0);

    // Rows without an entry, the middle button and the header rows above
    // the column heads do nothing.
    keys({mouse(MOUSE_LEFT, 5, 7), mouse(MOUSE_RIGHT, 5, 8), mouse(MOUSE_MIDDLE, 5, 5),
          mouse(MOUSE_LEFT, 5, 1), mouse(MOUSE_LEFT, 5, 22), mouse(MOUSE_DOUBLE, 5, 24)});
    EXPECT_STREQ(current(), "a");
    EXPECT_EQ(totals.sel_count, 0);
    EXPECT_STREQ(work_path.c_text(), (dir + "/").c_str());
}

TEST_F(KeyLoop, WheelMovesTheListThreeRows)
{
    for (int i = 0; i < 30; i++)
        file("f" + std::to_string(100 + i), 1);
    read_list();
    keys({mouse(MOUSE_WHEEL_DOWN, 5, 10)});
    EXPECT_EQ(file_list_index.pos, 3);
    keys({mouse(MOUSE_WHEEL_DOWN, 5, 10), mouse(MOUSE_WHEEL_DOWN, 5, 10), mouse(MOUSE_WHEEL_DOWN, 5, 10),
          mouse(MOUSE_WHEEL_DOWN, 5, 10), mouse(MOUSE_WHEEL_DOWN, 5, 10), mouse(MOUSE_WHEEL_DOWN, 5, 10)});
    EXPECT_EQ(file_list_index.pos, 21);
    EXPECT_EQ(file_list_index.page, 4);
    EXPECT_EQ(screen_text(32, 4, 4), "f104");
    keys({mouse(MOUSE_WHEEL_UP, 5, 10)});
    EXPECT_EQ(file_list_index.pos, 18);
    // Clicks go by the rows as they are now.
    keys({mouse(MOUSE_LEFT, 5, 4)});
    EXPECT_STREQ(current(), "f104");
}

TEST_F(KeyLoop, DoubleClickOpensTheEntryAsEnterDoes)
{
    subdir("aaa");
    subdir("bbb");
    read_list();
    keys({mouse(MOUSE_LEFT, 40, 5), mouse(MOUSE_DOUBLE, 40, 5)});
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/bbb/");

    // Through the console: two presses 100 ms apart on one row.
    keys({KC_BACKSPACE});
    set_click_gap(100);
    push_mouse(MOUSE_LEFT, 40, 4);
    push_mouse(MOUSE_LEFT, 40, 4);
    EXPECT_THROW(main_loop(), MemoryKeysEmpty);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/aaa/");
}

TEST_F(KeyLoop, ClickOnAColumnHeadSortsByItAndASecondClickReverses)
{
    file("small", 1);
    file("large", 300);
    file("mid.z", 20);
    read_list();
    keys({});
    // The heads with the default columns: mode 1 .. 11, size 12 .. 26,
    // type 27 .. 29, the name from 30 to the counter.
    ASSERT_EQ(screen_text(1, 3, 36), "DV----RHSA           SiZE TP  #NAME+");
    struct Step {
        int x;
        char order, direction;
        const char *names;
    };
    const Step steps[] = {
        {20, 'S', 'A', "small mid.z large "},
        {12, 'S', 'D', "large mid.z small "},
        {28, 'S', 'D', "large mid.z small "}, // the type column sorts by nothing
        {70, 'S', 'D', "large mid.z small "}, // nor does the counter
        {30, 'N', 'A', "large mid.z small "},
        {64, 'N', 'D', "small mid.z large "},
        {1, 'A', 'A', "large mid.z small "},
    };
    for (const Step &st : steps) {
        keys({mouse(MOUSE_LEFT, st.x, 3)});
        EXPECT_EQ(opt.sort_order, st.order) << st.x;
        EXPECT_EQ(opt.sort_direction, st.direction) << st.x;
        EXPECT_EQ(names(), st.names) << st.x;
    }
    EXPECT_EQ(screen_text(1, 3, 11), "DV----RHSA+");

    // "Name###" stays the order of the name's head; a time order is
    // reversed on the time head.
    opt.sort_order = 'M';
    opt.sort_direction = 'A';
    keys({mouse(MOUSE_LEFT, 40, 3)});
    EXPECT_EQ(opt.sort_order, 'M');
    EXPECT_EQ(opt.sort_direction, 'D');
    opt.show_time = 1;
    opt.sort_order = 'D';
    invalidate_views();
    keys({mouse(MOUSE_LEFT, 15, 3)});
    EXPECT_EQ(opt.sort_order, 'T');
    EXPECT_EQ(opt.sort_direction, 'A');
    EXPECT_EQ(screen().keys_left(), 0u);
}

TEST_F(KeyLoop, ReorderEntryByHand)
{
    file("a", 1);
    file("b", 1);
    file("c", 1);
    read_list();
    push_keys({'v', KC_DOWN, KC_DOWN, KC_UP, KC_ENTER});
    keys({'a'});
    EXPECT_EQ(names(), "b a c ");
    EXPECT_STREQ(current(), "a");
    EXPECT_EQ(screen_row(24).substr(0, 1), " ");
    keys({'r'});
    EXPECT_EQ(names(), "a b c ");
}

TEST_F(KeyLoop, FileMaskPromptAndReset)
{
    file("x.c", 1);
    file("y.h", 1);
    subdir("sub");
    read_list();
    push_text("*.c");
    push_keys({KC_ENTER});
    keys({'f'});
    EXPECT_STREQ(files_mask.c_text(), "*.c ");
    EXPECT_EQ(names(), "sub x.c ");
    EXPECT_EQ(screen_text(1, 1, 10), "Mask: *.c ");

    // Mask auto expand: a plain word matches every name beginning with it.
    push_text("y");
    push_keys({KC_ENTER});
    keys({'f'});
    EXPECT_STREQ(files_mask.c_text(), "y* ");
    EXPECT_EQ(names(), "sub y.h ");

    push_text("   ");
    push_keys({KC_ESC});
    keys({'f'});
    EXPECT_STREQ(files_mask.c_text(), "y* ");

    keys({KC_CTRL_F});
    EXPECT_STREQ(files_mask.c_text(), "* ");
    EXPECT_EQ(files_count, 3);
}

TEST_F(KeyLoop, TimingAndRandomAndUnknownKeys)
{
    for (int i = 0; i < 5; i++)
        file(numbered("f", i), 1);
    read_list();
    keys({KC_CTRL_T});
    EXPECT_EQ(screen_row(24).substr(0, 12), "Draw speed: ");
    EXPECT_NE(screen_row(24).find(" dps."), std::string::npos);
    keys({'*'});
    EXPECT_GE(file_list_index.pos, 0);
    EXPECT_LT(file_list_index.pos, 5);
    int pos = file_list_index.pos;
    // g opens the global-select menu and Tab the entry-edit menu; an
    // Escape leaves each.
    push_keys({KC_ESC, KC_ESC});
    EXPECT_EQ(keys({'k', 'g', KC_F5, KC_TAB, 1234}), 1);
    EXPECT_EQ(file_list_index.pos, pos);
}

TEST_F(KeyLoop, ResizeRedrawsAtTheNewSize)
{
    for (int i = 0; i < 40; i++)
        file(numbered("f", 100 + i), 1);
    read_list();
    keys({KC_END});
    push_resize(100, 30);
    keys({con_read_key()});
    EXPECT_EQ(file_list_index.page_size, 23);
    EXPECT_EQ(screen_text(80, 1, 21), "ZEL 3.01 <H> for help");
    EXPECT_EQ(screen_text(32, 21, 4), "f139");
    EXPECT_EQ(screen_row(26), "~" + std::string(99, ' '));
}

TEST_F(KeyLoop, ResizeBelowEightRowsKeepsAPositivePage)
{
    for (int i = 0; i < 5; i++)
        file(numbered("f", i), 1);
    read_list();
    for (int h : {7, 6, 3}) {
        push_resize(80, h);
        keys({con_read_key(), KC_DOWN, KC_PGDN, KC_UP, KC_HOME, KC_END});
        EXPECT_EQ(file_list_index.page_size, 1) << h;
        EXPECT_EQ(file_list_index.pos, 4) << h;
    }
}

TEST_F(KeyLoop, ResizeInsideAMenuRedrawsTheListAndInfoLinesAfterIt)
{
    for (int i = 0; i < 40; i++)
        file(numbered("f", 100 + i), 1);
    read_list();
    keys({KC_END});
    // The Arrange menu takes the resize key; Escape leaves it.
    push_resize(100, 30);
    push_keys({KC_ESC});
    keys({'a'});
    EXPECT_EQ(file_list_index.page_size, 23);
    EXPECT_EQ(screen_row(4).size(), 100u);
    EXPECT_EQ(screen_text(1, 27, 8), "Select :");
    EXPECT_EQ(screen_text(1, 28, 8), "SelSize:");
    // The entry rows are laid out for the new width.
    EXPECT_EQ(entry_view(files_list[file_list_index.pos])[99], ' ');
    EXPECT_EQ((int)std::string(entry_view(files_list[file_list_index.pos])).size(), 100);
}

// Under a menu, a prompt or the help list, a resize lays the list screen out
// for the new size at once; the memory console throws when the keys run
// out, which leaves the screen as it is while the menu is still open.
class ResizeBeneath : public KeyLoop {
protected:
    void SetUp() override
    {
        KeyLoop::SetUp();
        for (int i = 0; i < 30; i++)
            file(numbered("f", 100 + i), 1);
        read_list();
        redraw_pending();
    }

    // The resizes, then the command, which is left open when they run out.
    void open_through(int key, std::initializer_list<std::pair<int, int>> sizes)
    {
        for (auto [w, h] : sizes)
            push_resize(w, h);
        redraw_pending();
        EXPECT_THROW(handle_key(key), MemoryKeysEmpty);
    }

    // The list rows 4 .. height - 7 show f100, f101, ... at full width.
    void expect_list_rows(int width, int height)
    {
        for (int y = 4; y <= height - 7; y++) {
            std::string row = screen_row(y);
            SCOPED_TRACE("row " + std::to_string(y));
            EXPECT_EQ(row.size(), size_t(width));
            EXPECT_NE(row.substr(0, 40).find(numbered("f", 96 + y)), std::string::npos) << row;
        }
        EXPECT_EQ(screen_text(1, height - 3, 8), "Select :");
    }
};

TEST_F(ResizeBeneath, EscapeMenuSmallThenLarge)
{
    open_through(KC_ESC, {{40, 10}, {80, 25}});
    expect_list_rows(80, 25);
    EXPECT_NE(screen_row(3).find("    1 of    30"), std::string::npos);
    EXPECT_NE(screen_row(6).find("X Exit (to startup path)"), std::string::npos);
}

TEST_F(ResizeBeneath, HelpListSmallThenLarge)
{
    open_through('h', {{40, 10}, {80, 25}});
    // The box has the rows of the large screen again, the info lines and
    // the banner below it.
    for (int y = 5; y <= 20; y++)
        EXPECT_NE(screen_row(y).find(" -- "), std::string::npos) << y << ": " << screen_row(y);
    EXPECT_EQ(screen_text(1, 22, 8), "Select :");
    EXPECT_NE(screen_row(24).find("ZEL v3.01"), std::string::npos);
}

TEST_F(ResizeBeneath, PathPromptRowsFollowTheBottom)
{
    open_through('d', {{100, 40}});
    expect_list_rows(100, 40);
    EXPECT_EQ(screen_text(1, 39, 10), "ChDir to? ");
    EXPECT_EQ(screen_attr(1, 40), 0x70);
    EXPECT_EQ(cursor_y(), 40);
    // Nothing of the prompt stays in the middle of the screen.
    EXPECT_EQ(screen_row(24).find("ChDir"), std::string::npos);

    // Typing goes on into the prompt on the new bottom row.
    history_add(HID_CHDIR, "");
    push_resize(40, 10);
    push_resize(80, 25);
    push_text("f1");
    EXPECT_THROW(change_dir(nullptr), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(1, 24, 10), "ChDir to? ");
    EXPECT_EQ(screen_text(1, 25, 3), "f1 ");
    EXPECT_EQ(screen_attr(1, 25), 0x1F);
    expect_list_rows(80, 25);
}

TEST_F(ResizeBeneath, ReorderLaysRowsOutAtTheNewWidth)
{
    push_keys({'v'});
    open_through('a', {{100, 30}});
    EXPECT_EQ(std::string(entry_view(files_list[0])).size(), 100u);
    expect_list_rows(100, 30);
    EXPECT_EQ(screen_text(1, 29, 25), "MOVE/REORDER File entry: ");
    EXPECT_EQ(screen_text(1, 30, 20), "Use Up/Down Arrows t");
}

TEST_F(ResizeBeneath, BurstOfResizesLeavesTheFirstEntryInView)
{
    keys({KC_END});
    ASSERT_EQ(file_list_index.page, 12);
    // In a menu and in the loop itself alike.
    open_through('a', {{80, 10}, {80, 8}, {80, 50}});
    EXPECT_EQ(file_list_index.page, 0);
    EXPECT_NE(screen_row(4).find(" f100 "), std::string::npos) << screen_row(4);
    push_keys({KC_ESC});
    keys({'a'});
    for (int h : {10, 8, 50}) {
        push_resize(80, h);
        keys({con_read_key()});
    }
    EXPECT_EQ(file_list_index.page, 0);
    EXPECT_NE(screen_row(4).find(" f100 "), std::string::npos) << screen_row(4);
    EXPECT_EQ(file_list_index.pos, 29);
}

// The size the list was laid out for belongs to the console it was laid out
// on: after a resize on one console, the next one starts with its banner.
TEST_F(ResizeBeneath, NextConsoleKeepsItsBanner)
{
    push_resize(100, 30);
    push_keys({KC_ESC});
    keys({'a'});
    con_close();
    start_screen(80, 25);
    read_list();
    EXPECT_THROW(main_loop(), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(24).substr(0, 44), std::string(35, ' ') + "ZEL v3.01");
    EXPECT_EQ(screen_text(1, 1, 7), "Mask: *");
}

// A key typed while a directory is read is not lost: the read looks only
// for Escape and leaves the rest, in order, to the key loop.
TEST_F(KeyLoop, KeysTypedDuringARescanReachTheLoop)
{
    for (int i = 0; i < 40; i++)
        file(numbered("f", i), 10);
    read_list();
    push_keys({KC_CTRL_R, KC_DOWN, 'q'});
    EXPECT_EQ(main_loop(), 0);
    EXPECT_EQ(files_count, 40);
    EXPECT_STREQ(current(), "f1");
    EXPECT_EQ(screen().keys_left(), 0u);
}

TEST_F(KeyLoop, LeavingWritesTheDirectoryForTheShell)
{
    subdir("sub");
    read_list();
    std::string note = dir + "/lastdir";
    plat_set_env("ZEL_LASTDIR", note.c_str());
    keys({KC_ENTER});
    EXPECT_EQ(keys({'Q'}), 0);
    std::FILE *f = std::fopen(note.c_str(), "r");
    ASSERT_TRUE(f);
    char buf[512] = {};
    std::fgets(buf, sizeof buf, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf), dir + "/sub");

    EXPECT_EQ(keys({'x'}), 0);
    f = std::fopen(note.c_str(), "r");
    ASSERT_TRUE(f);
    std::fgets(buf, sizeof buf, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf), dir);

    // Escape asks first; Escape again stays.
    push_keys({KC_ESC});
    EXPECT_EQ(handle_key(KC_ESC), 1);
    push_keys({'q'});
    EXPECT_EQ(handle_key(KC_ESC), 0);
}

// ---------------------------------------------------------------- live refresh

// The key loop over scripted changes of the work path, on the memory
// console's clock: each change script records when it ran and how many
// entries the list had then.
class LiveRefresh : public KeyLoop {
protected:
    void SetUp() override
    {
        KeyLoop::SetUp();
        saved_clock = refresh_clock;
        refresh_clock = [] { return screen().now_ms(); };
        live_pace = RefreshPace();
        auto_refresh = true;
    }
    void TearDown() override
    {
        refresh_clock = saved_clock;
        auto_refresh = true;
        KeyLoop::TearDown();
    }

    // The descriptor gets ready once name (when given) is made.
    void change(const char *name)
    {
        screen().push_ready([this, name] {
            seen.emplace_back(screen().now_ms(), files_count);
            if (name)
                file(name, 0);
        });
    }

    using Seen = std::vector<std::pair<long long, int>>;
    Seen seen;
    long long (*saved_clock)() = nullptr;
};

// The first change is read at once; later ones wait for the 250 ms gap and
// are read together.
TEST_F(LiveRefresh, ChangesAreReadAtMostFourTimesASecond)
{
    file("a", 1);
    file("b", 1);
    read_list();
    change("c");
    change("d");
    screen().push_pause(249);
    change("e");
    screen().push_pause(1);
    change(nullptr);
    change("f");
    screen().push_pause(300);
    change(nullptr);
    EXPECT_THROW(main_loop(), MemoryKeysEmpty);
    EXPECT_EQ(seen, (Seen{{0, 2}, {0, 3}, {249, 3}, {250, 5}, {250, 5}, {550, 6}}));
    EXPECT_EQ(live_pace.count, 3);
    EXPECT_EQ(files_count, 6);
    EXPECT_NE(screen_row(9).find(" f"), std::string::npos) << screen_row(9);
    EXPECT_EQ(screen_text(66, 3, 14), "    1 of     6");
}

// A change while a menu is open waits for the menu to close.
TEST_F(LiveRefresh, NothingIsReadWhileAMenuIsOpen)
{
    file("a", 1);
    file("b", 1);
    read_list();
    push_keys({'a'}); // the Arrange menu
    change("c");
    screen().push_pause(1000);
    change(nullptr);
    push_keys({KC_ESC});
    EXPECT_THROW(main_loop(), MemoryKeysEmpty);
    EXPECT_EQ(seen, (Seen{{0, 2}, {1000, 2}}));
    EXPECT_EQ(live_pace.count, 1);
    EXPECT_EQ(files_count, 3);
}

// The work path removed from outside: the loop goes to its nearest parent
// that is still there and says so.
TEST_F(LiveRefresh, AWorkPathRemovedGoesToTheNearestParentLeft)
{
    subdir("deep");
    subdir("deep/sub");
    ASSERT_EQ(change_dir((dir + "/deep/sub/").c_str()), 0);
    std::string gone = dir + "/deep";
    screen().push_ready([gone] { std::system(("rm -r '" + gone + "'").c_str()); });
    EXPECT_THROW(main_loop(), MemoryKeysEmpty);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/");
    EXPECT_EQ(screen_row(24).substr(0, 19 + gone.size() + 5), "Directory removed: " + gone + "/sub/");
    EXPECT_EQ(screen_row(2).substr(0, 6 + dir.size() + 2), "Path: " + dir + "/ ");
}

// AutoRefresh=off: the list stays as read.
TEST_F(LiveRefresh, OffLeavesTheListAsRead)
{
    auto_refresh = false;
    file("a", 1);
    read_list();
    change("b");
    screen().push_pause(1000);
    change(nullptr);
    EXPECT_THROW(main_loop(), MemoryKeysEmpty);
    EXPECT_EQ(seen, (Seen{{0, 1}, {1000, 1}}));
    EXPECT_EQ(live_pace.count, 0);
}

// ---------------------------------------------------------------- the key map in the docs

// The name the docs give each key code.
std::map<int, std::string> key_names()
{
    std::map<int, std::string> names;
    for (int c = KC_CTRL_A; c <= KC_CTRL_Z; c++)
        names[c] = std::string("Ctrl+") + char('A' + c - KC_CTRL_A);
    // The loop folds letters to lower case: "A" is the code of 'a'.
    for (int c = '!'; c <= '~'; c++)
        if (c < 'A' || c > 'Z')
            names[c] = std::string(1, char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    const std::pair<int, const char *> named[] = {
        {KC_BACKSPACE, "Backspace"}, {KC_TAB, "Tab"},     {KC_ENTER, "Enter"},     {KC_ESC, "Esc"},
        {KC_SPACE, "Space"},         {KC_HOME, "Home"},   {KC_UP, "Up"},           {KC_PGUP, "PgUp"},
        {KC_LEFT, "Left"},           {KC_RIGHT, "Right"}, {KC_END, "End"},         {KC_DOWN, "Down"},
        {KC_PGDN, "PgDn"},           {KC_INS, "Insert"},  {KC_DEL, "Delete"},      {KC_ALT_MINUS, "Alt+-"},
        {KC_ALT_EQUALS, "Alt+="},    {KC_SHIFT_TAB, "Shift+Tab"},
    };
    for (const auto &[code, name] : named)
        names[code] = name;
    for (int i = 0; i < 10; i++) {
        std::string n = std::to_string(i + 1);
        names[KC_F1 + i] = "F" + n;
        names[KC_SHIFT_F1 + i] = "Shift+F" + n;
        names[KC_CTRL_F1 + i] = "Ctrl+F" + n;
        names[KC_ALT_F1 + i] = "Alt+F" + n;
        names[KC_ALT_1 + i] = "Alt+" + std::to_string((i + 1) % 10);
    }
    // Alt+letter codes follow the rows of the keyboard.
    const std::pair<int, const char *> rows[] = {{KC_ALT_Q, "QWERTYUIOP"}, {KC_ALT_A, "ASDFGHJKL"}, {KC_ALT_Z, "ZXCVBNM"}};
    for (const auto &[first, letters] : rows)
        for (int i = 0; letters[i]; i++)
            names[first + i] = std::string("Alt+") + letters[i];
    return names;
}

// Codes in the key map that no key sends: they need no line in the docs.
const int events_not_keys[] = {KC_RESIZE};

std::string replaced(std::string s, const std::string &from, const std::string &to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The text of a tag line of the man page: ".B Enter, +, =" or
// '.BR D ", " Alt+D' (the words of .BR and its kin joined without blanks).
std::string troff_text(const std::string &line)
{
    size_t blank = line.find(' ');
    if (blank == std::string::npos)
        return "";
    std::string macro = line.substr(0, blank);
    std::vector<std::string> words;
    for (size_t i = blank; i < line.size();) {
        if (line[i] == ' ') {
            i++;
            continue;
        }
        bool quoted = line[i] == '"';
        size_t start = quoted ? i + 1 : i;
        size_t end = line.find(quoted ? '"' : ' ', start);
        if (end == std::string::npos)
            end = line.size();
        words.push_back(line.substr(start, end - start));
        i = end + (quoted ? 1 : 0);
    }
    std::string text;
    for (const std::string &w : words)
        text += (text.empty() || macro != ".B" ? "" : " ") + w;
    for (const char *font : {"\\fB", "\\fR", "\\fI", "\\fP", "\\&"})
        text = replaced(text, font, "");
    return replaced(replaced(text, "\\-", "-"), "\\e", "\\");
}

// The tag lines of the man page's KEYS section, as text.
std::vector<std::string> man_key_lists(const std::string &page)
{
    std::vector<std::string> lists;
    std::istringstream in(page);
    std::string line;
    bool keys = false, tag = false;
    while (std::getline(in, line)) {
        if (line.rfind(".SH", 0) == 0)
            keys = line == ".SH KEYS";
        else if (keys && tag)
            lists.push_back(troff_text(line));
        tag = keys && line == ".TP";
    }
    return lists;
}

// The first cells of the rows of the README's key table, without the code
// quotes.
std::vector<std::string> readme_key_lists(const std::string &readme)
{
    std::vector<std::string> lists;
    std::istringstream in(readme);
    std::string line;
    bool keys = false, head = true;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0)
            keys = line == "## Keys";
        if (!keys || line.rfind("| ", 0) != 0)
            continue;
        if (!std::exchange(head, false))
            lists.push_back(replaced(line.substr(2, line.find(" |", 1) - 2), "`", ""));
    }
    return lists;
}

// The codes a list of key names stands for ("Up, Down", "1 .. 6"); names
// that are no key go to unknown.
void add_named_keys(const std::string &list, const std::map<std::string, int> &codes, std::set<int> &keys,
                    std::vector<std::string> &unknown)
{
    auto code_of = [&](const std::string &name) {
        auto c = codes.find(name);
        if (c == codes.end())
            unknown.push_back(name);
        return c == codes.end() ? -1 : c->second;
    };
    std::string rest = list;
    while (!rest.empty()) {
        size_t comma = rest.find(", ");
        std::string item = rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
        size_t dots = item.find(" .. ");
        int first = code_of(item.substr(0, dots));
        int last = dots == std::string::npos ? first : code_of(item.substr(dots + 4));
        for (int c = first; first >= 0 && c <= last; c++)
            keys.insert(c);
    }
}

// The man page's KEYS section and the README's key table name every key
// of the key map, in the names of key_names(); a new key of the tables
// fails here until both docs have a line for it.
TEST(KeyMapDocs, ManPageAndReadmeNameEveryKey)
{
    std::map<int, std::string> names = key_names();
    std::map<std::string, int> codes;
    for (const auto &[code, name] : names)
        codes[name] = code;
    struct Doc {
        const char *file;
        std::vector<std::string> (*lists)(const std::string &);
    } docs[] = {{"doc/zel.1", man_key_lists}, {"README.md", readme_key_lists}};
    std::set<int> key_map;
    for (const auto &[first, last] : key_map_ranges()) {
        // Mouse reports are one range of codes (kind and cell), documented
        // as the mouse, not key by key.
        if (first >= KC_MOUSE)
            continue;
        for (int c = first; c <= last; c++)
            if (std::find(std::begin(events_not_keys), std::end(events_not_keys), c) == std::end(events_not_keys))
                key_map.insert(c);
    }
    ASSERT_GT(key_map.size(), 100u);
    for (const Doc &d : docs) {
        std::vector<std::string> lists = d.lists(read_file(std::string(ZEL_SOURCE_DIR "/") + d.file));
        ASSERT_GT(lists.size(), 10u) << d.file << ": no key lists found";
        std::set<int> listed;
        std::vector<std::string> unknown;
        for (const std::string &l : lists)
            add_named_keys(l, codes, listed, unknown);
        for (const std::string &u : unknown)
            ADD_FAILURE() << d.file << " names a key that is none: '" << u << "'";
        for (int c : key_map) {
            auto name = names.find(c);
            ASSERT_NE(name, names.end()) << "key code " << c << " has no name in key_names()";
            EXPECT_TRUE(listed.count(c)) << d.file << " does not name the key " << name->second;
        }
    }
}

} // namespace
