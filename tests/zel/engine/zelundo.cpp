// The undo log: what each operation left, the checks before an undo, the
// undo of renames, moves, the trash and made directories, the depth of the
// log and the kinds it never undoes.
#include "fixture.h"
#include "platform.h"
#include "zelbulk.h"
#include "zeltrash.h"
#include "zelundo.h"

#include "dkuti.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Carries out real renames, moves, trashings and directory makings in a scratch directory, records
// each in an UndoLog and lets undo_newest take it back. A record holds steps with the old path,
// the new path and the device and inode of the entry, which is how an undo can tell that something
// else now has the name. Between recording and undoing, the tests disturb the files and then
// compare contents and the reported outcome and name. Recording comes after the operation, except
// that the directories a make will add must be listed before it. An undo takes its record off the
// log whether it succeeds or is refused.
struct QuietHook : OpHook {};

class Undo : public testing::Test {
protected:
    ScratchDir scratch{"zelundo-"};
    // Copied from scratch, which therefore has to be declared first.
    std::string dir = scratch.path();
    EnvGuard home_guard{"HOME"};
    EnvGuard xdg_guard{"XDG_DATA_HOME"};
    UndoLog log;
    QuietHook hook;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.made());
        // Both variables point into the scratch directory, so the trash used here is not the
        // user's own.
        setenv("HOME", (dir + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        fs::create_directories(dir + "/home");
        fs::create_directories(dir + "/work/sub");
    }

    // Joins the text without tidying it, which the directory test needs to pass on paths such as
    // "x//y/./z/".
    std::string work(const std::string &name) const { return dir + "/work/" + name; }

    // What is at each path: its bytes, or "-" when nothing is there.
    static std::vector<std::string> contents(const std::vector<std::string> &paths)
    {
        std::vector<std::string> out;
        // The status of a link itself is asked for, so a dangling link counts as present.
        for (const std::string &p : paths)
            out.push_back(fs::exists(fs::symlink_status(p)) ? read_file(p) : "-");
        return out;
    }

    // A rename of a into b, recorded.
    void renamed(const std::string &a, const std::string &b)
    {
        write_file(work(a), "alpha");
        // A failed assertion leaves this helper only; the calling test goes on and fails later at
        // its own checks.
        ASSERT_EQ(plat_rename(work(a).c_str(), work(b).c_str()), 0);
        undo_record_one(log, UndoKind::rename, work(a), work(b));
    }
};

// An operation done and recorded: the entry went from `from` to `to`.
struct Done {
    std::string from, to;
};

// What happens to the entry between the operation and its undo.
enum class Change { none, other_inode, old_name_taken, gone };

// ---------------------------------------------------------------- the checks

TEST_F(Undo, OnlyWhatIsAsTheOperationLeftItIsUndone)
{
    auto do_rename = [&]() {
        Done d{work("a.txt"), work("b.txt")};
        write_file(d.from, "alpha");
        EXPECT_EQ(plat_rename(d.from.c_str(), d.to.c_str()), 0);
        undo_record_one(log, UndoKind::rename, d.from, d.to);
        return d;
    };
    auto do_move = [&]() {
        Done d{work("a.txt"), work("sub/a.txt")};
        write_file(d.from, "alpha");
        EXPECT_EQ(plat_rename(d.from.c_str(), d.to.c_str()), 0);
        undo_record_one(log, UndoKind::move, d.from, d.to);
        return d;
    };
    auto do_trash = [&]() {
        // The new path stays empty until trash_entry has told where the file ended up.
        Done d{work("a.txt"), ""};
        write_file(d.from, "alpha");
        TrashItem left;
        EXPECT_EQ(trash_entry(d.from.c_str(), left), 0);
        d.to = left.file_path;
        undo_record(log, UndoOp{UndoKind::trash, {undo_trash_step(left)}});
        return d;
    };
    const struct {
        const char *what;
        std::function<Done()> run;
        Change change;
        UndoOutcome outcome;
        // Picks the path expected in the result's name when the undo is refused. After a
        // successful undo that name is empty and this field is not looked at.
        bool names_old; // the reason names the old name, else the new one
    } cases[] = {
        {"rename as left", do_rename, Change::none, UndoOutcome::undone, false},
        {"rename, another inode", do_rename, Change::other_inode, UndoOutcome::changed, false},
        {"rename, old name taken", do_rename, Change::old_name_taken, UndoOutcome::changed, true},
        {"rename, gone", do_rename, Change::gone, UndoOutcome::changed, false},
        {"move as left", do_move, Change::none, UndoOutcome::undone, false},
        {"move, another inode", do_move, Change::other_inode, UndoOutcome::changed, false},
        {"move, old name taken", do_move, Change::old_name_taken, UndoOutcome::changed, true},
        {"move, gone", do_move, Change::gone, UndoOutcome::changed, false},
        // The trash's own name means nothing to the user: the reason names
        // where the entry came from.
        {"trash as left", do_trash, Change::none, UndoOutcome::undone, true},
        {"trash, another inode", do_trash, Change::other_inode, UndoOutcome::changed, true},
        {"trash, old name taken", do_trash, Change::old_name_taken, UndoOutcome::changed, true},
        {"trash, gone", do_trash, Change::gone, UndoOutcome::changed, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh log for each case, so the single record checked below is the one just made.
        log = UndoLog{};
        Done d = c.run();
        ASSERT_EQ(log.ops.size(), 1u);
        // Made before the old one goes, so that it cannot get its inode.
        if (c.change == Change::other_inode) {
            // Renaming over d.to keeps the path but puts another inode there, so a check by name
            // alone would not notice.
            write_file(d.to + ".new", "other");
            fs::rename(d.to + ".new", d.to);
        }
        if (c.change == Change::gone)
            fs::remove(d.to);
        if (c.change == Change::old_name_taken)
            write_file(d.from, "squatter");
        // Taken after the disturbance, so a refused undo is measured against the disturbed state.
        std::vector<std::string> before = contents({d.from, d.to});

        UndoResult r = undo_newest(log, hook);
        EXPECT_EQ(r.outcome, c.outcome);
        // Holds for refused undos too: the record is gone and a second try would not find it.
        EXPECT_TRUE(log.ops.empty());
        if (c.outcome == UndoOutcome::undone) {
            EXPECT_EQ(contents({d.from, d.to}), (std::vector<std::string>{"alpha", "-"}));
            EXPECT_EQ(r.name, "");
        } else {
            EXPECT_EQ(contents({d.from, d.to}), before) << "nothing changes";
            EXPECT_EQ(r.name, c.names_old ? d.from : d.to);
        }
        // Clears both places for the next case, which uses a.txt again. Removing a path that isn't
        // there is no error.
        fs::remove(d.from);
        fs::remove(d.to);
    }
}

TEST_F(Undo, UndoingAMoveToTheTrashTakesItsInfoFileToo)
{
    write_file(work("a.txt"), "alpha");
    TrashItem left;
    ASSERT_EQ(trash_entry(work("a.txt").c_str(), left), 0);
    undo_record(log, UndoOp{UndoKind::trash, {undo_trash_step(left)}});
    // Shows that the info file was there at first, so that its absence after the undo means
    // something.
    ASSERT_TRUE(fs::exists(left.info_path));
    EXPECT_EQ(undo_newest(log, hook).outcome, UndoOutcome::undone);
    EXPECT_EQ(read_file(work("a.txt")), "alpha");
    EXPECT_FALSE(fs::exists(left.info_path));
}

TEST_F(Undo, ASwapOfTwoNamesIsUndone)
{
    write_file(work("a"), "alpha");
    write_file(work("b"), "beta");
    BulkPlan plan = plan_bulk_rename({work("a"), work("b")}, {"b", "a"}, [](const std::string &p) {
        return fs::exists(fs::symlink_status(p));
    });
    BulkResult done = carry_out_bulk_rename(plan);
    ASSERT_EQ(done.renamed, 2);
    ASSERT_EQ(contents({work("a"), work("b")}), (std::vector<std::string>{"beta", "alpha"}));
    UndoOp op{UndoKind::rename, {}};
    // Each step's old name is now held by the other step's entry: a contains beta and b contains
    // alpha. The undo has to see the two steps together, or it would refuse because the old names
    // are taken.
    for (const BulkRenamed &r : done.done)
        op.steps.push_back(UndoStep{r.from, r.to, r.dev, r.ino, {}});
    undo_record(log, op);

    EXPECT_EQ(undo_newest(log, hook).outcome, UndoOutcome::undone);
    EXPECT_EQ(contents({work("a"), work("b")}), (std::vector<std::string>{"alpha", "beta"}));
    // Counts a, b and the directory sub, which makes 3. A swap has to pass through a third name,
    // and one left behind would make it 4.
    int names = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir + "/work"))
        names++;
    EXPECT_EQ(names, 3) << "no temporary name is left";
}

TEST_F(Undo, AnOperationOfManyEntriesIsUndoneWholeOrNotAtAll)
{
    UndoOp op{UndoKind::move, {}};
    for (const char *n : {"a", "b", "c"}) {
        // Each file contains its own name, so the contents show which entry is where.
        write_file(work(n), n);
        ASSERT_EQ(plat_rename(work(n).c_str(), work(std::string("sub/") + n).c_str()), 0);
        UndoStep step;
        ASSERT_TRUE(undo_step_of(work(n), work(std::string("sub/") + n), step));
        op.steps.push_back(step);
    }
    undo_record(log, op);
    // Recorded twice because the refused undo uses up one record; the second serves the try after
    // the obstacle is gone.
    undo_record(log, op);
    write_file(work("c"), "new c");
    UndoResult r = undo_newest(log, hook);
    EXPECT_EQ(r.outcome, UndoOutcome::changed);
    EXPECT_EQ(r.name, work("c"));
    // Nothing stands in the way of a and b, yet they stay in sub. All steps are checked before the
    // first one is carried out.
    EXPECT_EQ(contents({work("a"), work("b"), work("sub/a"), work("sub/b")}),
              (std::vector<std::string>{"-", "-", "a", "b"}));

    fs::remove(work("c"));
    EXPECT_EQ(undo_newest(log, hook).outcome, UndoOutcome::undone);
    EXPECT_EQ(contents({work("a"), work("b"), work("c"), work("sub/c")}),
              (std::vector<std::string>{"a", "b", "c", "-"}));
}

TEST_F(Undo, MadeDirectoriesGoWhileTheyAreEmpty)
{
    std::string top = work("x");
    // The missing directories are listed from the outermost inwards. In "x/y/../w" y counts, since
    // making the path creates it on the way. In "sub/../sub/n" the part that exists keeps its
    // spelling, dots included.
    const struct {
        const char *path;
        std::vector<std::string> missing;
    } cases[] = {
        {"x//y/./z/", {top, top + "/y", top + "/y/z"}},
        {"x/y/../w", {top, top + "/y", top + "/w"}},
        {"sub/../sub/n", {work("sub/../sub/n")}},
        {"sub", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(undo_missing_dirs(work(c.path)), c.missing) << c.path;
    EXPECT_TRUE(undo_missing_dirs("relative/x").empty());

    // Has to run before make_path, because afterwards nothing on the path is missing.
    std::vector<std::string> missing = undo_missing_dirs(work("x//y/./z/"));
    ASSERT_EQ(make_path(work("x//y/./z/").c_str(), 0777), 0);
    UndoOp op{UndoKind::make_dir, {}};
    undo_add_made_dirs(op, missing);
    ASSERT_EQ(op.steps.size(), 3u);
    undo_record(log, op);
    // The second record again stands in for the one lost to the refused undo below.
    undo_record(log, op);

    write_file(top + "/y/kept", "k");
    UndoResult r = undo_newest(log, hook);
    EXPECT_EQ(r.outcome, UndoOutcome::changed);
    // The name is y, which holds a file that the operation didn't make. The directory z inside y
    // is part of the operation and doesn't count as content, and although empty it stays too.
    EXPECT_EQ(r.name, top + "/y");
    EXPECT_TRUE(fs::is_directory(top + "/y/z"));

    fs::remove(top + "/y/kept");
    // Succeeds only by going from the inside out, since x and y are not empty until z is gone.
    EXPECT_EQ(undo_newest(log, hook).outcome, UndoOutcome::undone);
    EXPECT_FALSE(fs::exists(top));
    EXPECT_TRUE(fs::is_directory(work("sub"))) << "what was there before stays";
}

// ---------------------------------------------------------------- the log

TEST_F(Undo, TheLogKeepsTheNewestTwenty)
{
    for (int i = 0; i < 25; i++)
        renamed(numbered("f", i), numbered("g", i));
    // The 25 renames push out the five oldest, 0 to 4, which leaves 5 to 24.
    EXPECT_EQ(log.ops.size(), UNDO_DEPTH);
    for (int i = 24; i >= 5; i--) {
        UndoResult r = undo_newest(log, hook);
        ASSERT_EQ(r.outcome, UndoOutcome::undone) << i;
        // The result carries the operation it undid, so the order can be checked: the newest comes
        // first.
        EXPECT_EQ(r.op.steps.at(0).from, work(numbered("f", i)));
        EXPECT_TRUE(fs::exists(work(numbered("f", i))));
    }
    EXPECT_EQ(undo_newest(log, hook).outcome, UndoOutcome::empty);
    for (int i = 0; i < 5; i++)
        EXPECT_TRUE(fs::exists(work(numbered("g", i)))) << "older than the log: stays renamed";
}

TEST_F(Undo, CopiesErasesAndMovesAcrossAreNotUndoneButSaySo)
{
    for (UndoKind kind : {UndoKind::copy, UndoKind::erase, UndoKind::move_across}) {
        log = UndoLog{};
        renamed("a", "b");
        // These kinds are kept in the log without any steps, while a rename or make_dir without
        // steps is dropped.
        undo_record(log, UndoOp{kind, {}});
        UndoResult r = undo_newest(log, hook);
        EXPECT_EQ(r.outcome, UndoOutcome::not_undone);
        // The kind comes back with the refusal, so a caller can say what it was that can't be
        // undone.
        EXPECT_EQ(r.op.kind, kind);
        EXPECT_TRUE(fs::exists(work("b"))) << "the older rename is not reached";
        // Said once: the next undo reaches the one before.
        EXPECT_EQ(undo_newest(log, hook).outcome, UndoOutcome::undone);
        EXPECT_EQ(read_file(work("a")), "alpha");
        fs::remove(work("a"));
    }
}

TEST_F(Undo, AnOperationThatChangedNothingIsNotRecorded)
{
    undo_record(log, UndoOp{UndoKind::rename, {}});
    undo_record(log, UndoOp{UndoKind::make_dir, {}});
    // Nothing exists at either path, so there is no entry to make a step from and the log stays
    // empty.
    undo_record_one(log, UndoKind::move, work("nothing"), work("sub/nothing"));
    EXPECT_TRUE(log.ops.empty());
    EXPECT_EQ(undo_newest(log, hook).outcome, UndoOutcome::empty);
}

} // namespace
