// Hostile file names through the real terminal: names that look like shell
// code never run, names with control bytes stay on their rows, and a
// terminal that goes away ends the program instead of leaving it spinning.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The program starts only when ../go exists, so that the fixture and the
// configuration are in place before it reads them.
const std::string gated_zel = std::string("sh -c 'while [ ! -e ../go ]; do sleep 0.05; done; "
                                          "echo $$ > ../zel.pid; exec \"$0\"' ")
                            + ZEL_BINARY;

const char *const hostile_names[] = {
    "$(touch MARKER)", "`touch MARKER2`", "; touch MARKER3", "new\nline", "tab\there",
    "esc\x1b[31mred",  "bad\xff\xfeutf",  "-rf",             "it's \"x\"", "100%",
    "%f",              "with  spaces",
};

class HostileTest : public ::testing::Test {
protected:
    HostileTest() : t(gated_zel) {}

    void SetUp() override
    {
        REQUIRE_TMUX();
        ASSERT_TRUE(t.ok()) << t.error();
        w = t.work();
        for (const char *name : hostile_names)
            write_file(w + "/" + name, "x");
        fs::create_directory(w + "/dir $(touch MARKER)");
        write_file(w + "/dir $(touch MARKER)/inner", "inner");
        fs::create_symlink("/nonexistent", w + "/dangling");
        fs::create_symlink("loop1", w + "/loop2");
        fs::create_symlink("loop2", w + "/loop1");
        ASSERT_EQ(mkfifo((w + "/fifo").c_str(), 0644), 0);
        fs::create_directories(t.home() + "/_zel");
        write_file(t.home() + "/_zel/zel.cfg", "panelize=odd names,find %c -maxdepth 1\n");
    }

    void start(const char *first_name = "-rf")
    {
        write_file(t.dir() + "/go", "");
        ASSERT_TRUE(t.wait_for(first_name, 10000)) << t.capture();
    }

    // Any file whose name starts with MARKER anywhere under the test directory.
    bool marker_made()
    {
        for (const auto &e : fs::recursive_directory_iterator(t.dir()))
            if (e.path().filename().string().rfind("MARKER", 0) == 0)
                return true;
        return false;
    }

    Tmux t;
    std::string w;
};

TEST_F(HostileTest, BrowseCopyEraseShellAndPanelizerRunNoName)
{
    start();
    t.send_keys("End Home 0 0");
    // Select everything and copy it into a new directory.
    // Space on the last entry would deselect it again: exactly one per entry.
    const int entries = 17;
    for (int i = 0; i < entries; i++)
        t.send_keys("Space");
    t.send_keys("c");
    ASSERT_TRUE(t.wait_for("COPY SELECTED FILES/DIRS to:")) << t.capture();
    t.send_keys("C-u");
    t.send_text(w + "/out $(touch MARKER)");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Dir NOT exist! Create?")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("COPY DONE")) << t.capture();
    std::string out = w + "/out $(touch MARKER)/";
    for (const char *name : hostile_names)
        EXPECT_EQ(read_file(out + name), "x") << name;
    EXPECT_EQ(read_file(out + "dir $(touch MARKER)/inner"), "inner");
    EXPECT_TRUE(fs::is_symlink(out + "loop1"));

    // Into the copy and erase all of it.
    t.send_keys("d C-u");
    t.send_text(out);
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Path: " + out + "\n")) << t.capture();
    for (int i = 0; i < entries; i++)
        t.send_keys("Space");
    t.send_keys("e");
    ASSERT_TRUE(t.wait_for("ERASE")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("No files found")) << t.capture();
    EXPECT_TRUE(fs::is_empty(out));
    for (const char *name : hostile_names)
        EXPECT_EQ(read_file(w + "/" + name), "x") << name;

    // The shell in a directory named like a command.
    t.send_keys("BSpace");
    ASSERT_TRUE(t.wait_for("-rf")) << t.capture();
    t.send_keys("!");
    t.send_text("echo SHELL-$((6*7)); exit\n");
    ASSERT_TRUE(t.wait_for("Path: " + w + "/\n")) << t.capture();

    // The panelizer prints every name of the fixture as a full path (too
    // long for the name column, the list shows their last components).
    t.send_keys("Escape r");
    ASSERT_TRUE(t.wait_for("O dd names")) << t.capture();
    t.send_keys("o");
    ASSERT_TRUE(t.wait_for("[]>> .../work/")) << t.capture();
    EXPECT_TRUE(t.wait_for(".../work/-rf")) << t.capture();

    EXPECT_FALSE(marker_made()) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// Every list row holds exactly its own entry: a newline or an escape in a
// name is a glyph on the row, and a shorter row (in columns) drawn over a
// longer one leaves none of it behind.
TEST_F(HostileTest, NamesStayOnTheirRows)
{
    // 18 list rows: after End the last row, which showed a long name, shows
    // the UTF-8 name that sorts last.
    for (int i = 10; i < 40; i++)
        write_file(w + "/A" + std::to_string(i) + std::string(70, 'x'), "");
    write_file(w + "/\xc3\xa4\xc3\xb6\xc3\xbc", "");
    start("A10");
    t.send_keys("End");
    ASSERT_TRUE(t.wait_for("\xc3\xa4\xc3\xb6\xc3\xbc")) << t.capture();
    Tmux::sleep_ms(200);
    std::string screen = t.capture();
    size_t at = screen.find("\xc3\xa4\xc3\xb6\xc3\xbc");
    ASSERT_NE(at, std::string::npos);
    std::string rest = screen.substr(at, screen.find('\n', at) - at);
    EXPECT_EQ(rest.find('x'), std::string::npos) << screen;

    ASSERT_NE(screen.find("new\xe2\x97\x99line"), std::string::npos) << screen;
    ASSERT_NE(screen.find("esc\xe2\x86\x90[31mred"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("\nline"), std::string::npos) << screen;
    // The escape byte never reaches the terminal: no red text anywhere.
    std::string colours = t.capture(true);
    EXPECT_EQ(colours.find("\x1b[31mred"), std::string::npos);
    // 25 rows, none pushed down or off.
    int rows = 0;
    for (char c : screen)
        rows += c == '\n';
    EXPECT_EQ(rows, 25) << screen;
    EXPECT_NE(screen.find("Mask: *"), std::string::npos) << screen;
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// When the terminal goes away the key read sees end of input for ever; the
// program takes that as a hangup: it saves its state and ends.
TEST_F(HostileTest, LostTerminalEndsTheProgram)
{
    start();
    int pid = std::atoi(read_file(t.dir() + "/zel.pid").c_str());
    ASSERT_GT(pid, 1);
    t.send_keys("a");
    ASSERT_TRUE(t.wait_for("Arrange")) << t.capture();
    int status = 0;
    t.tmux({"kill-server"}, &status);
    bool gone = false;
    for (int i = 0; i < 100 && !gone; i++) {
        Tmux::sleep_ms(50);
        gone = kill(pid, 0) != 0;
    }
    if (!gone)
        kill(pid, SIGKILL);
    EXPECT_TRUE(gone) << "zel still runs after its terminal went away";
    EXPECT_TRUE(fs::exists(t.home() + "/_zel/zel.opt"));
}

} // namespace
