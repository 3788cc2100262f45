// Entry editing and the mount points menu through the real terminal: Tab
// opens the entry-edit menu, Right renames in place, W renames many in the
// external editor, J jumps to a point of the user's mount table.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <ctime>
#include <iterator>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Starts zel on a work directory that holds what setup made.
bool started(Tmux &t)
{
    // Up to five seconds are allowed for the first screen. On a timeout no key is sent, and the
    // caller's assertion prints what the terminal shows.
    if (!t.wait_for("Path:", 5000))
        return false;
    // The callers write their files after the Tmux constructor has launched the program, so the
    // first listing may predate them. The r key goes out before any caller waits for one of its
    // names.
    t.send_keys("r");
    return true;
}

// Each key is followed by a wait for the text it should bring up, because tmux delivers keys
// without waiting for the program to act on them.
TEST(E2eEntryEdit, TabOpensTheMenuAndItsAttributeBox)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    write_file(t.work() + "/alpha.txt", "a");
    ASSERT_TRUE(started(t)) << t.capture();
    ASSERT_TRUE(t.wait_for("alpha.txt")) << t.capture();
    t.send_keys("Tab");
    ASSERT_TRUE(t.wait_for("Edit entry: current file")) << t.capture();
    EXPECT_TRUE(t.wait_for("L Edit SymLink Reference")) << t.capture();
    t.send_keys("m");
    ASSERT_TRUE(t.wait_for("Attributes/Mode")) << t.capture();
    EXPECT_TRUE(t.wait_for("R Read-only")) << t.capture();
    t.send_keys("R Enter");
    // The status line has to be seen before the disk is checked, otherwise the mode could be read
    // before the change was made.
    ASSERT_TRUE(t.wait_for("Change attr/mode ok.")) << t.capture();
    // Masking leaves just the owner's write bit: 0644 & 0200 gives 0200, while 0444 & 0200 gives
    // 0. The other bits may depend on the umask and are not compared.
    EXPECT_EQ(fs::status(t.work() + "/alpha.txt").permissions() & fs::perms::owner_write,
              fs::perms::none);
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

TEST(E2eEntryEdit, RightRenamesTheCurrentEntry)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    write_file(t.work() + "/before", "b");
    ASSERT_TRUE(started(t)) << t.capture();
    ASSERT_TRUE(t.wait_for("before")) << t.capture();
    t.send_keys("Right");
    // End puts the cursor behind the old name, so the typed text is appended: "before" becomes
    // "before-after it". The blank also checks that a name with a space is taken whole.
    t.send_keys("End");
    t.send_text("-after it");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("RENAME: ok.")) << t.capture();
    EXPECT_TRUE(t.wait_for("before-after it")) << t.capture();
    // The old content under the new name, together with the old name being gone, tells a rename
    // from a copy or a newly made file.
    EXPECT_EQ(Tmux::read_file(t.work() + "/before-after it"), "b");
    EXPECT_FALSE(fs::exists(t.work() + "/before"));
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

TEST(E2eEntryEdit, ModifyTimeTypedWithAZeroPaddedDay)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    write_file(t.work() + "/old.txt", "o");
    ASSERT_TRUE(started(t)) << t.capture();
    ASSERT_TRUE(t.wait_for("old.txt")) << t.capture();
    t.send_keys("Tab");
    ASSERT_TRUE(t.wait_for("I Modify Time")) << t.capture();
    t.send_keys("i");
    ASSERT_TRUE(t.wait_for("PLEASE KEEP THE FORMAT!")) << t.capture();
    // The text has the 24-character layout of ctime(), except that ctime() pads a one-digit day
    // with a blank ("Jun  1") and here it is "01".
    t.send_text("Tue Jun 01 00:00:01 2021");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Time touch ok.")) << t.capture();
    struct tm want {};
    // tm_year counts from 1900 and tm_mon from 0, so 121 and 5 mean June 2021. Hour and minute
    // stay 0 from the initialiser.
    want.tm_year = 121;
    want.tm_mon = 5;
    want.tm_mday = 1;
    want.tm_sec = 1;
    // A negative value lets mktime() work out whether summer time applies. With 0 the expected
    // time could be an hour off in zones that have it in June.
    want.tm_isdst = -1;
    struct stat st {};
    ASSERT_EQ(stat((t.work() + "/old.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, mktime(&want));
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

TEST(E2eEntryEdit, JJumpsToAPointOfTheMountTable)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    // The directory inner exists only below place, so seeing it in the list later proves that the
    // jump went there.
    fs::create_directories(t.work() + "/place/inner");
    // One line in the usual mount table layout: device, mount point, type, options and two
    // numbers. Nothing is really mounted, the mount point is a plain directory.
    write_file(t.home() + "/_zel.mtb", "/dev/none " + t.work() + "/place ext4 rw 0 0\n");
    ASSERT_TRUE(started(t)) << t.capture();
    t.send_keys("j");
    ASSERT_TRUE(t.wait_for("Jump to mount-point (free/total) Ctrl+U=umount")) << t.capture();
    EXPECT_TRUE(t.wait_for("A | ")) << t.capture();
    t.send_keys("a");
    ASSERT_TRUE(t.wait_for("inner")) << t.capture();
    EXPECT_TRUE(t.wait_for("/place/")) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

// zel with an external editor (a script set in zel.cfg) that logs the mode
// and path of the file it is given and writes the text of "lines" over it.
// The program starts once the test has written the file "ready".
class BulkEditor {
public:
    // The shell loop holds the program back until start() has written the configuration.
    // ZEL_BINARY must be a string literal, as it is joined to the text at compile time.
    BulkEditor() : t("while [ ! -e ../ready ]; do sleep 0.02; done; " ZEL_BINARY) {}

    // Call this once the work files exist, since it lets the program run. It returns true when the
    // internal editor has been toggled and the main screen waited for, false if an expected screen
    // does not come up.
    bool start(const std::string &lines)
    {
        std::string script = own.path() + "/edit.sh";
        // The mode and path are logged before the names are overwritten, one per line, such as
        // "600" and then the path. The first redirection truncates the log, so it describes the
        // latest run only.
        write_file(script, "stat -c %a \"$1\" > '" + log() + "'\n"
                           "printf '%s\\n' \"$1\" >> '" + log() + "'\n"
                           "cat '" + own.path() + "/lines' > \"$1\"\n");
        write_file(own.path() + "/lines", lines);
        fs::create_directories(t.home() + "/_zel");
        write_file(t.home() + "/_zel/zel.cfg", "editor=sh " + script + " %f\n");
        // This must stay the last file written: it opens the gate, and the program may read
        // zel.cfg at once.
        write_file(t.dir() + "/ready", "");
        if (!t.wait_for("Mask: *"))
            return false;
        // The internal editor is on by default.
        t.send_keys("o");
        if (!t.wait_for("Options/Toggles"))
            return false;
        t.send_keys("I Enter");
        return t.wait_for("Mask: *");
    }

    // The names file as the editor saw it: its mode, and whether it is gone.
    std::string mode() { return first_line(Tmux::read_file(log())); }
    bool names_file_removed()
    {
        std::string text = Tmux::read_file(log());
        // If the editor did not run, the log is empty, find() gives npos and adding 1 wraps to 0.
        // The path is then empty and the result is false, so an editor that did not start cannot
        // pass as a removed file.
        std::string path = text.substr(text.find('\n') + 1);
        return !path.empty() && !fs::exists(first_line(path));
    }

    Tmux t;

private:
    // The script, its log and the new names live in a directory of their own, so they do not turn
    // up among the entries to be renamed.
    ScratchDir own{"zel-bulk-e2e-"};
    std::string log() const { return own.path() + "/log"; }
    static std::string first_line(const std::string &s) { return s.substr(0, s.find('\n')); }
};

TEST(E2eEntryEdit, WSwapsTwoNamesInTheExternalEditor)
{
    REQUIRE_TMUX();
    BulkEditor b;
    Tmux &t = b.t;
    ASSERT_TRUE(t.ok()) << t.error();
    write_file(t.work() + "/a", "A");
    write_file(t.work() + "/b", "B");
    write_file(t.work() + "/c", "C");
    ASSERT_TRUE(b.start("b\na\n")) << t.capture();
    // Space selects an entry and moves down, so a and b are selected. The editor's lines replace
    // them in that order: a becomes b and b becomes a.
    t.send_keys("Space Space Up w");
    ASSERT_TRUE(t.wait_for("Bulk rename: 2 renamed, 0 failed")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/a"), "B");
    EXPECT_EQ(Tmux::read_file(t.work() + "/b"), "A");
    EXPECT_EQ(Tmux::read_file(t.work() + "/c"), "C");
    // Three entries mean that no intermediate name used for the swap is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.work()), fs::directory_iterator()), 3);
    EXPECT_EQ(b.mode(), "600");
    EXPECT_TRUE(b.names_file_removed());
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

TEST(E2eEntryEdit, WNeverRenamesOntoAnotherExistingName)
{
    REQUIRE_TMUX();
    BulkEditor b;
    Tmux &t = b.t;
    ASSERT_TRUE(t.ok()) << t.error();
    write_file(t.work() + "/a", "A");
    write_file(t.work() + "/b", "B");
    write_file(t.work() + "/c", "C");
    ASSERT_TRUE(b.start("c\nd\n")) << t.capture();
    t.send_keys("Space Space w");
    // The new names are c for a and d for b. Since c exists and is not itself being renamed, that
    // pair fails, but the other is still carried out.
    ASSERT_TRUE(t.wait_for("Bulk rename: 1 renamed, 1 failed")) << t.capture();
    EXPECT_TRUE(t.wait_for("a -> c: the name exists")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/a"), "A");
    EXPECT_EQ(Tmux::read_file(t.work() + "/c"), "C");
    EXPECT_EQ(Tmux::read_file(t.work() + "/d"), "B");
    EXPECT_FALSE(fs::exists(t.work() + "/b"));
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

TEST(E2eEntryEdit, WRenamesNothingWhenALineIsMissing)
{
    REQUIRE_TMUX();
    BulkEditor b;
    Tmux &t = b.t;
    ASSERT_TRUE(t.ok()) << t.error();
    write_file(t.work() + "/a", "A");
    write_file(t.work() + "/b", "B");
    ASSERT_TRUE(b.start("x\n")) << t.capture();
    t.send_keys("Space Space w");
    // Two entries are selected and the editor leaves one line. Names are matched by position, so a
    // wrong count refuses the whole batch, even the pair a to x.
    ASSERT_TRUE(t.wait_for("Bulk rename: 2 names expected, 1 given")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/a"), "A");
    EXPECT_EQ(Tmux::read_file(t.work() + "/b"), "B");
    EXPECT_FALSE(fs::exists(t.work() + "/x"));
    // The names file has to go on this refused path too, not just after a rename.
    EXPECT_TRUE(b.names_file_removed());
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

} // namespace
