// The real program in an 80x25 terminal: the first screen, moving,
// selecting, directories, sorting, masks, columns, help, the path prompt and
// its history, and the ways out.
#include "tmux.h"

#include "platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The program waits for the fixture (the file "ready" beside the work
// directory), writes its pid, and hands its directory to ZEL_LASTDIR.
std::string zel_command()
{
    // The loop holds the program back until start() makes the file. The inner sh writes its own
    // pid and then becomes the program through exec, which keeps the pid, so zel.pid names the
    // program itself and a signal sent there reaches it.
    return "while [ ! -e ../ready ]; do sleep 0.02; done; "
           "ZEL_LASTDIR=\"$PWD/../lastdir\" sh -c 'echo $$ > ../zel.pid; exec \"$0\"' " ZEL_BINARY;
}

class Browse : public testing::Test {
protected:
    void SetUp() override { REQUIRE_TMUX(); }

    // The size is what the list shows and sorts by; the content does not matter. Size 0 still
    // creates the file, which is all start() needs.
    static void write_file(const std::string &path, size_t size)
    {
        std::ofstream f(path, std::ios::binary);
        f << std::string(size, 'x');
    }

    // The command goes through a shell, so callers put paths in single quotes. A failed ASSERT
    // returns from this helper only, and the calling test runs on.
    static void sh(const std::string &cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }

    static void start(Tmux &t) { write_file(t.dir() + "/ready", 0); }

    // Rows count from 1, as on the screen. Each call takes a new capture, so two calls may see
    // different screens; wait for a settled screen before comparing several rows.
    static std::string row(Tmux &t, int y)
    {
        std::istringstream in(t.capture());
        std::string line;
        for (int i = 0; i < y && std::getline(in, line); i++) {
        }
        return line;
    }

    // Polls until row y reads text (trailing spaces ignored).
    static bool wait_row(Tmux &t, int y, const std::string &text, int ms = 5000)
    {
        std::string want = text;
        while (!want.empty() && want.back() == ' ')
            want.pop_back();
        // Only the sleeps are counted, so the real limit is longer by the time the captures take.
        // The first look comes at once, and with 5000 ms there are at most 251 looks.
        for (int waited = 0; waited <= ms; waited += 20) {
            std::string got = row(t, y);
            while (!got.empty() && got.back() == ' ')
                got.pop_back();
            if (got == want)
                return true;
            Tmux::sleep_ms(20);
        }
        return false;
    }

    // The callers read this after wait_exit(), when the program has had its chance to write the
    // directory it left in.
    static std::string last_dir(Tmux &t) { return Tmux::read_file(t.dir() + "/lastdir"); }

    // Polls until the screen no longer holds text.
    static bool wait_gone(Tmux &t, const std::string &text, int ms = 5000)
    {
        for (int waited = 0; waited <= ms; waited += 20) {
            if (t.capture().find(text) == std::string::npos)
                return true;
            Tmux::sleep_ms(20);
        }
        return false;
    }

    // Starts the program and enters the subdirectory "sub" of its start
    // directory.
    static void start_in_sub(Tmux &t)
    {
        sh("mkdir '" + t.work() + "/sub'");
        start(t);
        // With "sub" as the single entry the cursor already stands on it, so Enter opens it.
        // Callers wrap this helper in ASSERT_NO_FATAL_FAILURE, since its own ASSERTs do not end
        // the test.
        ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
        t.send_keys("Enter");
        ASSERT_TRUE(t.wait_for("Path: " + t.work() + "/sub/")) << t.capture();
    }
};

// Right-aligns s in w cells, as the list does with its columns, and cuts longer text at the end:
// fit("42", 14) gives twelve spaces and 42. The cut comes first, so w - s.size() cannot go below
// zero.
std::string fit(std::string s, size_t w)
{
    if (s.size() > w)
        s.resize(w);
    return std::string(w - s.size(), ' ') + s;
}

TEST_F(Browse, FirstScreenHelpAndQuit)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    sh("mkdir '" + w + "/sub' && touch -d '2020-01-02 03:04:05' '" + w + "/sub'");
    write_file(w + "/alpha.txt", 1234567);
    write_file(w + "/beta.c", 42);
    write_file(w + "/run.sh", 7);
    // The modes are set after the files are written, because a file of mode 444 could no longer be
    // opened for writing by an ordinary user. 755 shows as type "**", 444 as the R among the
    // flags.
    sh("chmod 755 '" + w + "/run.sh' && chmod 444 '" + w + "/beta.c'");
    // The times are set last, since writing would move them again; the fixed date makes the whole
    // row predictable.
    sh("touch -d '2020-01-02 03:04:05' '" + w + "/alpha.txt' '" + w + "/beta.c' '" + w + "/run.sh'");
    start(t);

    // The names come from the account that runs the test, cut or padded to the eight cells of
    // their columns.
    std::string owner = fit(plat_user_name(plat_uid()), 8);
    std::string group = fit(plat_group_name(plat_gid()), 8);
    auto entry = [&](const char *mode, const char *size, const char *type, const char *mark,
                     const char *name) {
        return std::string(mode) + " " + owner + " " + group + " Jan 02  2020 " + fit(size, 14) +
               " " + type + mark + " " + name;
    };
    // Waiting for the complete first row lets the checks below read the screen without polling.
    // The list starts on row 4.
    ASSERT_TRUE(wait_row(t, 4, entry("D---------", "[DIR]", "[]", ">>", "sub"))) << t.capture();
    EXPECT_EQ(row(t, 1), "Mask: *" + std::string(52, ' ') + "ZEL 3.01 <H> for help");
    EXPECT_EQ(row(t, 2), "Path: " + w + "/");
    // The counter takes the last 14 of 79 cells, which leaves 65 for the titles and cuts NAME to
    // NAM.
    EXPECT_EQ(row(t, 3), "DV----RHSA    OWNER    GROUP MODIFY  TiME           SiZE TP  #NAM"
                         "    1 of     4");
    EXPECT_EQ(row(t, 5), entry("----------", "1,234,567", "--", "  ", "alpha.txt"));
    EXPECT_EQ(row(t, 6), entry("------R---", "42", "--", "  ", "beta.c"));
    EXPECT_EQ(row(t, 7), entry("----------", "7", "**", "  ", "run.sh"));
    // Four entries fill rows 4 to 7; the rest of the list area, down to row 21, shows "~".
    EXPECT_EQ(row(t, 8), "~");
    EXPECT_EQ(row(t, 21), "~");
    // The comparison stops after "Free :" because the number behind it depends on the disk.
    EXPECT_EQ(row(t, 22).substr(0, 29), "Select :            0  Free :");
    EXPECT_NE(row(t, 23).find("U: " + plat_user_name(plat_uid()) + "."), std::string::npos);
    EXPECT_EQ(row(t, 24), std::string(35, ' ') + "ZEL v3.01");
    EXPECT_NE(row(t, 25).find("target: Linux/"), std::string::npos);

    t.send_keys("H");
    ASSERT_TRUE(t.wait_for("ZEL Help ( PageUp/PageDown to scroll )")) << t.capture();
    EXPECT_TRUE(t.wait_for("*keypad -- Navigation keys"));
    t.send_keys("Escape");
    // Row 24 held the version text before the help was opened; it is blank once the list is back,
    // which serves as the sign that the help has closed.
    ASSERT_TRUE(wait_row(t, 24, "")) << t.capture();
    EXPECT_EQ(t.capture().find("ZEL Help"), std::string::npos);

    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(last_dir(t), w);
}

TEST_F(Browse, MovingSelectingDirectoriesSortingMasksAndColumns)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    for (int i = 0; i < 100; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%03d.%s", i, i % 10 == 0 ? "c" : "txt");
        // File number i has i + 1 bytes, so no two sizes are equal and the order by size is the
        // order by number. Every tenth file, ten in all, ends in .c.
        write_file(w + name, i + 1);
    }
    sh("mkdir '" + w + "/sub' '" + w + "/subway' && touch '" + w + "/sub/inner'");
    start(t);
    ASSERT_TRUE(t.wait_for("    1 of   102")) << t.capture();

    t.send_keys("Down Down");
    // The two directories come first, so the third entry is f000.c, and entry n of an unscrolled
    // list stands on row n + 3.
    ASSERT_TRUE(t.wait_for("    3 of   102")) << t.capture();
    EXPECT_NE(row(t, 6).find(">> f000.c"), std::string::npos);
    t.send_keys("Up PageDown");
    // Entry 18 is the last one of the 18-row page. Less the two directories it is the 16th file,
    // f015.
    ASSERT_TRUE(t.wait_for("   18 of   102")) << t.capture();
    EXPECT_NE(row(t, 21).find(">> f015.txt"), std::string::npos);
    t.send_keys("End");
    ASSERT_TRUE(t.wait_for("  102 of   102")) << t.capture();
    EXPECT_NE(row(t, 21).find(">> f099.txt"), std::string::npos);

    // Space selects the entry and moves on; the info lines follow.
    t.send_keys("Home Down Down Space Space");
    // The two selected files are f000.c with 1 byte and f001.txt with 2, hence the size of 3. The
    // cursor has moved on to f002.txt.
    ASSERT_TRUE(t.wait_for("Select :            2")) << t.capture();
    EXPECT_NE(row(t, 23).find("SelSize:            3"), std::string::npos) << t.capture();
    EXPECT_NE(row(t, 6).find("  #f000.c"), std::string::npos);
    EXPECT_NE(row(t, 8).find(">> f002.txt"), std::string::npos);

    // Into a directory and back: the cursor lands on it.
    t.send_keys("Home Enter");
    // The closing slash keeps this from matching "/subway/" as well.
    ASSERT_TRUE(t.wait_for("Path: " + w + "/sub/")) << t.capture();
    EXPECT_NE(row(t, 4).find(">> inner"), std::string::npos);
    t.send_keys("BSpace");
    ASSERT_TRUE(t.wait_for("    1 of   102")) << t.capture();
    t.send_keys("Down Enter");
    ASSERT_TRUE(t.wait_for("Path: " + w + "/subway/")) << t.capture();
    t.send_keys("-");
    // Returning from the second directory must give 2; a cursor merely set back to the top would
    // pass the first return but not this one.
    ASSERT_TRUE(t.wait_for("    2 of   102")) << t.capture();
    EXPECT_NE(row(t, 5).find(">> subway"), std::string::npos);

    // Arrange by size, descending.
    t.send_keys("a");
    ASSERT_TRUE(t.wait_for("Arrange")) << t.capture();
    t.send_keys("s");
    ASSERT_TRUE(t.wait_for("D Descending")) << t.capture();
    t.send_keys("d");
    // The minus before SiZE marks the descending order. The directories keep rows 4 and 5, so the
    // largest file, f099.txt with 100 bytes, is on row 6.
    ASSERT_TRUE(t.wait_for("-SiZE")) << t.capture();
    EXPECT_NE(row(t, 6).find("f099.txt"), std::string::npos) << t.capture();
    EXPECT_NE(row(t, 7).find("f098.txt"), std::string::npos);

    // The mask prompt sits on row 1.
    t.send_keys("F");
    t.send_text("*.c");
    t.send_keys("Enter");
    // Ten .c files match, and the two directories stay listed whatever the mask, which makes 12.
    // The order by size still holds, so f090.c leads the files.
    ASSERT_TRUE(t.wait_for("    1 of    12")) << t.capture();
    EXPECT_EQ(row(t, 1).substr(0, 10), "Mask: *.c ");
    EXPECT_NE(row(t, 6).find("f090.c"), std::string::npos);

    // Columns: all off but the type, then long names, then all on.
    t.send_keys("1 2 3 4 5");
    // With the other columns gone the row still has 79 cells: 9 for the titles, 56 blanks and 14
    // for the counter.
    ASSERT_TRUE(wait_row(t, 3, "TP  #NAME" + std::string(56, ' ') + "    1 of    12")) << t.capture();
    t.send_keys(">");
    ASSERT_TRUE(t.wait_for("TP  #NAME    ( long name view )")) << t.capture();
    // The second ">" leaves the long name view again, and 8 brings all columns back.
    t.send_keys("> 8");
    ASSERT_TRUE(t.wait_for("DV----RHSA    OWNER    GROUP MODIFY  TiME          -SiZE TP")) << t.capture();

    t.send_keys("x");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(last_dir(t), w);
}

TEST_F(Browse, PathPromptHistoryEscapeAndSignal)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    sh("mkdir -p '" + w + "/deep/er' '" + w + "/deep/est' '" + w + "/other'");
    start(t);
    ASSERT_TRUE(t.wait_for("    1 of     2")) << t.capture();

    // D with Tab completion: one candidate, then a shared part and the menu.
    t.send_keys("d");
    ASSERT_TRUE(t.wait_for("ChDir to? (TAB, PageUp, PageDown, ^X, ^A)")) << t.capture();
    t.send_text("de");
    // Only "deep" begins with "de", so Tab completes it with its slash. Inside it "er" and "est"
    // share just the "e", so Tab adds nothing there and the next one opens the menu.
    t.send_keys("Tab");
    ASSERT_TRUE(wait_row(t, 25, "deep/")) << t.capture();
    t.send_keys("e Tab");
    ASSERT_TRUE(wait_row(t, 25, "deep/e")) << t.capture();
    t.send_keys("Tab");
    ASSERT_TRUE(t.wait_for("Complete..")) << t.capture();
    t.send_keys("Down Enter");
    ASSERT_TRUE(wait_row(t, 25, "deep/est/")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Path: " + w + "/deep/est/")) << t.capture();

    // Alt+D: the work paths left, newest first.
    t.send_keys("Escape d");
    // Escape followed at once by a letter is how a terminal sends Alt with that letter.
    ASSERT_TRUE(t.wait_for("ChDir History")) << t.capture();
    EXPECT_TRUE(t.wait_for("1 " + w + "/"));
    t.send_keys("1");
    // The line end matters: without it the text would already match the old path, which begins
    // with the same directory.
    ASSERT_TRUE(t.wait_for("Path: " + w + "/\n")) << t.capture();

    // Escape asks; Escape in the menu stays.
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("Exit ZEL?")) << t.capture();
    t.send_keys("Escape");
    // A text that should vanish cannot be waited for with wait_for(), so the test allows a fixed
    // time.
    Tmux::sleep_ms(200);
    EXPECT_EQ(t.capture().find("Exit ZEL?"), std::string::npos) << t.capture();

    // A terminating signal saves the state and ends with 200.
    std::string pid = Tmux::read_file(t.dir() + "/zel.pid");
    ASSERT_FALSE(pid.empty());
    // The pid still carries the newline that echo wrote, so it has to stay last in the command.
    sh("kill -TERM " + pid);
    EXPECT_EQ(t.wait_exit(), 200);
    std::string hst = Tmux::read_file(t.home() + "/_zel/zel.hst");
    // One record holds the directory as an absolute path, the other the text as it was typed at
    // the prompt.
    EXPECT_NE(hst.find("     140," + w + "/deep/est/"), std::string::npos) << hst;
    EXPECT_NE(hst.find("     130,deep/est/\n"), std::string::npos) << hst;
}

TEST_F(Browse, EscapeMenuQuitsToTheWorkPath)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    ASSERT_NO_FATAL_FAILURE(start_in_sub(t));
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("Q Quit (to work path)")) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
    // Quitting by the menu ends in the directory of the list, not in the one the program started
    // from.
    EXPECT_EQ(last_dir(t), w + "/sub");
}

// Alt+X leaves at once (no question) into the directory ZEL was started
// in, wherever the list is.
TEST_F(Browse, AltXLeavesToTheStartDirectoryWithoutAsking)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    // The list has to be elsewhere than the start directory, or leaving by Alt+X would give the
    // same result as q.
    ASSERT_NO_FATAL_FAILURE(start_in_sub(t));
    t.send_keys("Escape x");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
    EXPECT_EQ(t.capture().find("Exit ZEL?"), std::string::npos);
    EXPECT_EQ(last_dir(t), w);
}

// In the real terminal: the list beneath the exit menu follows the
// terminal's size while the menu waits, and the menu still answers.
TEST_F(Browse, ResizeUnderTheExitMenuRedrawsTheList)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    sh("cd '" + w + "' && for i in 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25; do touch f$i; done");
    start(t);
    ASSERT_TRUE(t.wait_for("    1 of    16")) << t.capture();
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("Q Quit (to work path)")) << t.capture();
    t.resize(40, 10);
    ASSERT_TRUE(t.wait_for("Select :")) << t.capture();
    t.resize(80, 25);
    // Sixteen entries cannot fit in ten rows, so f25 shows only after the list has been drawn for
    // the full size again. It is the 16th entry and belongs on row 19.
    ASSERT_TRUE(t.wait_for(" f25")) << t.capture();
    std::string last = row(t, 19);
    // Takes the last three characters that are not blank, so the row must end with the name.
    EXPECT_EQ(last.substr(last.find_last_not_of(' ') - 2, 3), "f25") << t.capture();
    EXPECT_EQ(row(t, 22).substr(0, 8), "Select :") << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(last_dir(t), w);
}

// Another process creates, removes and renames entries while the list is
// shown: each change shows by itself, the cursor staying on its entry (on
// the next one when its own went).
TEST_F(Browse, LiveRefreshFollowsChangesMadeFromOutside)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    sh("cd '" + w + "' && touch a.txt c.txt e.txt g.txt");
    start(t);
    ASSERT_TRUE(t.wait_for("    1 of     4")) << t.capture();
    t.send_keys("Down Down");
    ASSERT_TRUE(t.wait_for("    3 of     4")) << t.capture();

    sh("touch '" + w + "/b.txt'");
    ASSERT_TRUE(t.wait_for("    4 of     5")) << t.capture();
    EXPECT_NE(row(t, 7).find(">> e.txt"), std::string::npos) << t.capture();
    EXPECT_NE(row(t, 5).find(" b.txt"), std::string::npos) << t.capture();

    sh("rm '" + w + "/a.txt'");
    ASSERT_TRUE(t.wait_for("    3 of     4")) << t.capture();
    EXPECT_NE(row(t, 6).find(">> e.txt"), std::string::npos) << t.capture();
    EXPECT_EQ(t.capture().find("a.txt"), std::string::npos) << t.capture();

    sh("mv '" + w + "/e.txt' '" + w + "/f.txt'");
    ASSERT_TRUE(t.wait_for(" f.txt")) << t.capture();
    EXPECT_NE(row(t, 7).find(">> g.txt"), std::string::npos) << t.capture();
    EXPECT_TRUE(t.wait_for("    4 of     4")) << t.capture();

    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// The work path moved away, then removed, from outside: each time the list
// goes to the nearest parent that is still there and says why.
TEST_F(Browse, LiveRefreshLeavesAWorkPathRemovedFromOutside)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    sh("mkdir -p '" + w + "/deep/sub' && touch '" + w + "/deep/sub/x'");
    start(t);
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Path: " + w + "/deep/")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Path: " + w + "/deep/sub/")) << t.capture();

    sh("mv '" + w + "/deep/sub' '" + w + "/moved'");
    ASSERT_TRUE(t.wait_for("Directory removed: " + w + "/deep/sub/")) << t.capture();
    EXPECT_TRUE(wait_row(t, 2, "Path: " + w + "/deep/")) << t.capture();
    EXPECT_TRUE(t.wait_for("*** No files found ***")) << t.capture();

    sh("rm -r '" + w + "/deep'");
    ASSERT_TRUE(t.wait_for("Directory removed: " + w + "/deep/")) << t.capture();
    EXPECT_TRUE(wait_row(t, 2, "Path: " + w + "/")) << t.capture();
    EXPECT_TRUE(t.wait_for(">> moved")) << t.capture();

    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(last_dir(t), w);
}

// AutoRefresh=off in zel.cfg: the list stays as read until R. A value that
// is neither on nor off is named on the status line and changes nothing.
TEST_F(Browse, AutoRefreshOffLeavesTheListAsRead)
{
    for (const char *value : {"off", "maybe"}) {
        Tmux t(zel_command());
        ASSERT_TRUE(t.ok()) << t.error();
        std::string w = t.work();
        sh("mkdir -p '" + t.home() + "/_zel' && echo 'AutoRefresh=" + value + "' > '" + t.home() +
           "/_zel/zel.cfg' && touch '" + w + "/a'");
        start(t);
        ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
        sh("touch '" + w + "/b'");
        if (std::string(value) == "maybe") {
            EXPECT_TRUE(t.wait_for("zel.cfg: AutoRefresh=maybe is not on or off, AutoRefresh stays on"))
                << t.capture();
            EXPECT_TRUE(t.wait_for("    1 of     2")) << t.capture();
        } else {
            // Long enough for a refresh to have shown it, were one made.
            Tmux::sleep_ms(1500);
            t.send_keys("End");
            ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
            t.send_keys("r");
            EXPECT_TRUE(t.wait_for("    1 of     2")) << t.capture();
        }
        t.send_keys("q");
        EXPECT_EQ(t.wait_exit(), 0);
    }
}

// In a narrow terminal the list leaves columns out until the name gets
// 16 cells: at 62 columns every name still shows whole, and the header
// follows the rows.
TEST(NarrowTerminal, KeepsTheNamesVisible)
{
    REQUIRE_TMUX();
    TmuxOptions o;
    o.width = 62;
    // There is no gate here: the shell makes the file first and starts the program only if that
    // worked.
    Tmux t(std::string("touch sixteen-chars-a.txt && ") + ZEL_BINARY, o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("sixteen-chars-a", 10000)) << t.capture();
    std::string screen = t.capture();
    // The owner column is given up while the size column stays, so columns go one after another
    // and not all together.
    EXPECT_EQ(screen.find("OWNER"), std::string::npos) << screen;
    EXPECT_NE(screen.find("SiZE"), std::string::npos) << screen;
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

// ModeColumn=unix in zel.cfg: the mode column as ls -l shows it, under
// "PERMISSION", for every kind of entry.
TEST_F(Browse, UnixModeColumnShowsTheModeBits)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    sh("mkdir -p '" + t.home() + "/_zel' && printf 'ModeColumn=unix\\n' > '" + t.home() + "/_zel/zel.cfg'");
    sh("cd '" + w + "' && mkdir dir && chmod 750 dir && touch file && chmod 640 file && ln -s file link"
       " && mkfifo pipe && chmod 600 pipe && touch suid && chmod 4755 suid && touch sticky && chmod 1644 sticky");
    start(t);
    ASSERT_TRUE(t.wait_for("    1 of     6")) << t.capture();
    EXPECT_EQ(row(t, 3).substr(0, 11), "PERMISSION ") << t.capture();
    struct Case {
        int y;
        const char *mode, *name;
    } cases[] = {
        {4, "drwxr-x---", "dir"},  {5, "-rw-r-----", "file"}, {6, "lrwxrwxrwx", "link"},
        {7, "prw-------", "pipe"}, {8, "-rw-r--r-T", "sticky"}, {9, "-rwsr-xr-x", "suid"},
    };
    for (const Case &c : cases) {
        std::string r = row(t, c.y);
        EXPECT_EQ(r.substr(0, 11), std::string(c.mode) + " ") << c.name << "\n" << t.capture();
        EXPECT_NE(r.find(std::string(" ") + c.name), std::string::npos) << c.name << "\n" << t.capture();
    }
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

} // namespace

// ---- the mouse ------------------------------------------------------------------

// The terminal types whose mouse reports the terminal library decodes itself
// (xterm's entry names the extended form) and whose reports reach the
// program's own decoder (tmux's entry knows only the first form).
class MouseOnTheList : public Browse, public testing::WithParamInterface<const char *> {
protected:
    TmuxOptions options(int width = 80)
    {
        TmuxOptions o;
        o.term = GetParam();
        o.width = width;
        return o;
    }

    static void files(Tmux &t)
    {
        for (int i = 0; i < 10; i++)
            write_file(t.work() + "/f00" + std::to_string(i), i + 1);
        sh("mkdir '" + t.work() + "/sub'");
    }
};

// Past column 223, where the first form of report ends: 250 columns.
TEST_P(MouseOnTheList, ClickRightClickWheelHeadAndDoubleClick)
{
    Tmux t(zel_command(), options(250));
    ASSERT_TRUE(t.ok()) << t.error();
    files(t);
    start(t);
    ASSERT_TRUE(t.wait_for("    1 of    11")) << t.capture();
    EXPECT_EQ(t.pane_format("#{mouse_standard_flag}#{mouse_sgr_flag}"), "11");

    t.send_mouse(0, 240, 6);
    ASSERT_TRUE(t.wait_for("    3 of    11")) << t.capture();
    EXPECT_NE(row(t, 6).find(">> f001"), std::string::npos) << t.capture();

    t.send_mouse(2, 240, 5);
    ASSERT_TRUE(t.wait_for("Select :            1")) << t.capture();
    EXPECT_NE(row(t, 5).find(">>#f000"), std::string::npos) << t.capture();

    t.send_mouse(65, 10, 10);
    ASSERT_TRUE(t.wait_for("    5 of    11")) << t.capture();
    t.send_mouse(64, 10, 10);
    ASSERT_TRUE(t.wait_for("    2 of    11")) << t.capture();

    // The name's head reaches to the counter: the order turns round.
    t.send_mouse(0, 230, 3);
    ASSERT_TRUE(t.wait_for("#NAME-")) << t.capture();
    EXPECT_NE(row(t, 5).find("f009"), std::string::npos) << t.capture();

    // Two presses at once on the directory's row open it.
    t.send_text("\x1b[<0;240;4M\x1b[<0;240;4m\x1b[<0;240;4M\x1b[<0;240;4m");
    ASSERT_TRUE(t.wait_for("Path: " + t.work() + "/sub/")) << t.capture();

    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(t.pane_format("#{mouse_any_flag}#{mouse_sgr_flag}"), "00") << "the terminal is given back";
}

TEST_P(MouseOnTheList, ClickOnAMenuRowChoosesItAndOutsideIsEscape)
{
    Tmux t(zel_command(), options());
    ASSERT_TRUE(t.ok()) << t.error();
    files(t);
    start(t);
    ASSERT_TRUE(t.wait_for("    1 of    11")) << t.capture();

    // The Arrange box stands at column 50 from row 5: "S Size" is row 9.
    t.send_keys("a");
    ASSERT_TRUE(t.wait_for("S Size")) << t.capture();
    t.send_mouse(0, 55, 9);
    ASSERT_TRUE(t.wait_for("D Descending")) << t.capture();
    t.send_mouse(0, 10, 15);
    ASSERT_TRUE(wait_gone(t, "D Descending")) << t.capture();
    EXPECT_NE(row(t, 5).find("f000"), std::string::npos) << t.capture();
    EXPECT_NE(row(t, 3).find(" SiZE"), std::string::npos) << t.capture();

    t.send_keys("a");
    ASSERT_TRUE(t.wait_for("S Size")) << t.capture();
    t.send_mouse(0, 55, 9);
    ASSERT_TRUE(t.wait_for("D Descending")) << t.capture();
    t.send_mouse(0, 55, 7);
    ASSERT_TRUE(t.wait_for("-SiZE")) << t.capture();
    EXPECT_NE(row(t, 5).find("f009"), std::string::npos) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, MouseOnTheList, testing::Values("xterm-256color", "tmux-256color"));

TEST_F(Browse, MouseOffLeavesTheTerminalsMouseAlone)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    sh("mkdir -p '" + t.home() + "/_zel'");
    std::ofstream(t.home() + "/_zel/zel.cfg") << "Mouse=off\n";
    write_file(t.work() + "/a", 1);
    start(t);
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
    EXPECT_EQ(t.pane_format("#{mouse_any_flag}#{mouse_sgr_flag}"), "00");
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}
