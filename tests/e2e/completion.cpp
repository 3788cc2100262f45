// The shipped completions in the real shells: bash, zsh and fish, each
// started interactively in tmux with the completion loaded, complete the
// long options, a directory after -d and files and directories elsewhere
// when Tab is pressed.
#include "fixture.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const std::string COMPLETIONS = ZEL_SOURCE_DIR "/scripts/completions";

bool have(const std::string &program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

struct Shell {
    const char *name;
    std::string command; // interactive, without the user's start-up files
    std::string load;    // the line that loads the completion
};

const Shell SHELLS[] = {
    {"bash", "PS1='$ ' bash --norc --noprofile -i", "source " + COMPLETIONS + "/zel.bash"},
    {"zsh", "PS1='$ ' zsh -f -i",
     "fpath=(" + COMPLETIONS + " $fpath); autoload -U compinit; compinit -u"},
    {"fish", "fish --no-config -i", "set fish_greeting; source " + COMPLETIONS + "/zel.fish"},
};

TEST(Completion, TabCompletesOptionsDirectoriesAndFiles)
{
    REQUIRE_TMUX();
    const struct {
        const char *typed, *completed;
    } cases[] = {
        {"zel --ch", "zel --choose"}, // --choose and --choose0 share it
        {"zel --cw", "zel --cwd-file"},
        {"zel -d s", "zel -d sub/"},
        {"zel sf", "zel sfile"},
        {"zel --cwd-file sf", "zel --cwd-file sfile"},
    };
    for (const Shell &sh : SHELLS) {
        SCOPED_TRACE(sh.name);
        ASSERT_TRUE(have(sh.name)) << sh.name
                                   << " is not installed: run scripts/test, which installs the test dependencies";
        Tmux t("mkdir sub && touch sfile && " + sh.command);
        ASSERT_TRUE(t.ok()) << t.error();
        // The quotes keep the typed line from matching what it prints.
        t.send_text(sh.load + "; echo RE''ADY\n");
        ASSERT_TRUE(t.wait_for("\nREADY", 10000)) << t.capture();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            t.send_keys("C-u C-l");
            t.send_text(c.typed);
            ASSERT_TRUE(t.wait_for(c.typed)) << t.capture();
            t.send_keys("Tab");
            EXPECT_TRUE(t.wait_for(c.completed)) << t.capture();
        }
        t.send_keys("C-u");
        t.send_text("exit\n");
        EXPECT_EQ(t.wait_exit(), 0) << t.capture();
    }
}

// Without Tab: what the bash completion function answers, as compgen
// lists it.
TEST(Completion, BashCompletionAnswers)
{
    REQUIRE_TMUX();
    const struct {
        const char *words; // the command line as words, the last completed
        const char *reply;
    } cases[] = {
        {"zel --ch", "--choose,--choose0,"},
        {"zel --", "--help,--version,--cwd-file,--choose,--choose0,"},
        {"zel -", "-h,-i,-d,-r,-t,-v,--help,--version,--cwd-file,--choose,--choose0,"},
        {"zel -d \"\"", "sub,"},
        {"zel \"\"", "sfile,sub,"},
        {"zel -i --cwd-file = s", "sfile,sub,"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        std::string script = "source " + COMPLETIONS + "/zel.bash; COMP_WORDS=(" + c.words +
                             "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zel;"
                             " printf %s, \"${COMPREPLY[@]}\" > ../reply";
        Tmux t("mkdir sub && touch sfile && bash --norc --noprofile -ic '" + script + "'");
        ASSERT_TRUE(t.ok()) << t.error();
        EXPECT_EQ(t.wait_exit(10000), 0) << t.capture();
        EXPECT_EQ(Tmux::read_file(t.dir() + "/reply"), c.reply);
    }
}

} // namespace
