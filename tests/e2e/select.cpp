// Global select through the real terminal: select the files that hold a
// text, then copy that selection.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

bool exists(const std::string &path)
{
    // Any failure of stat counts as absent, and a symbolic link whose target is missing does too.
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(E2eSelect, ByContentThenCopyTheSelection)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    std::string work = t.work();
    write_file(work + "/a.txt", "a Needle in here\n");
    write_file(work + "/b.txt", "nothing to see\n");
    write_file(work + "/c.txt", "needle\n");
    ASSERT_TRUE(t.wait_for("Path:", 5000)) << t.capture();
    // The files were written after the program started, so the list is read again before anything
    // is selected from it.
    t.send_keys("r");
    ASSERT_TRUE(t.wait_for("c.txt", 5000)) << t.capture();

    t.send_keys("g");
    ASSERT_TRUE(t.wait_for("X EXtended select...", 5000)) << t.capture();
    t.send_keys("x");
    ASSERT_TRUE(t.wait_for("F Find string (no case)", 5000)) << t.capture();
    t.send_keys("f");
    ASSERT_TRUE(t.wait_for("Search string:", 5000)) << t.capture();
    // The pattern is in capitals while the files hold "Needle" and "needle", so both match only if
    // case is ignored. b.txt has neither, which makes the expected count 2.
    t.send_text("NEEDLE");
    t.send_keys("Enter");
    // Waiting for the count makes sure that the selection is complete before C copies it.
    ASSERT_TRUE(t.wait_for("Select :            2", 5000)) << t.capture();

    t.send_keys("c");
    ASSERT_TRUE(t.wait_for("COPY SELECTED FILES/DIRS to:", 5000)) << t.capture();
    t.send_text(work + "/out");
    t.send_keys("Enter");
    // The directory "out" does not exist yet, so the program asks first, and Enter agrees to
    // create it.
    ASSERT_TRUE(t.wait_for("Dir NOT exist! Create? ( ENTER=Yes, ESC=cancel )", 5000)) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("FILE OPERATION: COPY DONE", 10000)) << t.capture();

    EXPECT_EQ(Tmux::read_file(work + "/out/a.txt"), "a Needle in here\n");
    EXPECT_EQ(Tmux::read_file(work + "/out/c.txt"), "needle\n");
    // b.txt was listed but not selected, so a copy of it would mean that the selection was
    // ignored.
    EXPECT_FALSE(exists(work + "/out/b.txt"));

    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

TEST(E2eSelect, ABadExpressionLeavesTheScreenWhole)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    write_file(t.work() + "/only.txt", "x\n");
    ASSERT_TRUE(t.wait_for("Path:", 5000)) << t.capture();
    t.send_keys("r");
    ASSERT_TRUE(t.wait_for("only.txt", 5000)) << t.capture();
    // The three keys go out in one call and walk through both menus to the expression search
    // without waiting for each screen.
    t.send_keys("g x /");
    ASSERT_TRUE(t.wait_for("Search string:", 5000)) << t.capture();
    // The group is opened and never closed, so the expression cannot compile.
    t.send_text("(a");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("REGEXP ERROR: unmatched ()", 5000)) << t.capture();
    // The path line, the file and a selection count of 0 must all be there while the error is
    // shown.
    std::string screen = t.capture();
    EXPECT_NE(screen.find("Path: "), std::string::npos) << screen;
    EXPECT_NE(screen.find("only.txt"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Select :            0"), std::string::npos) << screen;
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

} // namespace
