// Copying a selected tree to a new directory through the real terminal: the
// selection key, the copy key, the path prompt with its create question.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(E2eCopy, SelectedTreeToANewDirectoryThroughThePrompt)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    // The fixture is made before the program reads the directory: the
    // harness starts it in work(), so write first and then re-read with R.
    std::string work = t.work();
    std::system(("mkdir -p '" + work + "/tree/sub'").c_str());
    write_file(work + "/tree/a.txt", "alpha");
    write_file(work + "/tree/sub/b.bin", std::string(300000, 'b'));
    ASSERT_TRUE(t.wait_for("Path:", 5000)) << t.capture();
    t.send_keys("r");
    ASSERT_TRUE(t.wait_for("tree", 5000)) << t.capture();

    t.send_keys("Space");
    t.send_keys("c");
    ASSERT_TRUE(t.wait_for("COPY SELECTED FILES/DIRS to:", 5000)) << t.capture();
    t.send_text(work + "/out/copy");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Dir NOT exist! Create? ( ENTER=Yes, ESC=cancel )", 5000)) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("FILE OPERATION: COPY DONE: 300,005 bytes copied.", 10000)) << t.capture();

    EXPECT_EQ(Tmux::read_file(work + "/out/copy/tree/a.txt"), "alpha");
    EXPECT_EQ(Tmux::read_file(work + "/out/copy/tree/sub/b.bin"), std::string(300000, 'b'));
    EXPECT_EQ(Tmux::read_file(work + "/tree/a.txt"), "alpha");

    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

} // namespace
