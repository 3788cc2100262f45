// User externals, the user menu, the command line and the incremental
// search in the real program.
#include "fixture.h"
#include "tmux.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// zel started in the work directory after setup, with cfg as its
// configuration file.
std::string zel_with_config(const std::string &cfg, const std::string &setup)
{
    // mkstemp replaces the six X in the string's own buffer, so from here on path holds the real
    // file name.
    std::string path = "/tmp/zel-tools-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd >= 0)
        close(fd);
    write_file(path, cfg);
    // The result is handed to the Tmux constructor, before a test can ask for t.home(); $HOME is
    // therefore left for the shell in the pane to expand. setup must end in a separator such as
    // ";", because the program's path follows after only a space.
    return "mkdir -p \"$HOME/_zel\" && mv " + path + " \"$HOME/_zel/zel.cfg\" && " + setup + " " +
           std::string(ZEL_BINARY);
}

// Helper whose result the tests compare: it writes to the file named by its first argument, first
// the number of the remaining arguments, then each of them on its own line.
const std::string printargs = std::string(ZEL_BUILD_DIR) + "/tests/printargs";

} // namespace

TEST(ToolsE2E, FunctionKeyExternalRunsOnTheFileUnderTheCursor)
{
    REQUIRE_TMUX();
    // The shell creates a file called it's $(x).txt. A quote, a space and a command substitution
    // in one name show whether %f reaches the command as a single, unexpanded word.
    Tmux t(zel_with_config("x=Show,F3,.txt.," + printargs + " out %f\n",
                           "touch 'it'\\''s $(x).txt' plain.c;"));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("plain.c")) << t.capture();
    t.send_keys("F3");
    // Polls for at most 100 times 50 ms, about 5 seconds. Running out of time is not reported
    // here; the comparison below then fails on the empty text.
    for (int i = 0; i < 100 && Tmux::read_file(t.work() + "/out").empty(); i++)
        Tmux::sleep_ms(50);
    EXPECT_EQ(Tmux::read_file(t.work() + "/out"), "1\nit's $(x).txt\n");
    ASSERT_TRUE(t.wait_for("Mask: *")) << t.capture();
    // The file the command wrote is listed too by now: plain.c sorts last.
    t.send_keys("End F3");
    // The external is bound to .txt only, so the same key on plain.c gives this message instead of
    // running it.
    ASSERT_TRUE(t.wait_for("No user external defined for this key and extension (1061,.c)"))
        << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

// Names that look like options reach the external editor and the user
// externals as "./NAME": vi would run "+!touch X" as a command.
TEST(ToolsE2E, NamesLikeOptionsAreGivenWithADotSlash)
{
    REQUIRE_TMUX();
    Tmux t(zel_with_config("editor=" + printargs + " out %f\nx=Show,F3,..," + printargs + " ext %f\n",
                           "touch -- '+!touch X' -cq;"));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("-cq")) << t.capture();
    t.send_keys("o");
    ASSERT_TRUE(t.wait_for("Options/Toggles")) << t.capture();
    t.send_keys("I Enter");
    ASSERT_TRUE(t.wait_for(">> +!touch X")) << t.capture();
    // The cases share one running program and its cursor: the first two act on the first file, and
    // the third moves down to -cq before it starts the editor.
    const struct {
        const char *keys, *file, *want;
    } cases[] = {
        {"i", "out", "1\n./+!touch X\n"},
        {"F3", "ext", "1\n./+!touch X\n"},
        {"Down i", "out", "1\n./-cq\n"},
    };
    for (const auto &c : cases) {
        // Two cases write to "out". Without the removal the third would find the first one's text,
        // stop waiting at once and compare the wrong name.
        std::remove((t.work() + "/" + c.file).c_str());
        t.send_keys(c.keys);
        for (int i = 0; i < 100 && Tmux::read_file(t.work() + "/" + c.file).empty(); i++)
            Tmux::sleep_ms(50);
        EXPECT_EQ(Tmux::read_file(t.work() + "/" + c.file), c.want) << c.keys;
        ASSERT_TRUE(t.wait_for("Mask: *")) << t.capture();
    }
    EXPECT_FALSE(fs::exists(t.work() + "/X"));
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

TEST(ToolsE2E, UserMenuRunsTheChosenLine)
{
    REQUIRE_TMUX();
    // The command itself contains a comma. The expected count of 2, with "a,b" kept whole, shows
    // that commas after the third field no longer split the line.
    Tmux t(zel_with_config("x=count,menu,.," + printargs + " out a,b %f\n"
                           "x=list,menu,.,true\n",
                           "touch one;"));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("one")) << t.capture();
    t.send_keys("u");
    ASSERT_TRUE(t.wait_for("User menu (externals)")) << t.capture();
    ASSERT_TRUE(t.wait_for("L ist")) << t.capture();
    t.send_keys("c");
    for (int i = 0; i < 100 && Tmux::read_file(t.work() + "/out").empty(); i++)
        Tmux::sleep_ms(50);
    EXPECT_EQ(Tmux::read_file(t.work() + "/out"), "2\na,b\none\n");
    ASSERT_TRUE(t.wait_for("Mask: *")) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

TEST(ToolsE2E, CommandLineRunsThroughTheShell)
{
    REQUIRE_TMUX();
    Tmux t(zel_with_config("", "touch 'a b';"));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("a b")) << t.capture();
    t.send_keys("/");
    ASSERT_TRUE(t.wait_for("Command:")) << t.capture();
    t.send_text(printargs + " out %f && echo ran > marker\n");
    // Waits for marker, not out: the shell writes it only after printargs has succeeded, so out is
    // complete by then.
    for (int i = 0; i < 100 && Tmux::read_file(t.work() + "/marker").empty(); i++)
        Tmux::sleep_ms(50);
    EXPECT_EQ(Tmux::read_file(t.work() + "/out"), "1\na b\n");
    ASSERT_TRUE(t.wait_for("Mask: *")) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

TEST(ToolsE2E, IncrementalSearchLandsOnAnEntry)
{
    REQUIRE_TMUX();
    Tmux t(zel_with_config("", "touch alpha beta.c gamma zeta.c;"));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("zeta.c")) << t.capture();
    t.send_keys("s");
    ASSERT_TRUE(t.wait_for("Enter search pattern: ( use TAB to advance )")) << t.capture();
    t.send_keys("g");
    // The list is alpha, beta.c, gamma, zeta.c, so "g" lands on entry 3.
    ASSERT_TRUE(t.wait_for("    3 of     4")) << t.capture();
    t.send_keys("BSpace");
    t.send_text("*.c");
    // The new pattern is searched from gamma onwards, which gives zeta.c (4) before beta.c (2).
    ASSERT_TRUE(t.wait_for("    4 of     4")) << t.capture();
    t.send_keys("Tab");
    ASSERT_TRUE(t.wait_for("    2 of     4")) << t.capture(); // round past the end
    // Enter ends the search without opening anything; "k" then reaches
    // the list (inside the search it would join the pattern).
    t.send_keys("Enter k");
    ASSERT_TRUE(t.wait_for("FIXME: not implemented yet")) << t.capture();
    EXPECT_EQ(t.capture().find("Enter search pattern"), std::string::npos) << t.capture();
    // Still on beta.c: neither Enter nor "k" moved the cursor.
    EXPECT_NE(t.capture().find("    2 of     4"), std::string::npos) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}
