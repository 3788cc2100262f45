// The shell key and a configured panelizer in the real program.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string zel_with_setup(const std::string &setup)
{
    return setup + " " + std::string(ZEL_BINARY);
}

} // namespace

// "!" hands the terminal to the shell in the work path; leaving the shell
// brings the list back, and the shell's work is there after R.
TEST(ShellKey, RunsTheShellInTheWorkPathAndComesBack)
{
    REQUIRE_TMUX();
    TmuxOptions o;
    o.env.push_back("SHELL=/bin/sh");
    o.env.push_back("ZEL_SHELL=");
    Tmux t(zel_with_setup("touch first.txt;"), o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("first.txt")) << t.capture();

    t.send_keys("!");
    Tmux::sleep_ms(300);
    t.send_text("touch made-by-shell; pwd > where; exit 0\n");
    ASSERT_TRUE(t.wait_for("Mask: *")) << t.capture();
    EXPECT_TRUE(fs::exists(t.work() + "/made-by-shell"));
    EXPECT_EQ(Tmux::read_file(t.work() + "/where"), fs::canonical(t.work()).string() + "\n");

    t.send_keys("r");
    ASSERT_TRUE(t.wait_for("made-by-shell")) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

// A command gets an empty screen with the cursor at the top left, not the
// terminal's old screen under whatever was there before ZEL started.
TEST(ShellKey, TheCommandStartsOnAClearedScreen)
{
    REQUIRE_TMUX();
    TmuxOptions o;
    o.env.push_back("ZEL_SHELL=echo COMMAND-OUTPUT; sleep 2");
    Tmux t(zel_with_setup("echo BEFORE-ZEL;"), o);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("Mask: *")) << t.capture();
    t.send_keys("!");
    ASSERT_TRUE(t.wait_for("COMMAND-OUTPUT")) << t.capture();
    std::string screen = t.capture();
    EXPECT_EQ(screen.find("BEFORE-ZEL"), std::string::npos) << screen;
    EXPECT_EQ(screen.rfind("COMMAND-OUTPUT", 0), 0u) << screen;
    ASSERT_TRUE(t.wait_for("Mask: *", 5000)) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

// A panelize line of the configuration appears in the Alt+R menu; its
// output lines become the list, and only names that exist are listed.
TEST(Panelizer, ConfiguredCommandOutputBecomesTheList)
{
    REQUIRE_TMUX();
    // The command's own "%" is doubled, as every "%" of a command line is
    // a macro.
    ScratchDir scratch("zel-panelize-");
    ASSERT_TRUE(scratch.made());
    std::string cfg = scratch.path() + "/zel.cfg";
    write_file(cfg, "panelize=odd names,printf '%%s\\n' b.c missing.c\n");
    std::string setup = "mkdir -p \"$HOME/_zel\" && cp " + cfg +
                        " \"$HOME/_zel/zel.cfg\" && touch a.c b.c other.txt;";
    Tmux t(zel_with_setup(setup));
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_TRUE(t.wait_for("other.txt")) << t.capture();

    t.send_keys("Escape r");
    ASSERT_TRUE(t.wait_for("Read/Rescan Files")) << t.capture();
    ASSERT_TRUE(t.wait_for("O dd names")) << t.capture();
    t.send_keys("o");
    ASSERT_TRUE(t.wait_for("    1 of     1")) << t.capture();
    std::string screen = t.capture();
    EXPECT_NE(screen.find("b.c"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("other.txt"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("missing.c"), std::string::npos) << screen;

    // The next read lists the directory again.
    t.send_keys("r");
    ASSERT_TRUE(t.wait_for("other.txt")) << t.capture();
    t.send_keys("q");
    EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}

// The shipped cd-on-exit function zcd, in each shell it is made for: after
// Enter into a directory and Q the shell stands in that directory, and the
// function returns ZEL's exit status (2 for a path that names nothing).
TEST(ShellKey, ShippedCdFunctionChangesTheShellsDirectory)
{
    REQUIRE_TMUX();
    std::string bin = fs::path(ZEL_BINARY).parent_path().string();
    const std::string sh_file = ZEL_SOURCE_DIR "/scripts/zel-cd.sh";
    const struct {
        const char *shell;
        std::string script;
    } cases[] = {
        {"sh", ". " + sh_file + "; zcd; pwd > ../after; zcd /no/such/place; echo $? > ../status"},
        {"bash", ". " + sh_file + "; zcd; pwd > ../after; zcd /no/such/place; echo $? > ../status"},
        {"zsh", ". " + sh_file + "; zcd; pwd > ../after; zcd /no/such/place; echo $? > ../status"},
        {"fish", "source " ZEL_SOURCE_DIR "/scripts/zel-cd.fish; zcd; pwd > ../after;"
                 " zcd /no/such/place; echo $status > ../status"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shell);
        ASSERT_EQ(std::system((std::string("command -v ") + c.shell + " >/dev/null").c_str()), 0)
            << c.shell << " is not installed: run scripts/test, which installs the test dependencies";
        Tmux t("mkdir -p 'sub dir' && PATH='" + bin + "':$PATH " + c.shell + " -c '" + c.script + "'");
        ASSERT_TRUE(t.ok()) << t.error();
        ASSERT_TRUE(t.wait_for("sub dir", 10000)) << t.capture();
        t.send_keys("Enter");
        ASSERT_TRUE(t.wait_for("/sub dir/")) << t.capture();
        t.send_keys("q");
        EXPECT_EQ(t.wait_exit(), 0) << t.capture();
        EXPECT_EQ(Tmux::read_file(t.work() + "/after"), fs::canonical(t.work()).string() + "/sub dir\n");
        EXPECT_EQ(Tmux::read_file(t.work() + "/status"), "2\n");
    }
}
