// Bulk rename: the plan's order (chains, swaps and cycles through
// temporary names), every rule that fails a line, and the renames carried
// out on real files with the record an undo needs.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform.h"
#include "zelbulk.h"

#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using NameSet = std::set<std::string>;

// The lambda holds its own copy of the set, so the planner's questions are answered from the names
// as they were before any step, whatever the caller does with its set later.
BulkTaken taken_in(const NameSet &disk)
{
    return [disk](const std::string &path) { return disk.count(path) != 0; };
}

// One step in the form the tables use: renaming a to b reads "a>b". The line number and the kind
// of the step are left out, so comparing these texts does not check them.
std::string step_text(const BulkStep &s)
{
    return s.from + ">" + s.to;
}

// Keeps the order of the plan, so comparing with a table checks the sequence as well as the set of
// renames.
Names steps_of(const BulkPlan &plan)
{
    Names out;
    for (const BulkStep &s : plan.steps)
        out.push_back(step_text(s));
    return out;
}

// Runs the steps on a set of names; every step must find its source there
// and its target free, never replacing anything.
NameSet run_steps(const BulkPlan &plan, NameSet disk)
{
    // The set changes after each step, so a step such as b>a passes only when an earlier one has
    // moved a out of the way.
    for (const BulkStep &s : plan.steps) {
        // EXPECT and not ASSERT, because a fatal gtest check cannot stand in a function that
        // returns a value; after a bad step the loop goes on.
        EXPECT_TRUE(disk.count(s.from)) << "no source: " << step_text(s);
        EXPECT_FALSE(disk.count(s.to)) << "target in use: " << step_text(s);
        disk.erase(s.from);
        disk.insert(s.to);
    }
    return disk;
}

} // namespace

// A name must be vacated before it is taken. In the chain a to b, b to c, the step b>c runs first
// and frees b. A swap has no free end, so a is parked under .zel-bulk-0, b>a runs, and the parked
// file closes the cycle as b.
TEST(BulkRename, PlanOrdersChainsSwapsAndCycles)
{
    struct Case {
        const char *what;
        // The old names may carry a directory, the edited ones are bare: d/a edited to b becomes
        // d/b.
        Names old, edited;
        NameSet others;   // on disk besides the old names
        Names steps;
    } cases[] = {
        {"swap", {"a", "b"}, {"b", "a"}, {}, {"a>.zel-bulk-0", "b>a", ".zel-bulk-0>b"}},
        {"chain onto a free name", {"a", "b"}, {"b", "c"}, {}, {"b>c", "a>b"}},
        {"three in a circle", {"a", "b", "c"}, {"b", "c", "a"}, {},
         {"a>.zel-bulk-0", "c>a", "b>c", ".zel-bulk-0>b"}},
        {"a temporary name in use is passed over", {"a", "b"}, {"b", "a"}, {".zel-bulk-0"},
         {"a>.zel-bulk-1", "b>a", ".zel-bulk-1>b"}},
        {"in the entry's own directory", {"d/a", "d/b"}, {"b", "a"}, {},
         {"d/a>d/.zel-bulk-0", "d/b>d/a", "d/.zel-bulk-0>d/b"}},
        {"two swaps, an unchanged line and a plain rename", {"a", "b", "k", "c", "d", "x"},
         {"b", "a", "k", "d", "c", "y"}, {},
         {"x>y", "a>.zel-bulk-0", "b>a", ".zel-bulk-0>b", "c>.zel-bulk-1", "d>c", ".zel-bulk-1>d"}},
        {"same names in two directories", {"p/a", "q/a"}, {"b", "b"}, {}, {"p/a>p/b", "q/a>q/b"}},
    };
    for (const Case &c : cases) {
        // The planner sees the old names as taken too; it has to work out by itself which of them
        // become free.
        NameSet disk(c.old.begin(), c.old.end());
        disk.insert(c.others.begin(), c.others.end());
        BulkPlan plan = plan_bulk_rename(c.old, c.edited, taken_in(disk));
        EXPECT_EQ(steps_of(plan), c.steps) << c.what;
        EXPECT_TRUE(plan.failed.empty()) << c.what;
        // Every line ends under its new name, nothing else is touched.
        NameSet want = c.others;
        // plan.to has an entry for each line, also for an unchanged one such as k, whose name must
        // still be there at the end. It holds the full path, while the edited name lacks the
        // directory.
        for (size_t i = 0; i < c.old.size(); i++)
            want.insert(plan.to[i]);
        // Comparing whole sets also catches a temporary name left behind.
        EXPECT_EQ(run_steps(plan, disk), want) << c.what;
    }
}

// A refused line keeps its old name, and that name then blocks others: with c on disk, b to c
// fails, so b stays in use and a to b fails as well. Lines that do not depend on a failed one are
// still planned, as z>y in that case.
TEST(BulkRename, PlanFailsEveryRefusedLine)
{
    struct Failed {
        // Counted from 0, an index into the old and edited names.
        int line;
        BulkWhy why;
    };
    struct Case {
        const char *what;
        Names old, edited;
        NameSet others;
        // Compared position by position, so the failures must come in the order of the lines.
        std::vector<Failed> failed;
        Names steps;
    } cases[] = {
        {"empty name", {"a", "b"}, {"", "c"}, {}, {{0, BulkWhy::invalid}}, {"b>c"}},
        {"dot", {"a"}, {"."}, {}, {{0, BulkWhy::invalid}}, {}},
        {"dot dot", {"a"}, {".."}, {}, {{0, BulkWhy::invalid}}, {}},
        {"a slash", {"a"}, {"sub/a"}, {}, {{0, BulkWhy::invalid}}, {}},
        {"a zero byte", {"a"}, {std::string("x\0y", 3)}, {}, {{0, BulkWhy::invalid}}, {}},
        {"an existing name not being renamed", {"a", "b"}, {"taken", "c"}, {"taken"},
         {{0, BulkWhy::exists}}, {"b>c"}},
        {"the name of an unchanged line", {"a", "b"}, {"a", "a"}, {}, {{1, BulkWhy::exists}}, {}},
        {"the name of a line that failed", {"a", "b"}, {"", "a"}, {},
         {{0, BulkWhy::invalid}, {1, BulkWhy::exists}}, {}},
        {"a chain behind a taken name fails whole", {"a", "b", "z"}, {"b", "c", "y"}, {"c"},
         {{0, BulkWhy::exists}, {1, BulkWhy::exists}}, {"z>y"}},
        {"the same new name twice", {"a", "b", "c"}, {"x", "x", "d"}, {},
         {{0, BulkWhy::twice}, {1, BulkWhy::twice}}, {"c>d"}},
        {"a name left by a line given twice stays", {"a", "b", "c"}, {"x", "x", "a"}, {},
         {{0, BulkWhy::twice}, {1, BulkWhy::twice}, {2, BulkWhy::exists}}, {}},
        {"the same old name twice", {"a", "a"}, {"b", "c"}, {}, {{1, BulkWhy::twice}}, {"a>b"}},
        {"nothing changed", {"a", "b"}, {"a", "b"}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        // For the same old name given twice the set holds one entry, as a disk would; the first
        // line gets the rename and the second fails.
        NameSet disk(c.old.begin(), c.old.end());
        disk.insert(c.others.begin(), c.others.end());
        BulkPlan plan = plan_bulk_rename(c.old, c.edited, taken_in(disk));
        EXPECT_EQ(steps_of(plan), c.steps) << c.what;
        // Fatal, because the loop below indexes plan.failed by the expected count and would read
        // past the end of a shorter list.
        ASSERT_EQ(plan.failed.size(), c.failed.size()) << c.what;
        for (size_t i = 0; i < c.failed.size(); i++) {
            EXPECT_EQ(plan.failed[i].line, c.failed[i].line) << c.what;
            // Compared as int so that a mismatch prints plain numbers.
            EXPECT_EQ(int(plan.failed[i].why), int(c.failed[i].why)) << c.what;
        }
        // The result is not needed here; the checks inside show that what remains of a partly
        // refused plan still replaces nothing.
        run_steps(plan, disk);
    }
}

// A line feed ends a line and does not separate two: "a" and "a\n" both give one name, while
// "a\n\n" gives a second, empty one. Spaces and a carriage return stay part of the name.
TEST(BulkRename, LinesOfTheEditedText)
{
    struct Case {
        const char *text;
        Names lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {" a \r\n", {" a \r"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bulk_lines(c.text), c.lines) << c.text;
}

// A name with a line feed would read back as two lines and shift each later name against its file.
// The result is the index of such a name, or -1 when the text was made.
TEST(BulkRename, NamesTextRefusesALineFeed)
{
    std::string text;
    EXPECT_EQ(bulk_names_text({"a", "b c"}, text), -1);
    EXPECT_EQ(text, "a\nb c\n");
    // The same string is passed again, still holding the first list, to show that a refusal clears
    // it.
    EXPECT_EQ(bulk_names_text({"a", "two\nlines", "c"}, text), 1);
    EXPECT_EQ(text, "");
}

namespace {

class BulkFiles : public testing::Test {
protected:
    // Declared before dir, whose initializer reads its path; members are initialized in this
    // order.
    ScratchDir scratch{"zel-bulk-"};
    std::string dir = scratch.path() + "/";

    // A fatal failure here keeps gtest from running the test body, so no test works without its
    // directory.
    void SetUp() override { ASSERT_TRUE(scratch.made()); }

    // A rename leaves the inode number with the file, so it tells which file sits under a name
    // after the names have moved around.
    uint64_t inode(const std::string &name)
    {
        FileStatus st;
        EXPECT_EQ(plat_lstat((dir + name).c_str(), st), 0) << name;
        return st.ino;
    }

    // Takes bare names on both sides and puts the directory before the old ones only, as the
    // planner expects.
    BulkPlan plan(const Names &old, const Names &edited)
    {
        Names paths;
        for (const std::string &n : old)
            paths.push_back(dir + n);
        return plan_bulk_rename(paths, edited, [](const std::string &p) {
            return plat_exists(p.c_str()) != 0;
        });
    }
};

} // namespace

TEST_F(BulkFiles, CarriesOutACycleAndRecordsEachFile)
{
    write_file(dir + "a", "A");
    write_file(dir + "b", "B");
    write_file(dir + "c", "C");
    // Taken before the renames, since afterwards each of the two names belongs to the other file.
    uint64_t ino_a = inode("a"), ino_b = inode("b");
    BulkResult r = carry_out_bulk_rename(plan({"a", "b", "c"}, {"b", "a", "d"}));
    // Counts lines, not steps: the swap alone takes three steps for its two files.
    EXPECT_EQ(r.renamed, 3);
    EXPECT_TRUE(r.failed.empty());
    EXPECT_EQ(read_file(dir + "a"), "B");
    EXPECT_EQ(read_file(dir + "b"), "A");
    EXPECT_EQ(read_file(dir + "d"), "C");
    EXPECT_FALSE(plat_exists((dir + "c").c_str()));
    EXPECT_FALSE(plat_exists((dir + ".zel-bulk-0").c_str()));
    ASSERT_EQ(r.done.size(), 3u);
    for (const BulkRenamed &d : r.done) {
        // The file must be found at the recorded target now, so a record that ended at the
        // temporary name would fail here. The directory is cut off because inode() adds it again.
        EXPECT_EQ(d.ino, inode(d.to.substr(dir.size()))) << d.to;
        if (d.from == dir + "a") {
            EXPECT_EQ(d.ino, ino_a);
        }
        if (d.from == dir + "b") {
            EXPECT_EQ(d.ino, ino_b);
        }
    }
}

TEST_F(BulkFiles, ANameThatAppearsAfterPlanningIsNeverReplaced)
{
    write_file(dir + "a", "A");
    write_file(dir + "b", "B");
    BulkPlan p = plan({"a", "b"}, {"x", "y"});
    // Written between planning and carrying out: x was free when the plan was made, so only the
    // rename itself can notice it.
    write_file(dir + "x", "late");
    BulkResult r = carry_out_bulk_rename(p);
    EXPECT_EQ(r.renamed, 1);
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].line, 0);
    // The reason is system with an errno, not exists, which is what the planner gives for a name
    // it finds taken. The other line is still carried out.
    EXPECT_EQ(int(r.failed[0].why), int(BulkWhy::system));
    EXPECT_EQ(r.failed[0].err, EEXIST);
    EXPECT_EQ(read_file(dir + "x"), "late");
    EXPECT_EQ(read_file(dir + "a"), "A");
    EXPECT_EQ(read_file(dir + "y"), "B");
}

// A cycle whose closing rename fails: the file goes back to its old name,
// or stays under the temporary one (recorded) when that is taken too.
TEST(BulkRename, ACycleThatCannotCloseLosesNothing)
{
    struct Case {
        // Whether x is renamed to a while the first file is parked, which blocks its way back.
        bool old_taken;
        const char *a_at;
    } cases[] = {{false, "a"}, {true, ".t"}};
    for (const Case &c : cases) {
        ScratchDir own("zel-bulk-");
        ASSERT_TRUE(own.made());
        std::string dir = own.path() + "/";
        write_file(dir + "a", "A");
        write_file(dir + "c", "in the way");
        write_file(dir + "x", "X");
        BulkPlan p;
        // Both lists are indexed by line, and the third member of each step is that line number.
        p.from = {dir + "a", dir + "x"};
        p.to = {dir + "c", dir + "a"};
        p.steps.push_back({dir + "a", dir + ".t", 0, BulkStepKind::to_temp});
        if (c.old_taken)
            p.steps.push_back({dir + "x", dir + "a", 1, BulkStepKind::direct});
        p.steps.push_back({dir + ".t", dir + "c", 0, BulkStepKind::from_temp});
        BulkResult r = carry_out_bulk_rename(p);
        EXPECT_EQ(read_file(dir + c.a_at), "A") << c.a_at;
        EXPECT_EQ(read_file(dir + "c"), "in the way");
        ASSERT_EQ(r.failed.size(), 1u);
        EXPECT_EQ(r.failed[0].err, EEXIST);
        // Empty when the file is back under its old name, otherwise the full path where it now
        // lies.
        EXPECT_EQ(r.failed[0].left_at, c.old_taken ? dir + ".t" : "");
        // Searched for, since done may also hold the rename of x. The move to .t is recorded only
        // when the file stays there; a file that went back has nothing to undo.
        bool recorded = false;
        for (const BulkRenamed &d : r.done)
            recorded |= d.from == dir + "a" && d.to == dir + ".t";
        EXPECT_EQ(recorded, c.old_taken);
    }
}
