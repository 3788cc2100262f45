// The directory tree and directory sizes in a real terminal: -r then -t
// (the whole file system walked, the view on the work path, zel.tre written
// at the end), the view's search and Enter, and the sizes menu filling the
// size column.
#include "tmux.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The program waits for the fixture (the file "ready" beside the work
// directory), writes its pid, and hands its directory to ZEL_LASTDIR.
std::string zel_command(const std::string &args = "")
{
    return "while [ ! -e ../ready ]; do sleep 0.02; done; "
           "ZEL_LASTDIR=\"$PWD/../lastdir\" sh -c 'echo $$ > ../zel.pid; exec \"$0\" " + args +
           "' " ZEL_BINARY;
}

class Tree : public testing::Test {
protected:
    void SetUp() override { REQUIRE_TMUX(); }

    static void sh(const std::string &cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }
    static void write_file(const std::string &path, const std::string &data)
    {
        std::ofstream(path, std::ios::binary) << data;
    }
    static void start(Tmux &t) { write_file(t.dir() + "/ready", ""); }

    static std::string row(Tmux &t, int y)
    {
        std::istringstream in(t.capture());
        std::string line;
        for (int i = 0; i < y && std::getline(in, line); i++) {
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line;
    }
    static bool wait_row(Tmux &t, int y, const std::string &text, int ms = 5000)
    {
        for (int waited = 0; waited <= ms; waited += 20) {
            if (row(t, y) == text)
                return true;
            Tmux::sleep_ms(20);
        }
        return false;
    }
};

TEST_F(Tree, RebuildThenViewThenLeaveSavesTheTree)
{
    Tmux t(zel_command("-r -t"));
    ASSERT_TRUE(t.ok()) << t.error();
    sh("mkdir -p '" + t.work() + "/deep/er'");
    start(t);
    const char *keys = "----- R Rebuild --- L Load --- W Write/Save --- S Inc. search --- Z Size -----";
    // The whole file system is walked first.
    ASSERT_TRUE(wait_row(t, 23, keys, 120000)) << t.capture();
    EXPECT_EQ(row(t, 22), t.work() + "/"); // the view starts on the work path
    EXPECT_EQ(row(t, 3).substr(0, 23), "        SiZE  DiRECTORY");
    t.send_keys("Down");
    ASSERT_TRUE(wait_row(t, 22, t.work() + "/deep/")) << t.capture();
    t.send_keys("Escape");
    EXPECT_EQ(t.wait_exit(10000), 0);
    std::string tre = Tmux::read_file(t.home() + "/_zel/zel.tre");
    EXPECT_NE(tre.find("deep/er/\n"), std::string::npos) << tre.size();
    EXPECT_EQ(tre.find("  /proc/"), std::string::npos); // TrimTree of the shipped configuration
}

TEST_F(Tree, SearchInTheViewThenEnterChangesDirectory)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    sh("mkdir '" + w + "/alpha' '" + w + "/beta' && mkdir -m 700 '" + t.home() + "/_zel'");
    write_file(t.home() + "/_zel/zel.tre", "             0  " + w + "/alpha/\n" +
                                               "             0  " + w + "/beta/\n");
    start(t);
    ASSERT_TRUE(t.wait_for("    1 of     2")) << t.capture();
    t.send_keys("C-d");
    ASSERT_TRUE(wait_row(t, 22, w + "/alpha/")) << t.capture();
    t.send_keys("s");
    ASSERT_TRUE(t.wait_for("Enter search pattern: ( use TAB to advance )")) << t.capture();
    t.send_text("bet");
    ASSERT_TRUE(wait_row(t, 22, w + "/beta/")) << t.capture();
    EXPECT_EQ(row(t, 25), "bet");
    t.send_keys("Enter"); // ends the search
    ASSERT_TRUE(wait_row(t, 25, "")) << t.capture();
    t.send_keys("Enter"); // goes there
    ASSERT_TRUE(t.wait_for("Path: " + w + "/beta/")) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(Tmux::read_file(t.dir() + "/lastdir"), w + "/beta");
}

TEST_F(Tree, SizesMenuFillsTheSizeColumn)
{
    Tmux t(zel_command());
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    sh("mkdir -p '" + w + "/one/inner' '" + w + "/two'");
    write_file(w + "/one/inner/f", std::string(1234, 'x'));
    write_file(w + "/two/g", std::string(5, 'x'));
    start(t);
    ASSERT_TRUE(t.wait_for("    1 of     2")) << t.capture();
    EXPECT_NE(row(t, 4).find("[DIR]"), std::string::npos) << t.capture();
    t.send_keys("C-z");
    ASSERT_TRUE(t.wait_for("1,234 []")) << t.capture();
    EXPECT_NE(row(t, 5).find("[DIR]"), std::string::npos) << t.capture();
    t.send_keys("z");
    ASSERT_TRUE(t.wait_for("Directory size of:")) << t.capture();
    t.send_keys("a");
    ASSERT_TRUE(t.wait_for("    5 []")) << t.capture();
    EXPECT_NE(row(t, 4).find("1,234 []"), std::string::npos) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

} // namespace
