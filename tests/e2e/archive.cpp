// Archives in the real terminal: entering a tar.gz through the shipped
// rx_auto, going into a directory of it, extracting a member while the
// script has the terminal, and leaving again with nothing left behind.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The program starts once ../go exists, with the shipped script first on
// its path (set in the command: a login profile may reset PATH) and its
// temporary names in tmp.
std::string gated_zel(const std::string &tmp)
{
    return "export PATH='" ZEL_SOURCE_DIR "/scripts':\"$PATH\" TMPDIR='" + tmp +
           "'; while [ ! -e ../go ]; do sleep 0.05; done; " ZEL_BINARY;
}

class ArchiveE2e : public ::testing::Test {
protected:
    ArchiveE2e() : tmp(scratch.path()), t(gated_zel(tmp)) {}

    void SetUp() override
    {
        REQUIRE_TMUX();
        ASSERT_TRUE(t.ok()) << t.error();
        ASSERT_TRUE(scratch.made());
        std::string w = t.work();
        fs::create_directories(w + "/src/inner dir");
        write_file(w + "/src/inner dir/file.txt", "member text");
        write_file(w + "/src/top.txt", "top");
        ASSERT_EQ(std::system(("cd '" + w + "/src' && tar -czf ../pack.tar.gz * && cd .. && rm -r src").c_str()), 0);
        fs::create_directories(t.home() + "/_zel");
        write_file(t.home() + "/_zel/zel.cfg", "archive=*.tar.gz\n");
        write_file(t.dir() + "/go", "");
        ASSERT_TRUE(t.wait_for("pack.tar.gz", 10000)) << t.capture();
    }

    ScratchDir scratch{"zel-e2e-arc-"};
    std::string tmp;
    Tmux t;
};

TEST_F(ArchiveE2e, EnterExtractAndLeave)
{
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("ARCHIVE mode activated. ( some keys/commands are disabled! )")) << t.capture();
    EXPECT_TRUE(t.wait_for("inner dir")) << t.capture();
    EXPECT_TRUE(t.wait_for("[-ARCHIVE-]")) << t.capture();

    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("file.txt")) << t.capture();
    t.send_keys("c");
    ASSERT_TRUE(t.wait_for("EXTRACT `inner dir/file.txt' to:")) << t.capture();
    t.send_text(t.work() + "/out");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Dir NOT exist! Create?")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("EXTRACT ok.")) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.work() + "/out/inner dir/file.txt"), "member text");

    t.send_keys("BSpace");
    ASSERT_TRUE(t.wait_for("top.txt")) << t.capture();
    t.send_keys("BSpace");
    ASSERT_TRUE(t.wait_for("out")) << t.capture();
    for (int i = 0; i < 100 && t.capture().find("[-ARCHIVE-]") != std::string::npos; i++)
        Tmux::sleep_ms(50);
    EXPECT_EQ(t.capture().find("[-ARCHIVE-]"), std::string::npos) << t.capture();
    EXPECT_TRUE(fs::is_empty(tmp)) << "the list file and its directory are gone";
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST_F(ArchiveE2e, DamagedArchiveStaysADirectory)
{
    write_file(t.work() + "/broken.tar.gz", "this is no archive");
    t.send_keys("R");
    ASSERT_TRUE(t.wait_for("broken.tar.gz")) << t.capture();
    t.send_keys("Enter"); // broken.tar.gz sorts first
    ASSERT_TRUE(t.wait_for("Archive cannot be recognized or cannot be read")) << t.capture();
    EXPECT_EQ(t.capture().find("[-ARCHIVE-]"), std::string::npos) << t.capture();
    EXPECT_NE(t.capture().find("pack.tar.gz"), std::string::npos) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

} // namespace
