// The trash in the real terminal: Delete moves entries into it, Alt+T shows
// it, and there R restores, E erases for good and X empties; a second file
// system keeps its own trash; the desktop's trash tools share it.
#include "fixture.h"
#include "private_mount.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string &s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::vector<std::string> names_in(const std::string &dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The standard output of a shell command.
std::string output_of(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    pclose(p);
    return out;
}

bool have_program(const char *name)
{
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

class E2eTrash : public testing::Test {
protected:
    // The program takes its data home from HOME alone: a value of the
    // user's own never leads a test into the user's real trash.
    EnvGuard xdg{"XDG_DATA_HOME"};
    void SetUp() override { unsetenv("XDG_DATA_HOME"); }

    // zel in the work directory once setup (a shell command) has run there.
    static std::string zel_after(const std::string &setup) { return setup + " && " + ZEL_BINARY; }
    static std::string home_trash(Tmux &t) { return t.home() + "/.local/share/Trash/"; }

    // The full path under the cursor of the trash view, on its foot row.
    static std::string current_path(Tmux &t)
    {
        std::vector<std::string> rows = lines_of(t.capture());
        if (rows.size() < 22)
            return "";
        std::string row = rows[21];
        row.erase(row.find_last_not_of(' ') + 1);
        return row;
    }

    // Moves the cursor of the trash view down to the entry of path.
    static bool cursor_to(Tmux &t, const std::string &path)
    {
        for (int tries = 0; tries < 40; tries++) {
            if (current_path(t) == path)
                return true;
            std::string before = current_path(t);
            t.send_keys("Down");
            for (int i = 0; i < 100 && current_path(t) == before; i++)
                Tmux::sleep_ms(20);
        }
        return false;
    }

    // Polls until the screen no longer shows text.
    static bool wait_gone(Tmux &t, const std::string &text)
    {
        for (int i = 0; i < 250; i++) {
            if (t.capture().find(text) == std::string::npos)
                return true;
            Tmux::sleep_ms(20);
        }
        return false;
    }

    // Escape leaves the view; q then leaves ZEL (sent apart, so that the
    // two never arrive as Alt+Q).
    static void leave(Tmux &t)
    {
        t.send_keys("Escape");
        ASSERT_TRUE(t.wait_for("Mask: ")) << t.capture();
        t.send_keys("q");
        EXPECT_EQ(t.wait_exit(), 0) << t.capture();
    }

    static void open_view(Tmux &t)
    {
        t.send_keys("Escape t");
        ASSERT_TRUE(t.wait_for("ZEL Trash ( newest first )")) << t.capture();
        ASSERT_TRUE(t.wait_for("R Restore --- E Erase for good --- X Empty the trash")) << t.capture();
    }
};

TEST_F(E2eTrash, DeleteMovesEntriesInAndRestoreBringsThemBack)
{
    REQUIRE_TMUX();
    Tmux t(zel_after("printf alpha > a.txt && printf beta > b.txt && printf gamma > c.txt"));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("c.txt")) << t.capture();
    std::string w = t.work() + "/";

    // No selection: the entry under the cursor, without a question.
    t.send_keys("DC");
    ASSERT_TRUE(t.wait_for("Moved 1 entries to the trash")) << t.capture();
    EXPECT_FALSE(fs::exists(w + "a.txt"));
    std::string trash = home_trash(t);
    EXPECT_EQ(Tmux::read_file(trash + "files/a.txt"), "alpha");
    std::string info = Tmux::read_file(trash + "info/a.txt.trashinfo");
    EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=" + w +
                                                  "a\\.txt\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << info;

    // A selection: every selected entry.
    t.send_keys("Space Space");
    ASSERT_TRUE(t.wait_for("Select :            2")) << t.capture();
    t.send_keys("DC");
    ASSERT_TRUE(t.wait_for("Moved 2 entries to the trash")) << t.capture();
    EXPECT_EQ(names_in(trash + "files"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_TRUE(names_in(t.work()).empty());

    open_view(t);
    ASSERT_TRUE(t.wait_for(w + "b.txt")) << t.capture();
    ASSERT_TRUE(cursor_to(t, w + "a.txt")) << t.capture();
    t.send_keys("r");
    ASSERT_TRUE(t.wait_for("Restored: " + w + "a.txt")) << t.capture();
    EXPECT_EQ(Tmux::read_file(w + "a.txt"), "alpha");
    EXPECT_FALSE(fs::exists(trash + "info/a.txt.trashinfo"));
    ASSERT_TRUE(t.wait_for("    1 of     2")) << t.capture();

    // Back in the list, which shows what came back.
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("a.txt")) << t.capture();
    ASSERT_TRUE(t.wait_for("Path: " + w)) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST_F(E2eTrash, RestoreOntoATakenNameAsksForAnother)
{
    REQUIRE_TMUX();
    Tmux t(zel_after("printf old > a.txt"));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("a.txt")) << t.capture();
    std::string w = t.work() + "/";
    t.send_keys("DC");
    ASSERT_TRUE(t.wait_for("Moved 1 entries to the trash")) << t.capture();
    write_file(w + "a.txt", "new");

    open_view(t);
    ASSERT_TRUE(t.wait_for(w + "a.txt")) << t.capture();
    // Escape at the question keeps everything as it is.
    t.send_keys("r");
    ASSERT_TRUE(t.wait_for("Name taken, restore as:")) << t.capture();
    t.send_keys("Escape");
    ASSERT_TRUE(wait_gone(t, "Name taken, restore as:")) << t.capture();
    EXPECT_EQ(Tmux::read_file(w + "a.txt"), "new");

    // A relative name is taken in the original's directory.
    t.send_keys("r");
    ASSERT_TRUE(t.wait_for("Name taken, restore as:")) << t.capture();
    t.send_text("b.txt");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Restored: " + w + "b.txt")) << t.capture();
    EXPECT_EQ(Tmux::read_file(w + "a.txt"), "new");
    EXPECT_EQ(Tmux::read_file(w + "b.txt"), "old");
    EXPECT_TRUE(t.wait_for("*** The trash is empty ***")) << t.capture();
    EXPECT_TRUE(names_in(home_trash(t) + "info").empty());
    leave(t);
}

TEST_F(E2eTrash, EraseForGoodAndEmptyTheTrash)
{
    REQUIRE_TMUX();
    Tmux t(zel_after("printf alpha > a.txt && printf c > c.txt && mkdir -p tree/sub && printf deep > tree/sub/f"));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("tree")) << t.capture();
    std::string w = t.work() + "/";
    t.send_keys("Space Space Space");
    ASSERT_TRUE(t.wait_for("Select :            3")) << t.capture();
    t.send_keys("DC");
    ASSERT_TRUE(t.wait_for("Moved 3 entries to the trash")) << t.capture();
    std::string trash = home_trash(t);

    open_view(t);
    ASSERT_TRUE(t.wait_for(w + "tree/")) << t.capture();
    ASSERT_TRUE(cursor_to(t, w + "tree")) << t.capture();
    t.send_keys("e");
    ASSERT_TRUE(t.wait_for("ERASE: 4 bytes in: ( ENTER to confirm, other key to cancel )")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(wait_gone(t, w + "tree/")) << t.capture();
    ASSERT_TRUE(t.wait_for(" of     2")) << t.capture();
    EXPECT_EQ(names_in(trash + "files"), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_FALSE(fs::exists(trash + "info/tree.trashinfo"));

    t.send_keys("x");
    ASSERT_TRUE(t.wait_for("Empty the trash: 2 entries? ( ENTER=Yes, ESC=No )")) << t.capture();
    // The view lists every trash of the machine: empty it only when it
    // holds this test's entries alone.
    std::string screen = t.capture();
    if (screen.find(w + "a.txt") == std::string::npos || screen.find(w + "c.txt") == std::string::npos) {
        t.send_keys("Escape");
        FAIL() << "other entries are in the trash view; not emptying it:\n" << screen;
    }
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("*** The trash is empty ***")) << t.capture();
    EXPECT_TRUE(names_in(trash + "files").empty());
    EXPECT_TRUE(names_in(trash + "info").empty());
    leave(t);
}

// A file system of its own (a tmpfs only this test sees): the entry goes
// to the trash at its top, never across to the home trash.
TEST_F(E2eTrash, ASecondFileSystemKeepsItsOwnTrash)
{
    REQUIRE_TMUX();
    ScratchDir outer("zel-e2e-trash-");
    PrivateTmpfs mnt(outer.path() + "/mnt");
    if (!mnt.ok())
        GTEST_SKIP() << mnt.why();
    write_file(mnt.path() + "/f", "on tmpfs");
    Tmux t(std::string(ZEL_BINARY) + " " + quoted(mnt.path()));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("Path: " + mnt.path() + "/")) << t.capture();
    t.send_keys("DC");
    ASSERT_TRUE(t.wait_for("Moved 1 entries to the trash")) << t.capture();

    std::string own = mnt.path() + "/.Trash-" + std::to_string(getuid());
    struct stat st {};
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(Tmux::read_file(own + "/files/f"), "on tmpfs");
    EXPECT_NE(Tmux::read_file(own + "/info/f.trashinfo").find("Path=" + mnt.path() + "/f\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(home_trash(t) + "files/f"));
    if (have_program("trash-list")) {
        std::string listed = output_of("env -u XDG_DATA_HOME HOME=" + quoted(t.home()) + " trash-list");
        EXPECT_NE(listed.find(" " + mnt.path() + "/f\n"), std::string::npos) << listed;
    }

    open_view(t);
    ASSERT_TRUE(cursor_to(t, mnt.path() + "/f")) << t.capture();
    t.send_keys("r");
    ASSERT_TRUE(t.wait_for("Restored: " + mnt.path() + "/f")) << t.capture();
    EXPECT_EQ(Tmux::read_file(mnt.path() + "/f"), "on tmpfs");
    EXPECT_TRUE(names_in(own + "/files").empty());
    leave(t);
}

// Where no trash can be had (a link planted where the trash would be),
// Delete asks whether to erase instead.
TEST_F(E2eTrash, WithoutATrashDeleteAsksToEraseInstead)
{
    REQUIRE_TMUX();
    ScratchDir outer("zel-e2e-trash-");
    PrivateTmpfs mnt(outer.path() + "/mnt");
    if (!mnt.ok())
        GTEST_SKIP() << mnt.why();
    write_file(mnt.path() + "/f", "f");
    fs::create_directory(mnt.path() + "/elsewhere");
    fs::create_directory_symlink(mnt.path() + "/elsewhere", mnt.path() + "/.Trash-" + std::to_string(getuid()));
    Tmux t(std::string(ZEL_BINARY) + " " + quoted(mnt.path()));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("Path: " + mnt.path() + "/")) << t.capture();
    ASSERT_TRUE(t.wait_for(" f")) << t.capture();
    // The cursor to f: the list holds the link and the directory first.
    t.send_keys("End");
    t.send_keys("DC");
    ASSERT_TRUE(t.wait_for("No trash on this file system. Erase instead? ( ENTER=Yes, ESC=No )")) << t.capture();
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("Moved 0 entries to the trash")) << t.capture();
    EXPECT_TRUE(fs::exists(mnt.path() + "/f"));

    t.send_keys("DC");
    ASSERT_TRUE(t.wait_for("No trash on this file system. Erase instead? ( ENTER=Yes, ESC=No )")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Moved 0 entries to the trash")) << t.capture();
    EXPECT_FALSE(fs::exists(mnt.path() + "/f"));
    EXPECT_TRUE(names_in(mnt.path() + "/elsewhere").empty());
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// trash-cli (Debian package trash-cli) reads what ZEL trashed, and ZEL
// lists and restores what trash-put trashed.
TEST_F(E2eTrash, TrashCliAndZelShareTheTrash)
{
    REQUIRE_TMUX();
    if (!have_program("trash-list") || !have_program("trash-put"))
        GTEST_SKIP() << "trash-cli is not installed (scripts/test installs it)";
    Tmux t(zel_after("printf alpha > a.txt && printf beta > b.txt"));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("b.txt")) << t.capture();
    std::string w = t.work() + "/";
    std::string env = "env -u XDG_DATA_HOME HOME=" + quoted(t.home()) + " ";
    t.send_keys("DC");
    ASSERT_TRUE(t.wait_for("Moved 1 entries to the trash")) << t.capture();
    std::string listed = output_of(env + "trash-list");
    EXPECT_TRUE(std::regex_search(listed, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d " + w + "a\\.txt\n")))
        << listed;

    ASSERT_EQ(std::system((env + "trash-put " + quoted(w + "b.txt")).c_str()), 0);
    ASSERT_FALSE(fs::exists(w + "b.txt"));
    open_view(t);
    ASSERT_TRUE(t.wait_for(w + "b.txt")) << t.capture();
    ASSERT_TRUE(cursor_to(t, w + "b.txt")) << t.capture();
    t.send_keys("r");
    ASSERT_TRUE(t.wait_for("Restored: " + w + "b.txt")) << t.capture();
    EXPECT_EQ(Tmux::read_file(w + "b.txt"), "beta");
    listed = output_of(env + "trash-list");
    EXPECT_EQ(listed.find(w + "b.txt"), std::string::npos) << listed;
    EXPECT_NE(listed.find(w + "a.txt"), std::string::npos) << listed;
    leave(t);
}

// gio lists ZEL's entries where its trash backend is present.
TEST_F(E2eTrash, GioListsWhatZelTrashed)
{
    REQUIRE_TMUX();
    Tmux t(zel_after("printf alpha > a.txt"));
    ASSERT_TRUE(t.ok()) << t.error();
    std::string env = "env -u XDG_DATA_HOME HOME=" + quoted(t.home()) + " ";
    if (!have_program("gio") || std::system((env + "gio trash --list >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "gio trash --list is not available here (it needs GVfs)";
    ASSERT_TRUE(t.wait_for("a.txt")) << t.capture();
    t.send_keys("DC");
    ASSERT_TRUE(t.wait_for("Moved 1 entries to the trash")) << t.capture();
    std::string listed = output_of(env + "gio trash --list");
    EXPECT_NE(listed.find(t.work() + "/a.txt"), std::string::npos) << listed;
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

} // namespace
