#include <gtest/gtest.h>

#include "tmux.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The program runs in the work directory under a shell that records its pid
// one level up and then becomes the program.
const std::string with_pid_file = std::string("sh -c 'echo $$ > ../zel.pid; exec ") + ZEL_BINARY + " -v'";

TEST(Startup, TerminateSignalSavesStateAndEndsWith200)
{
    REQUIRE_TMUX();
    Tmux t(with_pid_file);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("*** press a key ***", 10000)) << t.capture();

    int pid = std::atoi(Tmux::read_file(t.dir() + "/zel.pid").c_str());
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(pid, SIGTERM), 0);

    EXPECT_EQ(t.wait_exit(10000), 200) << t.capture();
    EXPECT_TRUE(t.wait_for("zel: signal received: 15 -- terminated", 5000)) << t.capture();

    std::string state = t.home() + "/_zel/";
    ASSERT_TRUE(std::filesystem::exists(state + "zel.opt"));
    EXPECT_EQ(std::filesystem::file_size(state + "zel.opt"), 7328u);
    EXPECT_TRUE(std::filesystem::exists(state + "zel.hst"));
    EXPECT_TRUE(std::filesystem::exists(state + "zel.ffr"));
}

// -h and -v show the help screen; so does a switch that is not understood,
// which then ends the program with the status of a bad command line.
TEST(Startup, HelpSwitchWaitsForAKeyThenEnds)
{
    REQUIRE_TMUX();
    struct Case {
        const char *args;
        int status;
    } cases[] = {
        {"-h", 0},
        {"-v", 0},
        {"-q", 2},
        {"-d", 2},
    };
    for (const Case &c : cases) {
        Tmux t(std::string(ZEL_BINARY) + " " + c.args);
        ASSERT_TRUE(t.ok()) << t.error();
        ASSERT_TRUE(t.wait_for("Command line switches:", 10000)) << c.args << "\n" << t.capture();
        EXPECT_TRUE(t.wait_for("  compile date: ", 1000)) << c.args << "\n" << t.capture();
        t.send_keys("x");
        EXPECT_EQ(t.wait_exit(10000), c.status) << c.args << "\n" << t.capture();
        EXPECT_TRUE(std::filesystem::exists(t.home() + "/_zel/zel.opt")) << c.args;
    }
}

// A damaged options file is noticed: the warning stands under the banner
// until the first key instead of being covered by the first screen.
TEST(Startup, DamagedOptionsFileIsShownUntilTheFirstKey)
{
    REQUIRE_TMUX();
    Tmux t(std::string("sh -c 'mkdir -p \"$HOME/_zel\" && printf damaged > \"$HOME/_zel/zel.opt\"; exec ") +
           ZEL_BINARY + "'");
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("ZEL v3.01", 10000)) << t.capture();
    EXPECT_TRUE(t.wait_for("warning: bad zel.options file, loading defaults...", 3000)) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(10000), 0) << t.capture();
    EXPECT_EQ(std::filesystem::file_size(t.home() + "/_zel/zel.opt"), 7328u);
}

// SIGPIPE does not end the program (it would leave the terminal raw and
// the state unsaved), and the commands it starts still get it as usual.
TEST(Startup, BrokenPipeSignalIsNotTheEnd)
{
    REQUIRE_TMUX();
    Tmux t(with_pid_file);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("*** press a key ***", 10000)) << t.capture();
    int pid = std::atoi(Tmux::read_file(t.dir() + "/zel.pid").c_str());
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(pid, SIGPIPE), 0);
    Tmux::sleep_ms(200);
    t.send_keys("x");
    EXPECT_EQ(t.wait_exit(10000), 0) << t.capture();
}

// A termination signal that arrives while a command runs ends the program,
// with the state saved, as soon as the command ends: not after the
// "execution failed" message has been answered.
TEST(Startup, SignalDuringACommandEndsWhenTheCommandEnds)
{
    REQUIRE_TMUX();
    TmuxOptions o;
    o.env.push_back("ZEL_SHELL=kill -TERM $(cat ../zel.pid); sleep 0.2; exit 3");
    Tmux t(std::string("sh -c 'echo $$ > ../zel.pid; exec ") + ZEL_BINARY + "'", o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("ZEL v3.01", 10000)) << t.capture();
    t.send_keys("!");
    EXPECT_EQ(t.wait_exit(5000), 200) << t.capture();
    EXPECT_TRUE(std::filesystem::exists(t.home() + "/_zel/zel.opt"));
}

// The command line as Linux users expect it: a directory or a file to
// start on, --help and --version without the full screen, and clear
// messages with status 2 for a path that names nothing or an unknown
// long option.
TEST(Startup, PlainArgumentsAndLongOptions)
{
    REQUIRE_TMUX();
    {
        Tmux t(std::string("mkdir -p there/deeper && touch there/a.txt there/b.txt && ") + ZEL_BINARY +
               " there/b.txt");
        ASSERT_TRUE(t.ok()) << t.error();
        ASSERT_TRUE(t.wait_for("a.txt", 10000)) << t.capture();
        // The screen may still be on its way: each text is waited for.
        EXPECT_TRUE(t.wait_for("/there/", 5000)) << t.capture();
        // The cursor stands on b.txt.
        EXPECT_TRUE(t.wait_for(">> b.txt", 5000)) << t.capture();
        t.send_keys("q");
        EXPECT_EQ(t.wait_exit(10000), 0) << t.capture();
        EXPECT_EQ(Tmux::read_file(t.work() + "/../exit-status"), "0\n");
    }
    struct Case {
        const char *args;
        int status;
        const char *text;
    } cases[] = {
        {"--version", 0, "ZEL v3.01"},
        {"--help", 0, "Command line switches:"},
        {"--bogus", 2, "try zel --help"},
        {"/no/such/place", 2, "zel: /no/such/place: No such file or directory"},
        // A text that cannot be written is no success.
        {"--help > /dev/full", 1, "zel: write error: No space left on device"},
        {"--version > /dev/full", 1, "zel: write error: No space left on device"},
        {"--version >&-", 1, "zel: write error: Bad file descriptor"},
    };
    for (const Case &c : cases) {
        Tmux t(std::string(ZEL_BINARY) + " " + c.args);
        ASSERT_TRUE(t.ok()) << t.error();
        EXPECT_EQ(t.wait_exit(10000), c.status) << c.args << "\n" << t.capture();
        EXPECT_TRUE(t.wait_for(c.text, 2000, true)) << c.args << "\n" << t.capture_history();
        EXPECT_EQ(t.capture().find("Mask:"), std::string::npos) << c.args << ": no full screen";
    }
}

// --cwd-file receives the directory the program leaves into, whichever way
// it ends: a leaving key, a termination signal, or the switches running
// out without the key loop. A name that cannot be written ends it at once.
TEST(Startup, CwdFileGetsTheDirectoryLeftInto)
{
    REQUIRE_TMUX();
    struct Case {
        const char *args;
        const char *keys; // after Enter into sub; "TERM" sends the signal
        int status;
        const char *left; // below the work directory
    } cases[] = {
        {"--cwd-file ../cwd", "q", 0, "/sub"},
        {"--cwd-file=../cwd", "Escape x", 0, ""},
        {"--cwd-file ../cwd", "TERM", 200, "/sub"},
        {"-d sub --cwd-file ../cwd", nullptr, 0, "/sub"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.args) + " " + (c.keys ? c.keys : "(no keys)"));
        Tmux t(std::string("mkdir -p sub && sh -c 'echo $$ > ../zel.pid; exec \"$0\" ") + c.args + "' " +
               ZEL_BINARY);
        ASSERT_TRUE(t.ok()) << t.error();
        if (c.keys) {
            ASSERT_TRUE(t.wait_for(">> sub", 10000)) << t.capture();
            t.send_keys("Enter");
            ASSERT_TRUE(t.wait_for("/sub/")) << t.capture();
            if (std::string(c.keys) == "TERM")
                ASSERT_EQ(kill(std::atoi(Tmux::read_file(t.dir() + "/zel.pid").c_str()), SIGTERM), 0);
            else
                t.send_keys(c.keys);
        }
        EXPECT_EQ(t.wait_exit(10000), c.status) << t.capture();
        std::string work = std::filesystem::canonical(t.work()).string();
        EXPECT_EQ(Tmux::read_file(t.dir() + "/cwd"), work + c.left);
    }
    Tmux t(std::string(ZEL_BINARY) + " --cwd-file /no/such/dir/cwd");
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t.wait_exit(10000), 2) << t.capture();
    EXPECT_TRUE(t.wait_for("zel: --cwd-file /no/such/dir/cwd: No such file or directory", 2000, true))
        << t.capture_history();
}

// A word of the command line that holds an escape sequence is shown
// escaped in the message, so that it cannot act on the terminal (here: set
// its title).
TEST(Startup, EscapeSequencesInCommandLineErrorsAreShownEscaped)
{
    REQUIRE_TMUX();
    const std::string title_sequence = "\"$(printf '\\033]2;PWNED\\007')\"";
    struct Case {
        std::string word;
        const char *message;
    } cases[] = {
        {title_sequence, "zel: $'\\033]2;PWNED\\a': No such file or directory"},
        {"--" + title_sequence, "zel: unknown option $'--\\033]2;PWNED\\a'"},
    };
    for (const Case &c : cases) {
        Tmux t(std::string(ZEL_BINARY) + " " + c.word);
        ASSERT_TRUE(t.ok()) << t.error();
        EXPECT_EQ(t.wait_exit(10000), 2) << c.word << "\n" << t.capture();
        EXPECT_TRUE(t.wait_for(c.message, 2000, true)) << c.word << "\n" << t.capture_history();
        std::string title = t.tmux({"display-message", "-p", "#{pane_title}"});
        EXPECT_EQ(title.find("PWNED"), std::string::npos) << c.word << ": the title became " << title;
    }
}

// The screen is on the controlling terminal: redirected standard input
// and output change nothing. Without a terminal that can place its cursor
// the program says so on standard error and ends with status 1.
TEST(Startup, RunsOnTheControllingTerminal)
{
    REQUIRE_TMUX();
    {
        Tmux t(std::string("touch listed.txt && ") + ZEL_BINARY + " < /dev/null | cat > ../piped");
        ASSERT_TRUE(t.ok()) << t.error();
        ASSERT_TRUE(t.wait_for("listed.txt", 10000)) << t.capture();
        t.send_keys("q");
        EXPECT_EQ(t.wait_exit(10000), 0) << t.capture();
        EXPECT_EQ(Tmux::read_file(t.dir() + "/piped"), "ZEL v3.01\n");
    }
    struct Case {
        const char *command;
        const char *message;
    } cases[] = {
        {"TERM=dumb ZEL", "cannot place the cursor"},
        {"TERM=no-such-terminal ZEL", "is not known"},
        {"setsid -w ZEL < /dev/null > /dev/null", "no terminal to run on"},
    };
    for (const Case &c : cases) {
        std::string command = c.command;
        command.replace(command.find("ZEL"), 3, ZEL_BINARY);
        Tmux t(command + " 2> ../err");
        ASSERT_TRUE(t.ok()) << t.error();
        EXPECT_EQ(t.wait_exit(10000), 1) << c.command << "\n" << t.capture();
        EXPECT_NE(Tmux::read_file(t.dir() + "/err").find(c.message), std::string::npos)
            << c.command << ": " << Tmux::read_file(t.dir() + "/err");
    }
}

} // namespace
