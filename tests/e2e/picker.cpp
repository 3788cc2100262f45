// Picker mode in the real program: --choose and --choose0 hand the paths
// taken with Enter to a file or to standard output; every other way out
// writes nothing and ends with status 1.
#include "tmux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The fixture is made before the program starts: the program waits for
// the file "ready" beside the work directory.
std::string picker_command(const std::string &args)
{
    return std::string("while [ ! -e ../ready ]; do sleep 0.02; done; ") + ZEL_BINARY + " " + args;
}

class Picker : public testing::Test {
protected:
    void SetUp() override { REQUIRE_TMUX(); }

    static void sh(const std::string &cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }
    static void start(Tmux &t) { std::ofstream(t.dir() + "/ready").put('\n'); }
};

// Enter on a directory still goes into it; Enter on a file takes it, also
// where a user external is bound to Enter, and a relative FILE is the one
// of the directory ZEL started in.
TEST_F(Picker, EnterOnAFileWritesItsFullPathAndEnds)
{
    Tmux t(picker_command("--choose picked"));
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    sh("mkdir '" + w + "/sub' && touch '" + w + "/sub/inner.txt' '" + w + "/top.txt'");
    sh("mkdir -p '" + t.home() + "/_zel' && printf 'x=Mark,ENTER,.txt.,touch ../../ran\\n' > '" + t.home() +
       "/_zel/zel.cfg'");
    start(t);
    ASSERT_TRUE(t.wait_for(">> sub")) << t.capture();
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for(">> inner.txt")) << t.capture();
    t.send_keys("Enter");
    EXPECT_EQ(t.wait_exit(10000), 0) << t.capture();
    EXPECT_EQ(Tmux::read_file(w + "/picked"), w + "/sub/inner.txt\n");
    EXPECT_FALSE(fs::exists(t.dir() + "/ran")) << "the Enter external ran";
}

// With a selection Enter takes the selected entries (directories too), not
// the one under the cursor; --choose0 ends each path with a NUL byte.
TEST_F(Picker, EnterWithASelectionTakesTheSelection)
{
    Tmux t(picker_command("--choose0 ../picked"));
    ASSERT_TRUE(t.ok()) << t.error();
    std::string w = t.work();
    sh("cd '" + w + "' && mkdir dir && touch a.txt b.txt c.txt");
    start(t);
    ASSERT_TRUE(t.wait_for(">> dir")) << t.capture();
    t.send_keys("Space Down Space");
    ASSERT_TRUE(t.wait_for(">> c.txt")) << t.capture();
    t.send_keys("Enter");
    EXPECT_EQ(t.wait_exit(10000), 0) << t.capture();
    EXPECT_EQ(Tmux::read_file(t.dir() + "/picked"), w + "/dir" + '\0' + w + "/b.txt" + '\0');
}

// q, X and the exit menu leave without a pick: status 1, no file made.
TEST_F(Picker, LeavingWithoutEnterWritesNothingAndEndsWith1)
{
    struct Case {
        const char *keys;
        const char *menu_key;
    } cases[] = {
        {"q", nullptr},
        {"x", nullptr},
        {"Escape", "x"},
        {"Escape", "q"},
    };
    for (const Case &c : cases) {
        Tmux t(picker_command("--choose ../picked"));
        ASSERT_TRUE(t.ok()) << t.error();
        std::ofstream(t.work() + "/file.txt").put('x');
        start(t);
        ASSERT_TRUE(t.wait_for(">> file.txt")) << t.capture();
        t.send_keys(c.keys);
        if (c.menu_key) {
            ASSERT_TRUE(t.wait_for("Exit ZEL?")) << t.capture();
            t.send_keys(c.menu_key);
        }
        EXPECT_EQ(t.wait_exit(10000), 1) << c.keys << "\n" << t.capture();
        EXPECT_FALSE(fs::exists(t.dir() + "/picked")) << c.keys;
    }
}

// "-": the paths and nothing else reach standard output (no banner, not
// what a command started from ZEL prints); the screen is on the terminal.
TEST_F(Picker, StandardOutputCarriesOnlyThePaths)
{
    TmuxOptions o;
    o.env.push_back("ZEL_SHELL=/bin/sh");
    for (const char *redirect : {"> ../out", "| cat > ../out"}) {
        Tmux t(picker_command(std::string("--choose - ") + redirect), o);
        ASSERT_TRUE(t.ok()) << t.error();
        std::ofstream(t.work() + "/file.txt").put('x');
        start(t);
        ASSERT_TRUE(t.wait_for(">> file.txt")) << redirect << "\n" << t.capture();
        t.send_keys("!");
        Tmux::sleep_ms(300);
        t.send_text("echo noise-from-the-shell; exit 0\n");
        ASSERT_TRUE(t.wait_for(">> file.txt")) << redirect << "\n" << t.capture();
        t.send_keys("Enter");
        EXPECT_EQ(t.wait_exit(10000), 0) << redirect << "\n" << t.capture();
        EXPECT_EQ(Tmux::read_file(t.dir() + "/out"), t.work() + "/file.txt\n") << redirect;
    }
}

// A FILE that cannot be written, or none, is said before the screen opens.
TEST_F(Picker, BadFileIsSaidBeforeTheScreen)
{
    struct Case {
        const char *args, *message;
    } cases[] = {
        {"--choose", "zel: --choose needs a file name (- for standard output)"},
        {"--choose0=", "zel: --choose0 needs a file name (- for standard output)"},
        {"--choose /no/such/dir/picked", "zel: /no/such/dir/picked: No such file or directory"},
        {"--choose=/", "zel: /: Is a directory"},
    };
    for (const Case &c : cases) {
        Tmux t(picker_command(c.args));
        ASSERT_TRUE(t.ok()) << t.error();
        start(t);
        EXPECT_EQ(t.wait_exit(10000), 2) << c.args << "\n" << t.capture();
        EXPECT_TRUE(t.wait_for(c.message, 2000, true)) << c.args << "\n" << t.capture_history();
        EXPECT_EQ(t.capture().find("Mask:"), std::string::npos) << c.args << ": no full screen";
    }
}

} // namespace
