#include <gtest/gtest.h>

#include "clusters.h"
#include "console.h"
#include "console_memory.h"
#include "dkstring.h"
#include "fixture.h"
#include "platform.h"
#include "program_state.h"
#include "scroll.h"
#include "zel.h"
#include "zelfiles.h"
#include "zelhook.h"
#include "zelopt.h"
#include "zelview.h"
#include "zelreport.h"
#include "zelwatch.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Files : public testing::Test {
protected:
    ScratchDir scratch{"zel-files-"};
    std::string dir = scratch.path() + "/";
    MemoryConsole con{80, 25};
    std::string old_cwd;

    void SetUp() override
    {
        reset_program_state();
        ui_attach();
        copy_poll_interval = 0; // every break check looks at the keys
        ASSERT_TRUE(scratch.made());
        ASSERT_EQ(plat_getcwd(old_cwd), 0);
        ASSERT_EQ(plat_chdir(dir.c_str()), 0);
        con_set_backend(&con);
        con_open();
        opt.tree_sizes = 0;
        work_path.assign(dir.c_str());
    }
    void TearDown() override
    {
        reset_program_state();
        con_close();
        plat_chdir(old_cwd.c_str());
    }
    void set_mask(const char *m)
    {
        files_mask.assign(m);
        files_mask_list.split(m);
    }
    void touch(const std::string &name, size_t size = 0)
    {
        std::ofstream(dir + name) << std::string(size, 'x');
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < files_count; i++)
            v.push_back(files_list[i]->name());
        return v;
    }
    std::vector<std::string> sorted_names() const
    {
        auto v = names();
        std::sort(v.begin(), v.end());
        return v;
    }
    using Names = std::vector<std::string>;
};

// ---------------------------------------------------------------- reading

TEST_F(Files, MasksFilterFilesButNeverDirectories)
{
    touch("a.c");
    touch("b.H");
    touch("c.txt");
    fs::create_directory(dir + "sub");
    set_mask("*.c *.h");
    rescan_files(0);
    EXPECT_EQ(sorted_names(), (Names{"a.c", "b.H", "sub"}));
    EXPECT_EQ(file_list_index.pos, 0);
    EXPECT_EQ(file_list_index.max, 2);
}

TEST_F(Files, HiddenRule)
{
    touch(".hidden");
    touch("shown");
    fs::create_directory(dir + ".hdir");
    rescan_files(0);
    EXPECT_EQ(sorted_names(), (Names{".hdir", ".hidden", "shown"}));
    opt.show_hidden = 0;
    rescan_files(0);
    EXPECT_EQ(sorted_names(), (Names{"shown"}));

    // The stored system flag hides too, where the file system can store it.
    touch("sys");
    if (plat_set_attrs((dir + "sys").c_str(), ATTR_SYSTEM) != 0)
        GTEST_SKIP() << "no user extended attributes here: stored flags not tested";
    rescan_files(0);
    EXPECT_EQ(sorted_names(), (Names{"shown"}));
    opt.show_hidden = 1;
    rescan_files(0);
    ASSERT_EQ(sorted_names(), (Names{".hdir", ".hidden", "shown", "sys"}));
    EXPECT_STREQ(files_list[3]->mode_str(), "--------S-");
    EXPECT_STREQ(files_list[1]->mode_str(), "-------H--");
}

// The stored flags are read where they matter: the hidden-files rule when it
// is in force, a row as it is drawn, the attribute order; a read with hidden
// files shown leaves them unread.
TEST_F(Files, StoredFlagsAreReadWhereNeeded)
{
    touch("flagged");
    touch("plain");
    if (plat_set_attrs((dir + "flagged").c_str(), ATTR_HIDDEN) != 0)
        GTEST_SKIP() << "no user extended attributes here: stored flags not tested";
    opt.show_hidden = 0;
    rescan_files(0);
    EXPECT_EQ(sorted_names(), (Names{"plain"}));

    opt.show_hidden = 1;
    rescan_files(0);
    ASSERT_EQ(names(), (Names{"flagged", "plain"}));
    EXPECT_FALSE(files_list[0]->_flags_read);
    EXPECT_EQ(files_list[0]->attrs(), 0u) << "the stored hidden flag is not read yet";
    opt.show_mode = 1;
    EXPECT_EQ(std::string(entry_view(files_list[0])).find("-------H--"), 0u) << entry_view(files_list[0]);
    EXPECT_FALSE(files_list[1]->_flags_read);

    opt.sort_order = 'A';
    opt.sort_direction = 'A';
    sort_files();
    EXPECT_EQ(names(), (Names{"plain", "flagged"}));
    EXPECT_STREQ(files_list[0]->mode_str(), "----------");
}

// A reading looks each extension's colour up once; entries sharing an
// extension (in any case) share its colour, the others keep their own.
TEST_F(Files, ColoursOfAReadingFollowTheExtension)
{
    ext_colors[10].assign(".TXT.");
    ext_colors[12].assign(".DOC.");
    opt.use_colors = 1;
    for (const char *n : {"a.txt", "b.TXT", "c.doc", "d.txt.doc", "e", "f.txt"})
        touch(n);
    rescan_files(0);
    std::vector<int> colors;
    for (int i = 0; i < files_count; i++)
        colors.push_back(files_list[i]->_color);
    EXPECT_EQ(names(), (Names{"a.txt", "b.TXT", "c.doc", "d.txt.doc", "e", "f.txt"}));
    EXPECT_EQ(colors, (std::vector<int>{10, 10, 12, 12, 7, 10}));
}

TEST_F(Files, RecursiveReadListsRelativePaths)
{
    fs::create_directories(dir + "sub/deeper");
    touch("sub/a.c");
    touch("sub/deeper/b.c");
    touch("top");
    rescan_files(1);
    EXPECT_EQ(sorted_names(), (Names{"sub", "sub/a.c", "sub/deeper", "sub/deeper/b.c", "top"}));
    rescan_files(0);
    EXPECT_EQ(sorted_names(), (Names{"sub", "top"}));
}

TEST_F(Files, LinksAreListedFromTheWalkRecord)
{
    fs::create_directory(dir + "d");
    touch("f", 10);
    fs::create_symlink(dir + "d", dir + "ld");
    fs::create_symlink(dir + "missing", dir + "dangling");
    rescan_files(0);
    ASSERT_EQ(files_count, 4);
    for (int i = 0; i < files_count; i++) {
        FileEntry *e = files_list[i];
        std::string n = e->name();
        if (n == "ld") {
            EXPECT_STREQ(e->_type_str, "<>");
            EXPECT_EQ(e->_is_dir, 1);
        }
        if (n == "dangling") {
            EXPECT_STREQ(e->_type_str, "->");
            EXPECT_TRUE(mode_is_link(e->_st.mode));
        }
        if (n == "f") {
            EXPECT_EQ(e->_size, 10);
        }
    }
    // Directories first, links to directories among them.
    EXPECT_EQ(names(), (Names{"d", "ld", "dangling", "f"}));
}

// The list has no fixed limit: a directory of more entries than the old
// limit of 64000 lists completely, in order.
TEST_F(Files, ListHasNoFixedLimit)
{
    ScratchDir shm("zel_many_", "/dev/shm");
    std::string many = shm.made() ? shm.path() : dir + "many";
    fs::create_directories(many);
    const int n = 70000;
    for (int i = 0; i < n; i++)
        std::ofstream(many + "/" + numbered("f", 100000 + i));
    ASSERT_EQ(plat_chdir(many.c_str()), 0);
    work_path = (many + "/").c_str();
    rescan_files(0);
    EXPECT_EQ(files_count, n);
    EXPECT_STREQ(files_list[0]->name(), "f100000");
    EXPECT_STREQ(files_list[n - 1]->name(), numbered("f", 100000 + n - 1).c_str());
    EXPECT_EQ(files_list[n], nullptr);
    clear_files_list();

    FileStatus st;
    st.mode = MODE_REG | 0644;
    EXPECT_EQ(add_entry("sub/..", &st, 0), 0);
    EXPECT_EQ(add_entry(".", &st, 0), 0);
    EXPECT_EQ(files_count, 0);
}

TEST_F(Files, ExternalPanelizerWordsAndSeparators)
{
    touch("a.c");
    touch("b.c");
    touch("c.c");
    touch("d.c");
    external_panelizer.assign("printf '  a.c b.c:c.c\\nnothere;d.c\\n'");
    rescan_files(0);
    EXPECT_EQ(sorted_names(), (Names{"a.c", "b.c", "c.c", "d.c"}));
    EXPECT_EQ(external_panelizer.length(), 0);

    external_panelizer.assign("printf 'a.c  b.c\\n'");
    rescan_files(0);
    EXPECT_EQ(names(), (Names{"a.c"}));

    // Used once: the next read lists the directory again.
    rescan_files(0);
    EXPECT_EQ(files_count, 4);
}

TEST_F(Files, PanelizeListIsUsedOnce)
{
    touch("a");
    fs::create_directories(dir + "s");
    touch("s/b");
    panelize_list.append((dir + "s/b").c_str());
    panelize_list.append("a");
    rescan_files(0);
    EXPECT_EQ(sorted_names(), (Names{dir + "s/b", "a"}));
    EXPECT_EQ(panelize_list.count(), 0);
    EXPECT_EQ(std::string(entry_full_name(files_list[0], 0)), dir + "s/b");
    EXPECT_EQ(std::string(entry_full_name(files_list[1], 0)), dir + "a");
    rescan_files(0);
    EXPECT_EQ(sorted_names(), (Names{"a", "s"}));
}

TEST_F(Files, KeepSelectionByNameAndCursorIndex)
{
    for (const char *n : {"a", "b", "c", "d", "x:y"})
        touch(n);
    rescan_files(0);
    ASSERT_EQ(names(), (Names{"a", "b", "c", "d", "x:y"}));
    files_list[1]->_sel = 1; // b
    files_list[3]->_sel = 1; // d
    files_list[4]->_sel = 1; // x:y
    file_list_index.go(4);
    fs::remove(dir + "d");
    touch("x");
    touch("y");
    rescan_keep_selection(0);
    ASSERT_EQ(names(), (Names{"a", "b", "c", "x", "x:y", "y"}));
    std::vector<int> sel;
    for (int i = 0; i < files_count; i++)
        sel.push_back(files_list[i]->_sel);
    EXPECT_EQ(sel, (std::vector<int>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(totals.sel_count, 2);
    EXPECT_EQ(file_list_index.pos, 4);

    // Shorter list: the cursor is clamped.
    for (const char *n : {"b", "c", "x", "x:y", "y"})
        fs::remove(dir + n);
    rescan_keep_selection(0);
    EXPECT_EQ(file_list_index.pos, 0);
    EXPECT_EQ(files_list[0]->_sel, 0);
}

TEST_F(Files, KeepSelectionWindowFollowsTheClampedCursor)
{
    for (int i = 0; i < 40; i++)
        touch(numbered("f", 100 + i));
    rescan_files(0);
    file_list_index.go(39);
    ASSERT_GT(file_list_index.page, 0);
    for (int i = 5; i < 40; i++)
        fs::remove(dir + "f" + std::to_string(100 + i));
    rescan_keep_selection(0);
    ASSERT_EQ(files_count, 5);
    EXPECT_EQ(file_list_index.pos, 4);
    EXPECT_EQ(file_list_index.page, 0);
}

// A re-read after changes made from outside: nothing on the status lines,
// the selection kept by name (keep_selection or not), the cursor on its
// entry or the nearest one left, the window where it was while it still
// shows the cursor.
TEST_F(Files, LiveRereadKeepsTheCursorEntryTheSelectionAndTheWindow)
{
    for (int i = 0; i < 40; i++)
        touch(numbered("f", 100 + i));
    rescan_files(0);
    opt.keep_selection = 0;
    files_list[5]->_sel = 1; // f105
    update_totals();
    file_list_index.go(25);
    ASSERT_EQ(file_list_index.page, 18);
    con_put_at(1, 24, "COPY: ok.", 15);

    struct Step {
        const char *what;
        void (*change)(const std::string &dir);
        const char *cursor;
        int pos, page;
    };
    const Step steps[] = {
        {"an entry before it", [](const std::string &d) { std::ofstream(d + "a00"); }, "f125", 26, 18},
        {"its own entry went", [](const std::string &d) { fs::remove(d + "f125"); }, "f126", 26, 18},
        {"every entry after it went",
         [](const std::string &d) {
             for (int i = 126; i < 140; i++)
                 fs::remove(d + "f" + std::to_string(i));
         },
         "f124", 25, 18},
        {"thirty entries before it",
         [](const std::string &d) {
             for (int i = 1; i <= 30; i++)
                 std::ofstream(d + numbered("a", 100 + i));
         },
         "f124", 55, 54},
    };
    OpHook quiet;
    for (const Step &st : steps) {
        st.change(dir);
        EXPECT_TRUE(rescan_live(quiet)) << st.what;
        ASSERT_GT(files_count, 0) << st.what;
        EXPECT_STREQ(current_entry()->name(), st.cursor) << st.what;
        EXPECT_EQ(file_list_index.pos, st.pos) << st.what;
        EXPECT_EQ(file_list_index.page, st.page) << st.what;
        EXPECT_EQ(totals.sel_count, 1) << st.what;
        EXPECT_EQ(con.row(24).substr(0, 9), "COPY: ok.") << st.what;
    }
    int selected = -1;
    for (int i = 0; i < files_count; i++)
        if (files_list[i]->_sel)
            selected = i;
    ASSERT_GE(selected, 0);
    EXPECT_STREQ(files_list[selected]->name(), "f105");

    // Everything went: an empty list, the cursor at 0.
    for (auto &e : fs::directory_iterator(dir))
        fs::remove(e.path());
    EXPECT_TRUE(rescan_live(quiet));
    EXPECT_EQ(files_count, 0);
    EXPECT_EQ(file_list_index.pos, 0);
}

// A re-read stopped by its hook (a key is waiting) leaves the list as it
// was: the same entries, cursor, window, selection and totals.
TEST_F(Files, LiveRereadStoppedLeavesTheListAsItWas)
{
    for (int i = 0; i < 40; i++)
        touch(numbered("f", 100 + i), 3);
    rescan_files(0);
    files_list[30]->_sel = 1;
    update_totals();
    file_list_index.go(33);
    Names before = names();
    for (int i = 0; i < 10; i++)
        touch(numbered("a", 100 + i));
    struct StopAfter : OpHook {
        int left = 5;
        bool cancel() override { return --left < 0; }
    } stop;
    EXPECT_FALSE(rescan_live(stop));
    EXPECT_EQ(names(), before);
    EXPECT_EQ(file_list_index.pos, 33);
    EXPECT_EQ(file_list_index.page, 18);
    EXPECT_EQ(files_list[30]->_sel, 1);
    EXPECT_EQ(totals.sel_count, 1);
    EXPECT_EQ(totals.files_size, 120);
    // Let through, the next one shows the change.
    OpHook quiet;
    EXPECT_TRUE(rescan_live(quiet));
    EXPECT_EQ(files_count, 50);
    EXPECT_STREQ(current_entry()->name(), "f133");
}

// Only a plain listing of the work path is followed: not a recursive read,
// not a panelized list, not with AutoRefresh off; what the directory
// reported before a read is in that read.
TEST_F(Files, OnlyAPlainListingOfTheWorkPathIsWatched)
{
    touch("a");
    rescan_files(0);
    EXPECT_GE(watch_descriptor(), 0);
    touch("b");
    watch_collect();
    EXPECT_TRUE(watch_changed());
    rescan_files(0);
    EXPECT_FALSE(watch_changed());

    rescan_files(1);
    EXPECT_EQ(watch_descriptor(), -1) << "recursive";
    rescan_files(0);
    EXPECT_GE(watch_descriptor(), 0);
    panelize_list.append((dir + "a").c_str());
    rescan_files(0);
    EXPECT_EQ(watch_descriptor(), -1) << "panelized";
    auto_refresh = false;
    rescan_files(0);
    EXPECT_EQ(watch_descriptor(), -1) << "AutoRefresh=off";
    auto_refresh = true;
    rescan_files(0);
    EXPECT_GE(watch_descriptor(), 0);
}

TEST_F(Files, AutomountFailureShowsReasonAndStaysInWorkPath)
{
    // A temporary directory of the test's own: the same test running at the
    // same time in another process leaves its error files in the shared one.
    ScratchDir own_tmp("zel-automount-");
    ASSERT_TRUE(own_tmp.made());
    EnvGuard tmpdir("TMPDIR");
    plat_set_env("TMPDIR", own_tmp.path().c_str());
    fs::create_directory(dir + "automount");
    opt.auto_mount = 1;
    // Two ordinary keys for the break checks of the walk (the directory
    // before and after its contents), then one more. The walk keeps the keys
    // it sees in order: the failure waits and takes the first, the rest are
    // left for the key loop.
    con.push_keys({'a', 'b', KC_ESC});
    rescan_files(0);
    EXPECT_EQ(con.keys_left(), 1u);
    EXPECT_EQ(con_read_key(), 'b');
    EXPECT_EQ(con_read_key(), KC_ESC);
    ASSERT_EQ(files_count, 1);
    EXPECT_STREQ(files_list[0]->name(), "automount");
    std::string cwd;
    plat_getcwd(cwd);
    EXPECT_EQ(cwd + "/", dir);
    // No error file is left behind in the temporary directory.
    for (auto &e : fs::directory_iterator(plat_temp_dir()))
        EXPECT_EQ(e.path().filename().string().find("zel_automount_error."), std::string::npos);
}

// ---------------------------------------------------------------- sorting

class Sorting : public Files {
protected:
    // Entries in the given order, without sorting.
    void make(std::initializer_list<FileStatus> sts, std::initializer_list<const char *> ns)
    {
        clear_files_list();
        auto s = sts.begin();
        for (const char *n : ns)
            files_list[files_count++] = FileEntry::make(n, &*s++, 0);
        file_list_index = ScrollRange{1, 0, 0, files_count - 1, 0, 0, 18};
    }
    static FileStatus file(int64_t size = 0, int64_t mtime = 0, unsigned uid = 0, unsigned gid = 0)
    {
        FileStatus st;
        st.mode = MODE_REG | 0644;
        st.size = size;
        st.mtime = mtime;
        st.uid = uid;
        st.gid = gid;
        return st;
    }
    static FileStatus dirst()
    {
        FileStatus st;
        st.mode = MODE_DIR | 0755;
        return st;
    }
    Names sort_by(int order, int direction)
    {
        opt.sort_order = order;
        opt.sort_direction = direction;
        sort_files();
        return names();
    }
};

TEST_F(Sorting, EveryKeyBothDirectionsDirectoriesFirst)
{
    FileStatus f = file();
    make({dirst(), file(30, 300, 5, 1), dirst(), file(10, 100, 7, 1), file(20, 200, 5, 2), file(10, 400, 6, 9)},
         {"zdir", "b.txt", "Adir", "C.c", "a.zip", "d.a"});
    (void)f;
    struct Case {
        int order, direction;
        Names expected;
    } cases[] = {
        {'N', 'A', {"Adir", "zdir", "a.zip", "b.txt", "C.c", "d.a"}},
        {'N', 'D', {"zdir", "Adir", "d.a", "C.c", "b.txt", "a.zip"}},
        {'E', 'A', {"Adir", "zdir", "d.a", "C.c", "b.txt", "a.zip"}},
        {'E', 'D', {"zdir", "Adir", "a.zip", "b.txt", "C.c", "d.a"}},
        {'S', 'A', {"Adir", "zdir", "C.c", "d.a", "a.zip", "b.txt"}},
        {'S', 'D', {"zdir", "Adir", "b.txt", "a.zip", "d.a", "C.c"}},
        {'T', 'A', {"Adir", "zdir", "C.c", "a.zip", "b.txt", "d.a"}},
        {'D', 'D', {"zdir", "Adir", "d.a", "b.txt", "a.zip", "C.c"}},
        // Larger ids first in the ascending direction.
        {'O', 'A', {"Adir", "zdir", "C.c", "d.a", "a.zip", "b.txt"}},
        {'O', 'D', {"zdir", "Adir", "b.txt", "a.zip", "d.a", "C.c"}},
        {'G', 'A', {"Adir", "zdir", "d.a", "a.zip", "C.c", "b.txt"}},
        {'G', 'D', {"zdir", "Adir", "b.txt", "C.c", "a.zip", "d.a"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sort_by(c.order, c.direction), c.expected) << (char)c.order << (char)c.direction;
}

// The name order ignores case and tells names apart past their first eight
// bytes, where the prepared key ends; equal keys of other orders fall back
// to it. Checked against a plain folded comparison of whole names.
TEST_F(Sorting, NamesAroundTheEightthByteFollowTheFoldedBytes)
{
    std::vector<const char *> ns = {"abcdefgh", "ABCDEFGH1", "abcdefg", "abcdefgHa", "Abcdefgh0", "b",
                                    "a", "abcdefghZ", "abcdefgh_", "ABCDEFGHIJKLMNOP", "abcdefghijklmnoq",
                                    "abcdefgh\xc3\xa9", "abcdefg~", "a.c", "A.b"};
    Names expect(ns.begin(), ns.end());
    auto folded = [](std::string t) {
        for (char &c : t)
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
        return t;
    };
    std::sort(expect.begin(), expect.end(), [&](const std::string &x, const std::string &y) {
        return folded(x) < folded(y);
    });
    clear_files_list();
    FileStatus f = file();
    for (const char *n : ns)
        files_list[files_count++] = FileEntry::make(n, &f, 0);
    file_list_index = ScrollRange{1, 0, 0, files_count - 1, 0, 0, 18};
    EXPECT_EQ(sort_by('N', 'A'), expect);
    std::reverse(expect.begin(), expect.end());
    EXPECT_EQ(sort_by('N', 'D'), expect);
    // Every size equal: the size order leaves the names in name order.
    EXPECT_EQ(sort_by('S', 'D'), expect);
}

TEST_F(Sorting, TimeUsesTheChosenTimeType)
{
    FileStatus a = file(), b = file();
    a.mtime = 1, a.ctime = 9, a.atime = 5;
    b.mtime = 2, b.ctime = 8, b.atime = 6;
    make({a, b}, {"a", "b"});
    opt.time_type = 0;
    EXPECT_EQ(sort_by('T', 'A'), (Names{"b", "a"}));
    opt.time_type = 2;
    EXPECT_EQ(sort_by('T', 'A'), (Names{"a", "b"}));
}

TEST_F(Sorting, AttributeStringsCompareExactly)
{
    make({file(), file()}, {"a", "b"});
    files_list[0]->set_attrs(ATTR_READONLY);
    EXPECT_EQ(sort_by('A', 'A'), (Names{"b", "a"}));
}

TEST_F(Sorting, UnsortedFollowsThePartitionSwaps)
{
    FileStatus f = file();
    make({f, f, f, f}, {"a", "b", "c", "d"});
    EXPECT_EQ(sort_by('U', 'A'), (Names{"c", "d", "a", "b"}));
    make({f, f, f}, {"a", "b", "c"});
    EXPECT_EQ(sort_by('U', 'A'), (Names{"c", "b", "a"}));
    make({f, dirst(), f}, {"a", "d", "b"});
    EXPECT_EQ(sort_by('U', 'D')[0], "d");
}

TEST_F(Sorting, NumericNames)
{
    FileStatus f = file();
    make({f, f, f, f, f, f, f, f},
         {"file10", "file2", "file1", "file", "fileb", "filea", "file2.txt", "file1.txt"});
    EXPECT_EQ(sort_by('M', 'A'),
              (Names{"file", "file1", "file1.txt", "file2", "file2.txt", "file10", "filea", "fileb"}));

    EXPECT_LT(compare_name_numeric("file2", "file10"), 0);
    EXPECT_LT(compare_name_numeric("file", "file1"), 0);
    EXPECT_GT(compare_name_numeric("file1", "file"), 0);
    EXPECT_EQ(compare_name_numeric("same", "same"), 0);
    EXPECT_LT(compare_name_numeric("file1.txt", "file2.txt"), 0);
    EXPECT_LT(compare_name_numeric("fileA", "fileb"), 0);
    EXPECT_GT(compare_name_numeric("x99999999999999999999999", "x1"), 0);

    // Numbers sharing their leading digits still compare by value.
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"file19", "file100", -1}, {"file100", "file19", 1}, {"img_120.jpg", "img_13.jpg", 1},
        {"file10", "file10", 0},   {"file1", "file12", -1},  {"v1.9", "v1.10", -1},
    };
    for (const Case &c : cases) {
        int r = compare_name_numeric(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    make({f, f, f}, {"file100", "file19", "file2"});
    EXPECT_EQ(sort_by('M', 'A'), (Names{"file2", "file19", "file100"}));
}

TEST_F(Sorting, CursorStaysOnItsEntry)
{
    FileStatus f = file();
    make({f, f, f}, {"c", "a", "b"});
    file_list_index.go(0);
    sort_by('N', 'A');
    EXPECT_EQ(file_list_index.pos, 2);
    EXPECT_STREQ(files_list[file_list_index.pos]->name(), "c");
}

TEST_F(Sorting, BadDirectionOrOrderIsAnInternalError)
{
    FileStatus f = file();
    make({f, f}, {"a", "b"});
    opt.sort_direction = 'X';
    EXPECT_EXIT(sort_files(), testing::ExitedWithCode(1),
                "opt\\.sort_direction == 'A' \\|\\| opt\\.sort_direction == 'D'");
    opt.sort_direction = 'A';
    opt.sort_order = 'Q';
    EXPECT_EXIT(sort_files(), testing::ExitedWithCode(1), "Non valid sort order \\(opt\\.sort_order\\)");
}

} // namespace
