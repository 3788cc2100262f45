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

// A file whose status gives more bytes than reading it yields (a sysfs file
// says 4096) is copied as the bytes read, and the summary counts those.
TEST(E2eCopy, FileShorterThanItsStatusIsCopiedAsRead)
{
    REQUIRE_TMUX();
    const std::string source = "/sys/devices/system/cpu/online";
    std::string bytes = Tmux::read_file(source);
    if (bytes.empty())
        GTEST_SKIP() << source << " is not there to be read";
    Tmux t(std::string(ZEL_BINARY) + " " + source);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("Path: /sys/devices/system/cpu/", 5000)) << t.capture();
    t.send_keys("c");
    ASSERT_TRUE(t.wait_for("COPY `online' to:", 5000)) << t.capture();
    t.send_keys("C-u");
    t.send_text(t.work());
    t.send_keys("Enter");
    std::string done = "FILE OPERATION: COPY DONE: " + std::to_string(bytes.size()) + " bytes copied.";
    EXPECT_TRUE(t.wait_for(done, 10000)) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/online"), bytes);
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

// A copy of many small files shows its rate and time left on the title
// row as it runs, as a copy of one big file does. The first directory's
// file starts the run's clock; the overwrite question at the second keeps
// the run going well past half a second; from the answer on, what the
// program sends to the terminal (recorded by tmux as it arrives) must hold
// them, however fast the files go by.
TEST(E2eCopy, ManySmallFilesShowTheirRateAndTimeLeft)
{
    REQUIRE_TMUX();
    Tmux t(ZEL_BINARY);
    ASSERT_TRUE(t.ok()) << t.error();
    std::string work = t.work(), target = t.dir() + "/target";
    std::system(("mkdir -p '" + work + "/a' '" + work + "/b' '" + target + "/b'").c_str());
    write_file(work + "/a/first", std::string(64 << 10, 'a'));
    for (int i = 0; i < 600; i++) {
        std::string name = numbered("/b/f", 1000 + i);
        write_file(work + name, std::string(64 << 10, 'b'));
        write_file(target + name, "old");
    }
    ASSERT_TRUE(t.wait_for("Path:", 5000)) << t.capture();
    t.send_keys("r");
    ASSERT_TRUE(t.wait_for("1 of     2", 5000)) << t.capture();
    std::string log = t.dir() + "/sent";
    t.tmux({"pipe-pane", "-t", "e2e", "-o", "cat >> '" + log + "'"});

    t.send_keys("Space Down Space c");
    ASSERT_TRUE(t.wait_for("COPY SELECTED FILES/DIRS to:", 5000)) << t.capture();
    t.send_text(target);
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Always overwrite", 10000)) << t.capture();
    Tmux::sleep_ms(1500);
    t.send_keys("a");
    ASSERT_TRUE(t.wait_for("FILE OPERATION: COPY DONE: ", 30000)) << t.capture();
    std::string sent;
    for (int i = 0; i < 100 && (sent = Tmux::read_file(log)).find("bytes copied.") == std::string::npos; i++)
        Tmux::sleep_ms(100);
    size_t question = sent.rfind("Always overwrite");
    ASSERT_NE(question, std::string::npos) << "tmux recorded nothing";
    std::string after = sent.substr(question);
    EXPECT_NE(after.find(" MB/s"), std::string::npos) << "no rate after the question";
    EXPECT_NE(after.find(" left"), std::string::npos) << "no time left after the question";
    EXPECT_EQ(Tmux::read_file(target + "/b/f1599"), std::string(64 << 10, 'b'));

    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(5000), 0);
}

} // namespace
