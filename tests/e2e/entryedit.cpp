// Entry editing and the mount points menu through the real terminal: Tab
// opens the entry-edit menu, Right renames in place, J jumps to a point of
// the user's mount table.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Starts zel on a work directory that holds what setup made.
bool started(Tmux &t)
{
    if (!t.wait_for("Path:", 5000))
        return false;
    t.send_keys("r");
    return true;
}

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
    ASSERT_TRUE(t.wait_for("Change attr/mode ok.")) << t.capture();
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
    t.send_keys("End");
    t.send_text("-after it");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("RENAME: ok.")) << t.capture();
    EXPECT_TRUE(t.wait_for("before-after it")) << t.capture();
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
    t.send_text("Tue Jun 01 00:00:01 2021");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Time touch ok.")) << t.capture();
    struct tm want {};
    want.tm_year = 121;
    want.tm_mon = 5;
    want.tm_mday = 1;
    want.tm_sec = 1;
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
    fs::create_directories(t.work() + "/place/inner");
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

} // namespace
