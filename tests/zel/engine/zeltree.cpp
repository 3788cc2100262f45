// The directory tree model: the marks, the rebuild walk (pre-order, sizes of
// the files directly inside, TrimTree, links never followed, a stop),
// zel.tre (saving, loading, damage) and the look-ups.
#include "clusters.h"
#include "dkuti.h"
#include "fixture.h"
#include "program_state.h"
#include "zelfiles.h"
#include "zelhook.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelsizes.h"
#include "zelstate.h"
#include "zeltree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the tree functions against the global dir_tree, filled either by hand with set_tree or by
// a real walk over a scratch directory. Results are compared as whole lines, or as plain paths
// once paths_of has cut off the figure and turned the marks back into slashes. TreeHook goes into
// the walk, the size count and the file functions, where it counts the reported steps and can
// answer one chosen poll with a stop. The tree, its modified flag and the options are globals, so
// TreeTest resets the program state around each test, while the plain tests that fill the tree
// clear it themselves.
struct TreeHook : OpHook {
    int cancels = 0, cancel_after = -1;
    std::map<Step, int> steps;
    std::vector<std::string> shown;
    // The equality gives a single stop, at poll number cancel_after, and later polls go on. The
    // count starts at 0 and rises, so -1 never matches.
    bool cancel() override { return ++cancels == cancel_after; }
    void step(Step what, const char *path, const char *, double) override
    {
        steps[what]++;
        if (what == Step::sized_dir)
            shown.push_back(path);
    }
};

std::vector<std::string> tree_lines()
{
    std::vector<std::string> out;
    for (int i = 0; i < dir_tree.count(); i++)
        out.push_back(dir_tree.get(i));
    return out;
}

std::vector<std::string> paths_of(const std::vector<std::string> &lines)
{
    std::vector<std::string> out;
    for (const std::string &l : lines) {
        // The figure column has a fixed width, so the path is cut at a position and not searched
        // for.
        std::string p = l.substr(TREE_PATH_POS);
        for (char &c : p)
            if (c == '\\')
                c = '/';
        out.push_back(p);
    }
    return out;
}

void set_tree(std::initializer_list<std::string> lines)
{
    dir_tree.destroy_all();
    for (const std::string &l : lines)
        dir_tree.append(l.c_str());
}

class TreeTest : public testing::Test {
protected:
    ScratchDir scratch{"zel_tree_"};
    // Initialised from scratch, so it must stay declared after it. The trailing slash lets names
    // be appended directly.
    std::string root = scratch.path() + "/";
    TreeHook hook;

    void SetUp() override
    {
        reset_program_state();
        ASSERT_TRUE(scratch.made());
        op_hook = &hook;
        opt.auto_tree = 0;
        // With this false, tree_load and tree_save refuse with -1, so the zel.tre tests need it
        // set.
        state_kept = true;
        tree_file.assign((root + "zel.tre").c_str());
    }
    void TearDown() override { reset_program_state(); }
    void file(const std::string &name, size_t bytes) { write_file(root + name, std::string(bytes, 'x')); }
    void mkdir(const std::string &name) { fs::create_directories(root + name); }
    // Takes a path relative to root, with its closing slash, and gives -1 when no line has it.
    int index_of(const std::string &path)
    {
        std::vector<std::string> p = paths_of(tree_lines());
        for (size_t i = 0; i < p.size(); i++) {
            if (p[i] == root + path)
                return int(i);
        }
        return -1;
    }
};

// ---------------------------------------------------------------- marks

TEST(TreeMarks, SeparatorsThatNoLaterLineContinuesBecomeBackslashes)
{
    // Paths alone, without figures. Both sides get the figure 0 from tree_line, so a difference
    // can come from the marks only.
    struct Case {
        std::vector<std::string> in, out;
    } cases[] = {
        // /A/B/ keeps its root "/" (the root column goes on to /C/); /C/
        // has no separator to examine.
        {{"/A/", "/A/B/", "/C/"}, {"/A/", "/A/B/", "/C/"}},
        // The last line: every examined separator ends its depth.
        {{"/A/", "/A/B/", "/A/B/X/"}, {"/A/", "\\A/B/", "\\A\\B/X/"}},
        // A "/" that is the last character of the line below continues
        // nothing.
        {{"/A/", "/A/B/X/", "/C/"}, {"/A/", "/A\\B/X/", "/C/"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> lines, expected;
        for (const std::string &p : c.in)
            lines.push_back(tree_line(0, p.c_str()));
        for (const std::string &p : c.out)
            expected.push_back(tree_line(0, p.c_str()));
        // Works in place and swaps one character for another, so columns stay put. In the third
        // case column 0 of "/A/B/X/" goes on in "/C/" and stays "/", while column 2 meets the
        // closing slash of "/C/" and becomes a backslash.
        tree_marks(lines);
        EXPECT_EQ(lines, expected) << c.in.back();
    }
}

TEST(TreeLine, FigureFillsFourteenCharactersWhateverTheSize)
{
    EXPECT_EQ(tree_line(1234, "/x/"), "         1,234  /x/");
    EXPECT_EQ(tree_line(-1, "/x/"), "            -1  /x/");
    // The widest figure with commas: 11 digits and 3 commas fill the 14 characters exactly.
    EXPECT_EQ(tree_line(99999999999.0, "/x/"), "99,999,999,999  /x/");
    // Wider figures drop the commas, then take an exponent: the path
    // always starts at the same place and the figure reads back.
    for (double big : {123456789012.0, 12345678901234.0, 1.5e20}) {
        std::string line = tree_line(big, "/x/");
        EXPECT_EQ(line.substr(14), "  /x/") << line;
        set_tree({line});
        EXPECT_DOUBLE_EQ(tree_size_of("/x/"), big) << line;
    }
    dir_tree.destroy_all();
}

// ---------------------------------------------------------------- look-ups

TEST(TreeLookups, SizeFindAndSuffix)
{
    set_tree({"         1,234  /DOS/", "             7  \\DOS/UTIL/", "            -1  /WINDOWS/",
              "             0  \\WINDOWS/TOOLUTIL/"});
    EXPECT_EQ(tree_size_of("/DOS/"), 1234);
    EXPECT_EQ(tree_size_of("/DOS/UTIL/"), 7); // "/" matches a marked separator
    // This -1 is the stored figure, while the one for "/NONE/" below means there is no such line.
    // The size alone can't tell the two apart; tree_find can.
    EXPECT_EQ(tree_size_of("/WINDOWS/"), -1);
    EXPECT_EQ(tree_size_of("/dos/"), -1);     // letter case matters here
    EXPECT_EQ(tree_size_of("/NONE/"), -1);
    EXPECT_EQ(tree_find("/WINDOWS/TOOLUTIL/"), 3);
    EXPECT_EQ(tree_find("/DOS/"), 0); // found again after wrapping around

    StringArray found(4, 4);
    // The suffix search ignores letter case, unlike tree_size_of, and may start in the middle of a
    // name, so TOOLUTIL matches too. The paths come back in tree order with their marks turned
    // into slashes.
    EXPECT_EQ(tree_find_suffix("util/", found), 2);
    EXPECT_STREQ(found.get(0), "/DOS/UTIL/");
    EXPECT_STREQ(found.get(1), "/WINDOWS/TOOLUTIL/");
    StringArray whole(4, 4);
    // A leading slash ties the match to the start of a name.
    EXPECT_EQ(tree_find_suffix("/dos/util/", whole), 1);

    tree_set_size("/DOS/UTIL/", 5000);
    EXPECT_EQ(std::string(dir_tree.get(1)), "         5,000  \\DOS/UTIL/"); // marks kept
    EXPECT_EQ(tree_modified, 1);
    tree_set_size("/NONE/", 1); // nothing to change
    EXPECT_EQ(dir_tree.count(), 4);
    dir_tree.destroy_all();
    // No fixture resets the globals after this test, so the flag set by tree_set_size is cleared
    // by hand.
    tree_modified = 0;
    EXPECT_EQ(tree_find("/DOS/"), -1);
}

// ---------------------------------------------------------------- rebuild

TEST_F(TreeTest, RebuildListsDirectoriesInPreOrderWithTheFilesDirectlyInside)
{
    mkdir("A/B");
    mkdir("C");
    // Lies in the root, which has no line of its own, so this byte shows up in no figure.
    file("top", 1);
    file("A/f", 3);
    file("A/B/g", 5);
    file("C/h", 7);
    EXPECT_EQ(tree_rebuild(root.c_str(), hook), 0);
    ASSERT_EQ(dir_tree.count(), 3);
    // The order of A and C is left open, since a directory may be read in any order. What is fixed
    // is that A/B follows A at once.
    int a = index_of("A/"), b = index_of("A/B/"), c = index_of("C/");
    ASSERT_GE(a, 0);
    EXPECT_EQ(b, a + 1); // right behind its parent
    EXPECT_GE(c, 0);
    EXPECT_EQ(tree_size_of((root + "A/").c_str()), 3);
    EXPECT_EQ(tree_size_of((root + "A/B/").c_str()), 5);
    EXPECT_EQ(tree_size_of((root + "C/").c_str()), 7);
    EXPECT_EQ(tree_modified, 1);
    EXPECT_EQ(hook.steps[Step::tree_rebuilding], 1);
    EXPECT_EQ(hook.shown.size(), 3u); // each directory on status line 2
    EXPECT_FALSE(fs::exists(root + "zel.tre")); // Auto DirTree off: not saved
}

TEST_F(TreeTest, TrimTreePathsAndWhatIsBelowThemAreLeftOut)
{
    mkdir("Skip/deep");
    mkdir("keep");
    file("keep/x", 2);
    file("keep/drop", 100);
    // Two entries separated by a space, in another letter case than on disk, so the match has to
    // ignore case. The second names a file: its 100 bytes are missing from keep, which counts 2.
    std::string trims = root + "skip " + root + "KEEP/DROP";
    trim_tree.split(trims.c_str());
    tree_rebuild(root.c_str(), hook);
    EXPECT_EQ(paths_of(tree_lines()), std::vector<std::string>{root + "keep/"});
    EXPECT_EQ(tree_size_of((root + "keep/").c_str()), 2);
}

TEST_F(TreeTest, ALinkLoopIsNotFollowed)
{
    mkdir("A");
    fs::create_directory_symlink(root + "A", root + "A/loop");
    fs::create_directory_symlink(root, root + "A/up");
    EXPECT_EQ(tree_rebuild(root.c_str(), hook), 0);
    EXPECT_EQ(paths_of(tree_lines()), std::vector<std::string>{root + "A/"});
}

TEST_F(TreeTest, AStoppedRebuildKeepsTheFinishedDirectoriesMarked)
{
    mkdir("A/B/C");
    mkdir("A/B/D");
    hook.cancel_after = 5; // the start, A, B, the first of C and D: stopped at the second
    EXPECT_EQ(tree_rebuild(root.c_str(), hook), -1);
    // Only the first of C and D ended its walk; A and B were still open.
    std::vector<std::string> lines = tree_lines();
    // A directory gets its line for good when its walk ends, so the open parents A and B leave
    // none.
    ASSERT_EQ(lines.size(), 1u);
    std::string path = lines[0].substr(TREE_PATH_POS);
    // Either C or D may be read first, so the expected path is taken from the line that is there.
    std::string first = path.substr(path.size() - 2) == "C/" ? root + "A/B/C/" : root + "A/B/D/";
    std::vector<std::string> one{tree_line(0, first.c_str())};
    tree_marks(one);
    EXPECT_EQ(lines, one);
    // The expected line went through tree_marks as well, so this makes sure that a mark was really
    // set.
    EXPECT_NE(one[0].find('\\'), std::string::npos);
    EXPECT_EQ(tree_modified, 1);
}

TEST_F(TreeTest, AutoTreeSavesTheRebuildAndTakesTheSizes)
{
    opt.auto_tree = 1;
    mkdir("A/B");
    mkdir("A/E");
    file("A/f", 3);
    file("A/B/g", 5);
    tree_rebuild(root.c_str(), hook);
    EXPECT_EQ(hook.steps[Step::tree_saved], 1);
    EXPECT_EQ(tree_modified, 0);
    // Three lines with 16 characters before the path, the root in each, then "A/", "A/B/" and
    // "A/E/" with 2, 4 and 4 characters, and three newlines.
    EXPECT_EQ(read_file(root + "zel.tre").size(), 3 * 16 + 3 * root.size() + 2 + 4 + 4 + 3);
    EXPECT_EQ(dir_size((root + "A").c_str(), hook), 8);
    // The rebuild had stored 3 for A, its own file. dir_size puts in the whole subtree, 3 + 5 = 8,
    // and sets the modified flag again.
    EXPECT_EQ(tree_size_of((root + "A/").c_str()), 8);
    EXPECT_EQ(tree_size_of((root + "A/B/").c_str()), 5);
    EXPECT_EQ(tree_size_of((root + "A/E/").c_str()), 0);
    EXPECT_EQ(tree_modified, 1);
}

TEST_F(TreeTest, ACancelledSizeIsStoredAsMinusOne)
{
    opt.auto_tree = 1;
    mkdir("A/B");
    tree_rebuild(root.c_str(), hook);
    // The rebuild has already polled the hook, so the count starts again to make the first poll of
    // dir_size the one that stops.
    hook.cancels = 0;
    hook.cancel_after = 1;
    EXPECT_EQ(dir_size((root + "A").c_str(), hook), -1);
    EXPECT_EQ(tree_size_of((root + "A/").c_str()), -1);
    // Reads the line itself, because tree_size_of would give -1 for a missing line too.
    EXPECT_EQ(std::string(dir_tree.get(index_of("A/"))).substr(0, 14), "            -1");
}

TEST_F(TreeTest, TheListTakesDirectorySizesFromTheTree)
{
    mkdir("A");
    mkdir("B");
    set_tree({tree_line(1234, (root + "A/").c_str())});
    opt.tree_sizes = 1;
    work_path.assign(root.c_str());
    ASSERT_EQ(plat_chdir(root.c_str()), 0);
    rescan_files(0);
    std::map<std::string, double> sizes;
    for (int i = 0; i < files_count; i++)
        sizes[files_list[i]->name()] = files_list[i]->_size;
    EXPECT_EQ(sizes["A"], 1234);
    EXPECT_EQ(sizes["B"], -1);
    plat_chdir("/");
}

// ---------------------------------------------------------------- zel.tre

TEST_F(TreeTest, SaveThenLoadTwiceGivesOneCopy)
{
    mkdir("A/B");
    mkdir("C");
    tree_rebuild(root.c_str(), hook);
    std::vector<std::string> built = tree_lines();
    EXPECT_EQ(tree_save(hook), 0);
    EXPECT_EQ(tree_modified, 0);
    EXPECT_EQ(tree_load(hook), 0);
    // A load replaces the lines in memory; if it appended them, each path would now be there
    // twice.
    EXPECT_EQ(tree_load(hook), 0);
    EXPECT_EQ(tree_lines(), built);
    EXPECT_EQ(hook.steps[Step::tree_loaded], 2);
    // Set by hand so that the check after tree_drop shows the flag being cleared.
    tree_modified = 1;
    tree_drop();
    EXPECT_TRUE(tree_empty());
    EXPECT_EQ(tree_modified, 0);
}

TEST_F(TreeTest, AMissingFileLeavesTheTreeAsItWas)
{
    set_tree({"             1  /kept/"});
    EXPECT_EQ(tree_load(hook), -1);
    EXPECT_EQ(hook.steps[Step::tree_load_failed], 1);
    EXPECT_EQ(dir_tree.count(), 1);
    state_kept = false; // a state directory that is not ours is not read
    write_file(root + "zel.tre", "             1  /other/\n");
    EXPECT_EQ(tree_load(hook), -1);
    EXPECT_EQ(tree_save(hook), -1);
    // The refused save must not have touched the file.
    EXPECT_EQ(read_file(root + "zel.tre"), "             1  /other/\n");
}

TEST_F(TreeTest, ADamagedFileLoadsOnlyItsTreeLines)
{
    std::string good1 = "             1  /a/", good2 = "         1,234  \\a/b/";
    std::string damage = good1 + "\n" +
                         "garbage\n" +
                         "\n" +
                         "  xx  /not/a/number/\n" +
                         "             1  no/root/\n" +
                         "             1  /no/end\n" +
                         std::string(5000, 'z') + "  /long/\n" + // longer than any path
                         "           1/  " + std::string(3, '\0') + "/nul/\n" +
                         good2 + "\n" +
                         "             5  /cut/in/the/mid";
    write_file(root + "zel.tre", damage);
    // Bad lines are skipped one by one and don't make the load fail. The last one has neither a
    // closing slash nor a newline and is dropped as well.
    EXPECT_EQ(tree_load(hook), 0);
    EXPECT_EQ(tree_lines(), (std::vector<std::string>{good1, good2}));
    EXPECT_EQ(tree_size_of("/a/b/"), 1234);
    // Random bytes: whatever loads is made of tree lines.
    std::string noise;
    // A fixed seed gives the same noise on each run, and the unsigned arithmetic wraps by
    // definition.
    unsigned seed = 7;
    for (int i = 0; i < 20000; i++) {
        seed = seed * 1103515245 + 12345;
        // About one byte in seven becomes a newline, which cuts the noise into many short lines.
        noise += char((seed >> 16) % 7 == 0 ? '\n' : (seed >> 16) & 0xff);
    }
    write_file(root + "zel.tre", noise);
    EXPECT_EQ(tree_load(hook), 0);
    for (const std::string &l : tree_lines())
        EXPECT_EQ(l.back(), '/');
}

// A tree deeper than the system's path limit has a line for each of its
// directories, the deepest with the file inside it.
TEST_F(TreeTest, ATreeDeeperThanThePathLimitHasALineForEveryLevel)
{
    // Each level adds the two characters "d/", so the path grows by 4200 characters, past the 4096
    // of Linux.
    std::string bottom = make_deep_dirs(root, "d", 2100) + "/";
    write_file(bottom + "leaf", "12345");
    EXPECT_EQ(tree_rebuild(root.c_str(), hook), 0);
    EXPECT_EQ(dir_tree.count(), 2100);
    EXPECT_EQ(tree_size_of(bottom.c_str()), 5);
    std::system(("rm -rf '" + root + "d'").c_str());
}

TEST_F(TreeTest, ARebuildDropsPathsThatAreGone)
{
    mkdir("A");
    write_file(root + "zel.tre", tree_line(1, (root + "gone/").c_str()) + "\n");
    tree_load(hook);
    // Loading doesn't ask whether a directory exists, so the line for gone/ is there and its
    // absence later is the work of the rebuild.
    ASSERT_EQ(dir_tree.count(), 1);
    tree_rebuild(root.c_str(), hook);
    EXPECT_EQ(paths_of(tree_lines()), std::vector<std::string>{root + "A/"});
}

} // namespace
