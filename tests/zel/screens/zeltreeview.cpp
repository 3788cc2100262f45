// The tree view on the memory console (rows, colours, keys, search, sizes),
// the directory sizes menu over the file list, and cdpath in change
// directory.
#include "clusters.h"
#include "console.h"
#include "file_list.h"
#include "fixture.h"
#include "scroll.h"
#include "zeldir.h"
#include "zelfiles.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelreport.h"
#include "zelsizesmenu.h"
#include "zelstate.h"
#include "zeltree.h"
#include "zeltreeview.h"
#include "zelview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Cuts as well as fills: text longer than the width loses its end, so an expected row always has
// exactly the given width.
std::string pad(std::string s, size_t width)
{
    s.resize(width, ' ');
    return s;
}

// In the wide form the gap below a parent is as wide as the parent's name: 3 blanks for DOS and 4
// for UTIL. The compact form uses 2 for both. A backslash in place of the slash before a name
// blanks the vertical line of that level.
TEST(TreeRow, HeadsOfAThirdLevelDirectory)
{
    struct Case {
        const char *path;
        bool compact;
        const char *head;
    } cases[] = {
        {"/DOS/UTIL/X/", false, "|   |    |--"},
        {"/DOS/UTIL/X/", true, "|  |  |--"},
        {"\\DOS/UTIL/X/", false, "    |    |--"},
        {"\\DOS/UTIL/X/", true, "   |  |--"},
        {"/A/", false, "|--"},
        {"/A/", true, "|--"},
    };
    const std::string figure = "             0  ";
    for (const Case &c : cases) {
        TreeRow r = tree_row(tree_line(0, c.path).c_str(), 80, c.compact);
        EXPECT_EQ(r.head, figure + c.head) << c.path << " " << c.compact;
        // The paths end in a one-letter name and a slash, so the name is the character before the
        // last.
        EXPECT_EQ(r.name, std::string(c.path).substr(std::string(c.path).size() - 2, 1));
    }
    // Too narrow: the name goes first, then the head is cut.
    EXPECT_EQ(tree_row(tree_line(0, "/DOS/UTIL/").c_str(), 26, false).name, "UT");
    // The last column stays free. The full row is 16 columns of figure and 7 of "|   |--", 23 in
    // all: width 26 leaves 25 - 23 = 2 for "UT", and width 18 leaves 17 - 16 = 1 for the head and
    // nothing for the name.
    TreeRow cut = tree_row(tree_line(0, "/DOS/UTIL/").c_str(), 18, false);
    EXPECT_EQ(cut.head, figure + "|");
    EXPECT_EQ(cut.name, "");
}

class TreeViewTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        copy_poll_interval = 0;
        state_kept = true;
        // Loading from the view reads this path, so it must point into the test directory.
        tree_file.assign((dir + "/zel.tre").c_str());
        opt.auto_tree = 0;
        opt.tree_sizes = 0;
        work_path.assign((dir + "/").c_str());
        plat_chdir(dir.c_str());
    }
    // Replaces the whole tree. The lines have the stored form: a figure in 14 columns, two blanks,
    // then the path, with a backslash allowed as a separator. The directories need not exist
    // unless a test enters or measures them.
    void tree(std::initializer_list<std::string> lines)
    {
        dir_tree.destroy_all();
        for (const std::string &l : lines)
            dir_tree.append(l.c_str());
    }
    std::string path_row() { return screen_row(22); }
};

TEST_F(TreeViewTest, RowsHeadingPathAndKeyLine)
{
    tree({"             0  /A/", "             5  /A/B/", "         1,234  /C/"});
    // The view opens with the cursor on the line for work_path, here the second of three, as the
    // counter shows.
    work_path.assign("/A/B/");
    push_keys({KC_ESC});
    tree_view();
    EXPECT_EQ(screen_text(1, 3, 64), pad("        SiZE  DiRECTORY", 64));
    EXPECT_EQ(screen_attr_run(1, 3, 64), 12);
    EXPECT_EQ(screen_text(66, 3, 15), "    2 of     3 ");
    EXPECT_EQ(screen_row(4), pad("             0  |--A", 80));
    // The figure and the head take 16 + 3 = 19 columns in one colour; the name starts at column 20
    // in another, and the rest of the row goes back to the first.
    EXPECT_EQ(screen_attr_run(1, 4, 19), 3);
    EXPECT_EQ(screen_attr(20, 4), 11);
    EXPECT_EQ(screen_attr(30, 4), 3);
    EXPECT_EQ(screen_row(5), pad("             5  | |--B", 80));
    EXPECT_EQ(screen_attr_run(1, 5, 80), 31); // the current line
    EXPECT_EQ(screen_row(6), pad("         1,234  |--C", 80));
    // Rows 4 to 21 belong to the list, so three lines leave 7 to 21 for the filler.
    for (int y = 7; y <= 21; y++) {
        EXPECT_EQ(screen_row(y), pad("~", 80)) << y;
        EXPECT_EQ(screen_attr(1, y), 3);
    }
    EXPECT_EQ(path_row(), pad("/A/B/", 80));
    EXPECT_EQ(screen_attr_run(1, 22, 80), 14);
    EXPECT_EQ(screen_row(23),
              pad("----- R Rebuild --- L Load --- W Write/Save --- S Inc. search --- Z Size -----", 80));
    EXPECT_EQ(screen_attr_run(1, 23, 80), 14);
}

TEST_F(TreeViewTest, CursorKeysRedrawTheLinesTheyLeaveAndReach)
{
    tree({"             0  /A/", "             5  /A/B/", "         1,234  /C/"});
    // This path is not in the tree, so the cursor starts on the first line.
    work_path.assign("/nowhere/");
    push_keys({KC_DOWN, KC_DOWN, KC_UP, KC_END, KC_ESC});
    tree_view();
    // -1 stands for a run of more than one colour. A line still highlighted would give 31 across
    // the row.
    EXPECT_EQ(screen_attr_run(1, 4, 80), -1);
    EXPECT_EQ(screen_attr(1, 4), 3);
    EXPECT_EQ(screen_attr(1, 5), 3);
    EXPECT_EQ(screen_attr_run(1, 6, 80), 31);
    EXPECT_EQ(path_row(), pad("/C/", 80));
    EXPECT_EQ(screen_text(66, 3, 15), "    3 of     3 ");
}

TEST_F(TreeViewTest, EnterChangesToTheCurrentLinesDirectory)
{
    subdir("A");
    subdir("A/B");
    // The second path holds a backslash before A. Enter has to turn it back into a slash, since
    // the directory on disk is dir + "/A/B".
    tree({tree_line(0, (dir + "/A/").c_str()), tree_line(0, (dir + "\\A/B/").c_str())});
    push_keys({KC_DOWN, KC_ENTER});
    tree_view();
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/A/B/");
    std::string cwd;
    // work_path and the directory of the process have to move together, so both are checked; the
    // latter has no slash at its end.
    plat_getcwd(cwd);
    EXPECT_EQ(cwd, dir + "/A/B");
}

TEST_F(TreeViewTest, ClickMovesTheCursorAndADoubleClickIsEnter)
{
    subdir("A");
    subdir("A/B");
    tree({tree_line(0, (dir + "/A/").c_str()), tree_line(0, (dir + "\\A/B/").c_str())});
    work_path.assign("/nowhere/");
    // The list starts on row 4, so row 5 is its second line. The two events after it fall outside
    // the lines and must neither move the cursor nor count as Enter.
    push_mouse(MOUSE_LEFT, 5, 5);
    push_mouse(MOUSE_LEFT, 5, 6);     // below the last line
    push_mouse(MOUSE_DOUBLE, 5, 3);   // the column heads
    push_keys({KC_ESC});
    tree_view();
    EXPECT_EQ(path_row(), pad(dir + "/A/B/", 80));
    EXPECT_EQ(screen_attr_run(1, 5, 80), 31);
    EXPECT_EQ(screen_attr(1, 4), 3);
    EXPECT_STREQ(work_path.c_text(), "/nowhere/");

    push_mouse(MOUSE_LEFT, 40, 4);
    // The double click closes the view as Enter does, so no Escape is queued and the queue must
    // end up empty.
    push_mouse(MOUSE_DOUBLE, 40, 4);
    tree_view();
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/A/");
    EXPECT_EQ(screen().keys_left(), 0u);
}

TEST_F(TreeViewTest, WheelMovesThreeLines)
{
    tree({"             0  /A/", "             0  /B/", "             0  /C/", "             0  /D/",
          "             0  /E/"});
    work_path.assign("/nowhere/");
    push_mouse(MOUSE_WHEEL_DOWN, 5, 10);
    push_keys({KC_ESC});
    tree_view();
    EXPECT_EQ(path_row(), pad("/D/", 80));
    push_mouse(MOUSE_WHEEL_DOWN, 5, 10);
    push_mouse(MOUSE_WHEEL_DOWN, 5, 10);
    push_mouse(MOUSE_WHEEL_UP, 5, 10);
    push_keys({KC_ESC});
    tree_view();
    EXPECT_EQ(path_row(), pad("/B/", 80));
}

TEST_F(TreeViewTest, IncrementalSearchWithTab)
{
    tree({"             0  /alpha/", "             0  /beta/", "             0  /gamma/",
          "             0  \\beta2/"});
    work_path.assign("/alpha/");
    struct Case {
        std::vector<int> keys;
        const char *path;
    } cases[] = {
        {{'s', 'b'}, "/beta/"},
        {{'s', 'b', KC_TAB}, "/beta2/"},
        {{'s', 'B', 'E', 'T', 'A', '2'}, "/beta2/"},
        {{'s', 'b', KC_TAB, KC_TAB}, "/beta/"}, // Tab goes round
        {{'s', 'g', 'x'}, "/gamma/"},           // no match: the cursor stays
        {{'s', 'g', 'x', KC_BACKSPACE, KC_BACKSPACE, 'a'}, "/alpha/"},
    };
    // work_path is unchanged by a search, so each case opens the view on /alpha/ again.
    for (const Case &c : cases) {
        for (int k : c.keys)
            push_keys({k});
        push_keys({KC_DOWN, KC_ESC}); // Down ends the search and is dropped
        tree_view();
        EXPECT_EQ(path_row(), pad(c.path, 80)) << c.keys.size();
        EXPECT_EQ(screen_row(24), pad("", 80));
        EXPECT_EQ(screen_row(25), pad("", 80));
    }
}

// The search looks at every line once, the one just before the cursor
// too: in a tree of two lines the other line is found without Tab.
TEST_F(TreeViewTest, SearchReachesTheLineBeforeTheCursor)
{
    tree({"             0  /one/", "             0  /two/"});
    work_path.assign("/one/");
    // The first Escape ends the search and the second leaves the view.
    push_keys({'s', 't', KC_ESC, KC_ESC});
    tree_view();
    EXPECT_EQ(path_row(), pad("/two/", 80));
}

TEST_F(TreeViewTest, SizeKeyStoresTheSizeAndACancelStoresMinusOne)
{
    subdir("A");
    file("A/f", 8);
    tree({tree_line(0, (dir + "/A/").c_str())});
    // An Escape the walk sees but that is not confirmed goes on.
    push_keys({'z', KC_ESC, 'x', KC_ESC});
    // The size of 8 bytes shows that the walk went on after 'x' was given at the question.
    tree_view();
    EXPECT_EQ(screen_text(1, 4, 14), "             8");
    EXPECT_EQ(screen_text(1, 24, 5), "Done.");
    EXPECT_EQ(tree_modified, 1);
    // Escape during the walk, confirmed with Enter.
    push_keys({KC_CTRL_Z, KC_ESC, KC_ENTER, KC_ESC});
    tree_view();
    // The cancelled walk overwrites the 8 stored by the first run, so the line does not keep its
    // old size.
    EXPECT_EQ(screen_text(1, 4, 14), "            -1");
    EXPECT_EQ(tree_size_of((dir + "/A/").c_str()), -1);
}

TEST_F(TreeViewTest, LoadingTwiceKeepsOneCopy)
{
    write_file(dir + "/zel.tre", "             0  /A/\n             0  /B/\n");
    tree({"             0  /old/"});
    push_keys({'l', 'L', KC_ESC});
    tree_view();
    // A load replaces what is there. Adding instead would leave 1 + 2 + 2 = 5 lines.
    EXPECT_EQ(dir_tree.count(), 2);
    EXPECT_EQ(screen_text(66, 3, 15), "    1 of     2 ");
    EXPECT_EQ(screen_text(1, 24, 18), "DirTree loaded ok.");
}

TEST_F(TreeViewTest, AResizeLaysTheViewOutAgain)
{
    tree({"             0  /A/"});
    // Five more rows move the key line from 23 to 28 and the path from 22 to 27; twenty more
    // columns move the counter from 66 to 86.
    push_resize(100, 30);
    push_keys({KC_ESC});
    tree_view();
    EXPECT_EQ(screen_text(1, 28, 5), "-----");
    EXPECT_EQ(screen_text(1, 27, 3), "/A/");
    EXPECT_EQ(screen_text(86, 3, 15), "    1 of     1 ");
}

// ---------------------------------------------------------------- cdpath

TEST_F(TreeViewTest, CdpathTakesTheOnlyCandidateOrAsksAmongSeveral)
{
    subdir("one");
    subdir("one/target");
    subdir("two");
    subdir("two/target");
    subdir("two/only");
    subdir("here");
    tree({tree_line(0, (dir + "/one/target/").c_str()), tree_line(0, (dir + "/two/target/").c_str()),
          tree_line(0, (dir + "/two/only/").c_str())});
    // The current directory holds neither name, so a plain change would fail and the tree has to
    // supply the path.
    work_path.assign((dir + "/here/").c_str());
    plat_chdir((dir + "/here").c_str());
    EXPECT_EQ(change_dir("only"), 0);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/two/only/");

    // Two lines of the tree end in "target", letter case ignored, so a menu opens; Down moves to
    // the second of them.
    push_keys({KC_DOWN, KC_ENTER});
    EXPECT_EQ(change_dir("TARGET"), 0);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/two/target/");

    push_keys({KC_ESC}); // Escape at the menu ends the command
    EXPECT_EQ(change_dir("target"), 1);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/two/target/");

    // With the lookup in the tree switched off, the name is tried without it and the change fails.
    opt.cd_tree = 0;
    EXPECT_EQ(change_dir("only"), 1); // only the tree knows where it is
}

// ---------------------------------------------------------------- sizes menu

class SizesMenuTest : public TreeViewTest {
protected:
    void SetUp() override
    {
        TreeViewTest::SetUp();
        subdir("d1");
        subdir("d2");
        file("d1/a", 100);
        file("d2/b", 20);
        file("plain", 3);
        rescan_files(0);
    }
    // The pointer belongs to files_list. A name that is not there gives nullptr, and the tests use
    // the result unchecked, so they ask for names made in SetUp.
    FileEntry *entry(const char *name)
    {
        for (int i = 0; i < files_count; i++)
            if (std::string(files_list[i]->name()) == name)
                return files_list[i];
        return nullptr;
    }
    void cursor_on(const char *name)
    {
        for (int i = 0; i < files_count; i++)
            if (std::string(files_list[i]->name()) == name)
                file_list_index.go(i);
    }
};

TEST_F(SizesMenuTest, AllDirectoriesGetTheirSizesAndTheTotalsCountThem)
{
    // A directory that has not been measured has the size -1.
    ASSERT_EQ(entry("d1")->_size, -1);
    entry("d1")->_sel = 1;
    dir_sizes_menu('A');
    EXPECT_EQ(entry("d1")->_size, 100);
    EXPECT_EQ(entry("d2")->_size, 20);
    EXPECT_EQ(totals.sel_size, 100);
    // The sizes just found are added to that of the plain file: 100 + 20 + 3 = 123. Only d1 is
    // selected, hence 100 above.
    EXPECT_EQ(totals.files_size, 123);
}

TEST_F(SizesMenuTest, SelectedOnlyAndTheDirectoryUnderTheCursor)
{
    entry("d2")->_sel = 1;
    // 's' measures the selected directories, so d1 keeps its -1 until 'Z' is used with the cursor
    // on it.
    dir_sizes_menu('s');
    EXPECT_EQ(entry("d1")->_size, -1);
    EXPECT_EQ(entry("d2")->_size, 20);
    cursor_on("d1");
    dir_sizes_menu('Z');
    EXPECT_EQ(entry("d1")->_size, 100);
    cursor_on("plain");
    dir_sizes_menu('Z');
    EXPECT_EQ(screen_text(1, 24, 24), "This is not directory...");
    EXPECT_EQ(entry("plain")->_size, 3);
}

TEST_F(SizesMenuTest, TheMenuRowsAndTheCurrentDirectory)
{
    push_keys({'.'});
    // With 0 the menu itself opens and takes its choice from the queue; a letter as the argument
    // goes straight to that choice.
    dir_sizes_menu(0);
    EXPECT_EQ(screen_row(24), pad("Dir size of: " + dir + "/", 80));
    EXPECT_EQ(screen_row(25), pad("Size: 123 bytes", 80));
    // E with Escape at the prompt changes nothing.
    status_line1("", 15);
    push_keys({'e', KC_ESC});
    dir_sizes_menu(0);
    EXPECT_EQ(screen_text(1, 24, 12), "            ");
    // The '.' choice shows its total without storing sizes in the entries, so d1 is still
    // unmeasured after both runs.
    EXPECT_EQ(entry("d1")->_size, -1);
}

TEST_F(SizesMenuTest, AStopEndsTheRunAndWithAutoTreeTheTreeGetsMinusOne)
{
    opt.auto_tree = 1;
    tree({tree_line(0, (dir + "/d1/").c_str()), tree_line(0, (dir + "/d2/").c_str())});
    // Escape interrupts the first walk and Enter confirms it. The run then ends as a whole, so the
    // other directory is not measured either.
    push_keys({KC_ESC, KC_ENTER});
    dir_sizes_menu('A');
    EXPECT_EQ(entry("d1")->_size, -1);
    EXPECT_EQ(entry("d2")->_size, -1);
    // The interrupted directory gets -1 and the other keeps its 0. The sum does not depend on
    // which was walked first; had both been marked it would be -2.
    EXPECT_EQ(tree_size_of((dir + "/d1/").c_str()) + tree_size_of((dir + "/d2/").c_str()), -1);
    // With no key waiting the run completes, and the real sizes replace the -1 in the tree.
    dir_sizes_menu('A');
    EXPECT_EQ(tree_size_of((dir + "/d1/").c_str()), 100);
    EXPECT_EQ(tree_size_of((dir + "/d2/").c_str()), 20);
}

} // namespace
