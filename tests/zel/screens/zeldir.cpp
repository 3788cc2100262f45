// The path prompt (editing keys, completion, histories, the create
// question), change_dir and the small path texts.
#include "fixture.h"
#include "program_state.h"
#include "screen.h"

#include "zel.h"
#include "zeldir.h"
#include "zelsel.h"
#include "zelfiles.h"
#include "zelopt.h"
#include "zeluti.h"
#include "zelview.h"

#include "dkstring.h"
#include "platform.h"
#include "scroll.h"
#include "zelreport.h"
#include "zelhist.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

class PathPrompt : public ScreenTest {
protected:
    ScratchDir scratch{"zeldir"};
    std::string dir = scratch.path();

    void SetUp() override
    {
        reset_program_state();
        ui_attach();
        ScreenTest::SetUp();
        opt.cd_tree = 0;
        ASSERT_TRUE(scratch.made());
        ASSERT_EQ(plat_chdir(dir.c_str()), 0);
        work_path.assign((dir + "/").c_str());
        home_path.assign((dir + "/home/").c_str());
    }

    void TearDown() override
    {
        reset_program_state();
        plat_chdir("/");
        ScreenTest::TearDown();
    }

    void mkdir(const std::string &rel) { ASSERT_EQ(plat_mkdir((dir + "/" + rel).c_str(), 0755), 0); }

    // Runs the prompt on text with the queued keys.
    bool run(String &text, std::initializer_list<int> keys, bool create = false)
    {
        push_keys(keys);
        return path_prompt("Where?", text, create);
    }
};

TEST_F(PathPrompt, FirstKeyReplacesTheTextOtherKeysKeepIt)
{
    String t("/usr/lib/");
    EXPECT_TRUE(run(t, {'x', 'y', KC_ENTER}));
    EXPECT_STREQ(t.c_text(), "xy/");

    t.assign("abc/");
    EXPECT_TRUE(run(t, {KC_LEFT, 'x', KC_ENTER}));
    EXPECT_STREQ(t.c_text(), "abcx/");

    t.assign("abc");
    EXPECT_TRUE(run(t, {KC_HOME, KC_DEL, KC_INS, KC_END, KC_BACKSPACE, 'Z', '\\', KC_ENTER}));
    EXPECT_STREQ(t.c_text(), "bZ/");
    EXPECT_STREQ(history_get(HID_PATH, 0), "bZ/");

    t.assign("keep");
    EXPECT_FALSE(run(t, {'q', KC_ESC}));
    EXPECT_STREQ(t.c_text(), "");
    EXPECT_EQ(screen_row(25), std::string(80, ' '));
}

TEST_F(PathPrompt, MouseKeysAreNoTyping)
{
    String t("/usr/lib/");
    EXPECT_TRUE(run(t, {mouse_key(MOUSE_LEFT, 'a', 25), mouse_key(MOUSE_RIGHT, 5, 25), 'x', KC_ENTER}));
    EXPECT_STREQ(t.c_text(), "x/");
}

// The memory console throws when its keys run out: the screen can then be
// read in the middle of the prompt.
TEST_F(PathPrompt, ColoursAndCursor)
{
    String t("/tmp/");
    EXPECT_THROW(path_prompt("Where?", t, false), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(24).substr(0, 7), "Where? ");
    EXPECT_EQ(screen_row(25).substr(0, 6), "/tmp/ ");
    EXPECT_EQ(screen_attr_run(1, 25, 80), 112);
    EXPECT_TRUE(cursor_visible());
    EXPECT_EQ(cursor_x(), 6);

    t.assign("/tmp/");
    push_keys({KC_LEFT});
    EXPECT_THROW(path_prompt("Where?", t, false), MemoryKeysEmpty);
    EXPECT_EQ(screen_attr_run(1, 25, 80), 31);
    EXPECT_EQ(cursor_x(), 5);
    EXPECT_EQ(cursor_y(), 25);
}

// A path takes up to 4095 bytes, whatever the screen's width; a character
// that would pass the limit is refused whole.
TEST_F(PathPrompt, TypingStopsAtThePathLimit)
{
    String t;
    std::string typed(4100, 'a');
    push_text(typed.c_str());
    push_keys({KC_ENTER});
    EXPECT_TRUE(path_prompt("Where?", t, false));
    EXPECT_EQ(t.length(), 4096); // 4095 typed, then the "/"

    t.assign("");
    push_text((std::string(4094, 'b') + "\xc3\xa9").c_str());
    push_keys({KC_ENTER});
    EXPECT_TRUE(path_prompt("Where?", t, false));
    EXPECT_EQ(std::string(t.c_text()), std::string(4094, 'b') + "/");
}

// The bottom row is a window onto a longer path: the page of cells holding
// the cursor, cut by cells (a double-width character that does not fit is
// left for the next page), and the last cell of the row stays empty.
TEST_F(PathPrompt, TheFieldScrollsWithTheCursor)
{
    // 97 cells: the end lies on the second page of 79 cells.
    const std::string cjk = "\xe4\xb8\xad\xe6\x96\x87";
    std::string path = "/" + std::string(60, 'x') + "/" + cjk + "/" + std::string(30, 'y');
    String t(path.c_str());
    EXPECT_THROW(path_prompt("Where?", t, false), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(25), std::string(18, 'y') + std::string(62, ' '));
    EXPECT_EQ(cursor_x(), 19);

    t.assign(path.c_str());
    push_keys({KC_HOME, KC_RIGHT});
    EXPECT_THROW(path_prompt("Where?", t, false), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(25), "/" + std::string(60, 'x') + "/" + cjk + "/" + std::string(12, 'y') + " ");
    EXPECT_EQ(cursor_x(), 2);

    // Left past the start of the window scrolls it by one character: 18
    // keys reach its first cell, two more show two more characters.
    t.assign(path.c_str());
    std::initializer_list<int> lefts = {KC_LEFT, KC_LEFT, KC_LEFT, KC_LEFT, KC_LEFT, KC_LEFT,
                                        KC_LEFT, KC_LEFT, KC_LEFT, KC_LEFT, KC_LEFT, KC_LEFT,
                                        KC_LEFT, KC_LEFT, KC_LEFT, KC_LEFT, KC_LEFT, KC_LEFT,
                                        KC_LEFT, KC_LEFT};
    push_keys(lefts);
    EXPECT_THROW(path_prompt("Where?", t, false), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(25), std::string(20, 'y') + std::string(60, ' '));
    EXPECT_EQ(cursor_x(), 1);

    std::string edge = "/" + std::string(77, 'x') + cjk.substr(0, 3) + "z";
    t.assign(edge.c_str());
    push_keys({KC_HOME});
    EXPECT_THROW(path_prompt("Where?", t, false), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(25), "/" + std::string(77, 'x') + "  ");
}

// Typed UTF-8 arrives a byte per key and goes in as one character;
// Backspace takes the whole character, marks with it.
TEST_F(PathPrompt, TypedUtf8CharactersAreWhole)
{
    struct {
        const char *typed;
        std::vector<int> keys;
        const char *result;
    } cases[] = {
        {"caf\xc3\xa9", {}, "caf\xc3\xa9/"},
        {"caf\xc3\xa9", {KC_BACKSPACE}, "caf/"},
        {"cafe\xcc\x81", {KC_BACKSPACE}, "caf/"},
        {"\xe4\xb8\xad\xe6\x96\x87", {KC_LEFT, KC_DEL}, "\xe4\xb8\xad/"},
        {"\xe4\xb8\xad\xe6\x96\x87", {KC_LEFT, 'x'}, "\xe4\xb8\xadx\xe6\x96\x87/"},
        // A broken sequence is not typed; what follows it is.
        {"a\xc3z\xff", {}, "az/"},
    };
    for (auto &c : cases) {
        String t("old");
        push_text(c.typed);
        for (int k : c.keys)
            screen().push_key(k);
        push_keys({KC_ENTER});
        EXPECT_TRUE(path_prompt("Where?", t, false));
        EXPECT_STREQ(t.c_text(), c.result) << c.typed;
    }
}

TEST_F(PathPrompt, CtrlACutsTheLastComponent)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"/usr/lib/", "/usr/"}, {"/usr/lib", "/usr/"}, {"/usr/", "/"}, {"/", "/"}, {"abc", "a/"},
    };
    for (auto &c : cases) {
        String t(c.in);
        EXPECT_TRUE(run(t, {KC_CTRL_A, KC_ENTER})) << c.in;
        EXPECT_STREQ(t.c_text(), c.out) << c.in;
    }
}

TEST_F(PathPrompt, CtrlUAndCtrlX)
{
    mkdir("sub");
    String t("sub/../sub/");
    EXPECT_TRUE(run(t, {KC_CTRL_X, KC_ENTER}));
    EXPECT_EQ(std::string(t.c_text()), dir + "/sub/");
    t.assign("abc");
    EXPECT_TRUE(run(t, {KC_END, KC_CTRL_U, 'q', KC_ENTER}));
    EXPECT_STREQ(t.c_text(), "q/");
}

TEST_F(PathPrompt, TabCompletesOneCandidate)
{
    mkdir("alpha");
    mkdir("beta");
    std::FILE *f = std::fopen((dir + "/alfile").c_str(), "w");
    std::fclose(f);
    String t((dir + "/AL").c_str());
    EXPECT_TRUE(run(t, {KC_TAB, KC_ENTER}));
    EXPECT_EQ(std::string(t.c_text()), dir + "/alpha/");

    int bells = screen().bells();
    t.assign((dir + "/zz").c_str());
    EXPECT_TRUE(run(t, {KC_TAB, KC_ENTER}));
    EXPECT_EQ(std::string(t.c_text()), dir + "/zz/");
    EXPECT_EQ(screen().bells(), bells + 1);
}

TEST_F(PathPrompt, TabWithSeveralCandidatesAndTheMenu)
{
    mkdir("docs");
    mkdir("dos");
    mkdir("other");
    String t((dir + "/d").c_str());
    int bells = screen().bells();
    // Tab completes the shared part and beeps; a key other than Tab is kept.
    EXPECT_TRUE(run(t, {KC_TAB, 'x', KC_ENTER}));
    EXPECT_EQ(std::string(t.c_text()), dir + "/dox/");
    EXPECT_EQ(screen().bells(), bells + 1);

    // A second Tab opens the menu with both candidates.
    t.assign((dir + "/d").c_str());
    push_keys({KC_TAB, KC_TAB, KC_DOWN});
    screen().push_key(KC_ENTER);
    push_keys({KC_ENTER});
    EXPECT_TRUE(path_prompt("Where?", t, false));
    EXPECT_EQ(std::string(t.c_text()), dir + "/dos/");

    // Look at the menu itself.
    t.assign((dir + "/d").c_str());
    push_keys({KC_TAB, KC_TAB});
    EXPECT_THROW(path_prompt("Where?", t, false), MemoryKeysEmpty);
    EXPECT_NE(screen_row(5).find("Complete..."), std::string::npos);
    EXPECT_NE(screen_row(6).find(dir + "/docs/"), std::string::npos);
    EXPECT_NE(screen_row(7).find(dir + "/dos/"), std::string::npos);
}

TEST_F(PathPrompt, TabSharedPartKeepsAFirstLetterOfTheOtherCase)
{
    // Relative text: the process directory is read and the candidates differ
    // only in the case of their first letter.
    mkdir("Abc");
    mkdir("abd");
    String t("a");
    EXPECT_TRUE(run(t, {KC_TAB, KC_END, KC_ENTER}));
    EXPECT_EQ(std::string(t.c_text()), "Ab/");
}

TEST_F(PathPrompt, CreateQuestion)
{
    std::string missing = dir + "/new/deep";
    String t(missing.c_str());
    EXPECT_FALSE(run(t, {KC_END, KC_ENTER, KC_ESC}, true));
    EXPECT_STREQ(t.c_text(), "");
    EXPECT_FALSE(plat_exists(missing.c_str()));

    t.assign(missing.c_str());
    EXPECT_TRUE(run(t, {KC_END, KC_ENTER, KC_ENTER}, true));
    EXPECT_EQ(std::string(t.c_text()), missing + "/");
    FileStatus st;
    ASSERT_EQ(plat_stat(missing.c_str(), st), 0);
    EXPECT_TRUE(mode_is_dir(st.mode));

    std::string other = dir + "/other";
    t.assign(other.c_str());
    EXPECT_TRUE(run(t, {KC_END, KC_ENTER, 'c'}, true));
    EXPECT_EQ(std::string(t.c_text()), other + "/");
    EXPECT_FALSE(plat_exists(other.c_str()));

    // An existing path asks nothing.
    t.assign(dir.c_str());
    EXPECT_TRUE(run(t, {KC_END, KC_ENTER}, true));
}

TEST_F(PathPrompt, CreateQuestionShowsItsText)
{
    String t((dir + "/nothere").c_str());
    push_keys({KC_END, KC_ENTER, 'z'}); // z is not an answer
    EXPECT_THROW(path_prompt("Where?", t, true), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(24).substr(0, 48), "Dir NOT exist! Create? ( ENTER=Yes, ESC=cancel )");
    EXPECT_FALSE(cursor_visible());
}

// A path that cannot be made (below a file, or on a pseudo file system)
// says why under the question.
TEST_F(PathPrompt, CannotCreateShowsTheSystemsReason)
{
    std::ofstream(dir + "/afile") << "x";
    String t((dir + "/afile/sub").c_str());
    push_keys({KC_END, KC_ENTER, KC_ENTER, 'z'});
    EXPECT_THROW(path_prompt("Where?", t, true), MemoryKeysEmpty);
    EXPECT_EQ(screen_row(24).substr(0, 53), "Cannot create path! ( ESC=cancel, C=continue-anyway )");
    EXPECT_EQ(screen_row(25).substr(0, 19), "error: File exists ");
}

// A name from the list is used as it is: a directory whose name begins or
// ends with a blank can be entered.
TEST_F(PathPrompt, NamesWithBlanksAtTheEndsAreEntered)
{
    for (const char *name : {" lead", "trail "}) {
        mkdir(name);
        ASSERT_EQ(change_dir(name), 0) << name;
        EXPECT_EQ(std::string(work_path.c_text()), dir + "/" + name + "/");
        ASSERT_EQ(change_dir(".."), 0);
    }
}

TEST_F(PathPrompt, ChangeDirUpAndPageDownOffersTheOldPath)
{
    mkdir("sub");
    ASSERT_EQ(change_dir("sub"), 0);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/sub/");
    ASSERT_EQ(change_dir(".."), 0);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/");
    std::string cwd;
    plat_getcwd(cwd);
    EXPECT_EQ(cwd + "/", std::string(work_path.c_text()));
    EXPECT_EQ(files_count, 1);

    String t("x");
    EXPECT_TRUE(run(t, {KC_PGDN, KC_ENTER, KC_ENTER}));
    EXPECT_EQ(std::string(t.c_text()), dir + "/sub/");
}

TEST_F(PathPrompt, ChangeDirFailureLeavesEverythingUntouched)
{
    mkdir("sub");
    rescan_files(0);
    ASSERT_EQ(files_count, 1);
    std::string before = work_path.c_text();
    EXPECT_EQ(change_dir("/no/such/dir"), 1);
    EXPECT_EQ(std::string(work_path.c_text()), before);
    EXPECT_EQ(files_count, 1);
    EXPECT_EQ(screen_row(24).substr(0, 21), "chdir: /no/such/dir/ ");
    EXPECT_EQ(screen_row(25).substr(0, 32), "error: No such file or directory");
    std::string cwd;
    plat_getcwd(cwd);
    EXPECT_EQ(cwd, dir);
    // The old path is remembered all the same.
    EXPECT_EQ(std::string(history_get(HID_CHDIR, 0)), before);
}

TEST_F(PathPrompt, ChangeDirAsksWithTheNewestHistoryEntry)
{
    mkdir("a");
    mkdir("b");
    ASSERT_EQ(change_dir("a"), 0); // history 140: dir/
    push_keys({KC_END, 'b', KC_ENTER});
    EXPECT_EQ(change_dir(nullptr), 0);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/b/");

    push_keys({KC_ESC});
    EXPECT_EQ(change_dir(nullptr), 1);
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/b/");
}

TEST_F(PathPrompt, HistoryMenuChangesDirectory)
{
    mkdir("a");
    ASSERT_EQ(change_dir("a"), 0);
    push_keys({KC_ENTER});
    chdir_history_menu();
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/");
    push_keys({KC_ESC});
    chdir_history_menu();
    EXPECT_EQ(std::string(work_path.c_text()), dir + "/");
}

TEST(PathTexts, HomeExpansion)
{
    home_path.assign("/h/me/");
    struct {
        const char *in, *out;
    } cases[] = {
        {"~", "/h/me/"}, {"~/", "/h/me/"}, {"~/src/x", "/h/me/src/x"}, {"a~", "a~"},
        {"~no-such-user-zel/x", "~no-such-user-zel/x"},
    };
    for (auto &c : cases) {
        String t(c.in);
        expand_home(t);
        EXPECT_STREQ(t.c_text(), c.out) << c.in;
    }
    std::string root_home;
    ASSERT_EQ(plat_user_home("root", root_home), 0);
    String t("~root/etc");
    expand_home(t);
    EXPECT_EQ(std::string(t.c_text()), root_home + (root_home == "/" ? "etc" : "/etc"));
}

TEST(PathTexts, ExpandMask)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"abc", "abc*"}, {".txt", "*.txt*"}, {"*.c", "*.c"}, {"a?c", "a?c"}, {"", "*"},
    };
    for (auto &c : cases) {
        String t(c.in);
        expand_mask(t);
        EXPECT_STREQ(t.c_text(), c.out) << c.in;
    }
}

} // namespace
