// Alt+U in the real terminal: a rename, a move to the trash and a move are
// undone; a rename whose file changed since is not, and nothing moves.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class E2eUndo : public testing::Test {
protected:
    // The program takes its data home from HOME alone: a value of the
    // user's own never leads a test into the user's real trash.
    EnvGuard xdg{"XDG_DATA_HOME"};
    void SetUp() override { unsetenv("XDG_DATA_HOME"); }

    // The work directory holds a.txt ("alpha") when the list is read.
    static bool started(Tmux &t)
    {
        write_file(t.work() + "/a.txt", "alpha");
        if (!t.wait_for("Path:"))
            return false;
        t.send_keys("r");
        return t.wait_for("a.txt");
    }

    static void rename_to(Tmux &t, const std::string &name)
    {
        t.send_keys("Right");
        t.send_text(name);
        t.send_keys("Enter");
    }

    // The rows of the list (4 to 21 of the 25), without the status lines.
    static std::string list_rows(Tmux &t)
    {
        std::istringstream in(t.capture());
        std::string rows;
        int y = 1;
        for (std::string line; std::getline(in, line); y++)
            if (y >= 4 && y <= 21)
                rows += line + "\n";
        return rows;
    }

    static void leave(Tmux &t)
    {
        t.send_keys("q");
        EXPECT_EQ(t.wait_exit(), 0) << t.capture();
    }
};

TEST_F(E2eUndo, ARenameIsUndone)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(started(t)) << t.capture();
    rename_to(t, "b.txt");
    ASSERT_TRUE(t.wait_for("RENAME: ok.")) << t.capture();
    ASSERT_TRUE(fs::exists(t.work() + "/b.txt"));

    t.send_keys("Escape u");
    ASSERT_TRUE(t.wait_for("Undone: rename a.txt -> b.txt")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/a.txt"), "alpha");
    EXPECT_FALSE(fs::exists(t.work() + "/b.txt"));
    std::string rows = list_rows(t);
    EXPECT_NE(rows.find("a.txt"), std::string::npos) << t.capture();
    EXPECT_EQ(rows.find("b.txt"), std::string::npos) << t.capture();
    leave(t);
}

TEST_F(E2eUndo, AMoveToTheTrashIsUndone)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(started(t)) << t.capture();
    t.send_keys("DC");
    ASSERT_TRUE(t.wait_for("Moved 1 entries to the trash")) << t.capture();
    std::string trash = t.home() + "/.local/share/Trash/";
    ASSERT_TRUE(fs::exists(trash + "files/a.txt"));

    t.send_keys("Escape u");
    ASSERT_TRUE(t.wait_for("Undone: move a.txt to the trash")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/a.txt"), "alpha");
    EXPECT_FALSE(fs::exists(trash + "files/a.txt"));
    EXPECT_FALSE(fs::exists(trash + "info/a.txt.trashinfo"));
    leave(t);
}

TEST_F(E2eUndo, AMoveIsUndone)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    std::string dest = t.dir() + "/dest";
    fs::create_directories(dest);
    ASSERT_TRUE(started(t)) << t.capture();
    t.send_keys("m");
    ASSERT_TRUE(t.wait_for("MOVE `a.txt' to:")) << t.capture();
    t.send_keys("C-u");
    t.send_text(dest);
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("FILE OPERATION: MOVE DONE")) << t.capture();
    ASSERT_EQ(Tmux::read_file(dest + "/a.txt"), "alpha");

    t.send_keys("Escape u");
    ASSERT_TRUE(t.wait_for("Undone: move a.txt -> ")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/a.txt"), "alpha");
    EXPECT_FALSE(fs::exists(dest + "/a.txt"));
    leave(t);
}

TEST_F(E2eUndo, ARenameOfAFileThatChangedSinceIsNotUndone)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(started(t)) << t.capture();
    rename_to(t, "b.txt");
    ASSERT_TRUE(t.wait_for("RENAME: ok.")) << t.capture();
    // Another file under the new name (made first, so that it cannot get
    // the old one's inode).
    write_file(t.work() + "/b.new", "other");
    fs::rename(t.work() + "/b.new", t.work() + "/b.txt");

    t.send_keys("Escape u");
    ASSERT_TRUE(t.wait_for("Cannot undo: b.txt changed since")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/b.txt"), "other");
    EXPECT_FALSE(fs::exists(t.work() + "/a.txt"));
    leave(t);
}

} // namespace
