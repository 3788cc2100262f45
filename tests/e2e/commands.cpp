// The command runner in a real terminal: the console is handed to the
// child and taken back, failures and "w" wait for Enter, the process
// directory returns to the work path, and "r" re-reads the list.
#include "tmux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Makes s one shell word. A single quote inside closes the quoting, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'.
std::string quote(const std::string &s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The shell line that prepares the work directory and starts runcmd.
std::string runcmd(const std::string &setup, const std::string &command,
                   const std::string &options)
{
    std::string tool = std::string(ZEL_BUILD_DIR) + "/tests/runcmd";
    // setup goes in unquoted as shell text, so it is either empty or ends in "&& "; the command
    // and its options reach runcmd as one argument each.
    return setup + quote(tool) + " " + quote(command) + " " + quote(options);
}

// Looks once and does not wait, so call it after a wait_for() has settled the screen.
bool shows(Tmux &t, const std::string &text)
{
    return t.capture().find(text) != std::string::npos;
}

TEST(Commands, FailingCommandShowsItsStatusAndWaitsForEnter)
{
    REQUIRE_TMUX();
    Tmux t(runcmd("", "echo child-ran; exit 3", ""));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("*** execution failed, system() == 3, press enter ***")) << t.capture();
    EXPECT_TRUE(shows(t, "child-ran"));
    Tmux::sleep_ms(300);
    // The result line would appear soon if the runner went on by itself; 300 ms without it shows
    // that it is waiting.
    EXPECT_FALSE(shows(t, "result:")) << "did not wait for Enter";
    t.send_keys("Enter");
    // The result is 0 although the child ended with 3: the child's status appears in the message
    // above, not here.
    ASSERT_TRUE(t.wait_for("result: 0")) << t.capture();
    EXPECT_FALSE(shows(t, "execution failed")) << "the screen was not taken back";
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Commands, WaitOptionWaitsForEnter)
{
    REQUIRE_TMUX();
    Tmux t(runcmd("", "echo hello-from-child", "w"));
    ASSERT_TRUE(t.ok()) << t.error();
    // The child succeeds here, so the pause comes from the option alone and the prompt names no
    // failure.
    ASSERT_TRUE(t.wait_for("*** press enter ***")) << t.capture();
    EXPECT_TRUE(shows(t, "hello-from-child"));
    EXPECT_FALSE(shows(t, "execution failed"));
    Tmux::sleep_ms(300);
    EXPECT_FALSE(shows(t, "result:")) << "did not wait for Enter";
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("result: 0")) << t.capture();
}

TEST(Commands, ProcessDirectoryReturnsToTheWorkPath)
{
    REQUIRE_TMUX();
    Tmux t(runcmd("mkdir sub && ", "cd sub && touch inside", ""));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("result: 0")) << t.capture();
    std::string work = fs::canonical(t.work()).string();
    // canonical() resolves symbolic links in the temporary path before it is compared with the
    // printed directory. The newline rules out a match on a longer path such as the one ending in
    // /sub.
    EXPECT_TRUE(shows(t, "cwd: " + work + "\n")) << t.capture();
    // Shows that the command really did change directory before it made the file.
    EXPECT_TRUE(fs::exists(t.work() + "/sub/inside"));
}

TEST(Commands, RescanOptionShowsWhatTheCommandCreated)
{
    REQUIRE_TMUX();
    Tmux t(runcmd("touch before && ", "touch created-by-command", "r"));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("result: 0")) << t.capture();
    // "created-by-command" did not exist when the list was first read, so only a second reading
    // can show it.
    EXPECT_TRUE(shows(t, "entry: created-by-command")) << t.capture();
    EXPECT_TRUE(shows(t, "entry: before")) << t.capture();
}

// Runs the same command as the test before, without "r"; the list must then lack the new file.
TEST(Commands, WithoutRescanTheListStaysAsItWasRead)
{
    REQUIRE_TMUX();
    Tmux t(runcmd("touch before && ", "touch created-by-command", ""));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("result: 0")) << t.capture();
    EXPECT_TRUE(shows(t, "entry: before")) << t.capture();
    EXPECT_FALSE(shows(t, "entry: created-by-command")) << t.capture();
}

TEST(Commands, HostileNameRunsAsOneArgument)
{
    REQUIRE_TMUX();
    // The list holds one file, "; touch pwned"; its name goes through %f.
    Tmux t(runcmd("touch '; touch pwned' && ", "cat %f%r", ""));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("result: 0")) << t.capture();
    // Put in unquoted, the name would end the cat command and run touch as a second one, which
    // would create this file.
    EXPECT_FALSE(fs::exists(t.work() + "/pwned"));
    // cat finds its file only if the name arrives whole, so a clean run proves the quoting from
    // the other side.
    EXPECT_FALSE(shows(t, "execution failed")) << t.capture();
}

} // namespace
