// Prompts and histories, the macro language with its shell quoting, the
// command runner's cancel path, selection sizes, size and time texts.
#include "clusters.h"
#include "console.h"
#include "console_memory.h"
#include "screen.h"
#include "dkstring.h"
#include "fixture.h"
#include "modal.h"
#include "platform.h"
#include "program_state.h"
#include "scroll.h"
#include "zel.h"
#include "zelopt.h"
#include "zelview.h"
#include "zelprompt.h"
#include "zeluti.h"
#include "zelreport.h"
#include "zelhist.h"
#include "zelsizes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fresh temporary directory that is the process directory and the work
// path for the test; a memory console of 80x25.
class UtiTest : public testing::Test {
protected:
    void SetUp() override
    {
        reset_program_state();
        ui_attach();
        copy_poll_interval = 0; // every break check looks at the keys
        ASSERT_TRUE(scratch.made());
        old_cwd = fs::current_path();
        fs::current_path(dir);
        work_path = (dir.string() + "/").c_str();
        startup_path = work_path;
        con = &start_screen(80, 25);
        opt.allow_beep = 1;
        opt.auto_tree = 0;
    }

    void TearDown() override
    {
        reset_program_state();
        con_close();
        fs::current_path(old_cwd);
    }

    // The file list holds exactly these names (read from the work path),
    // in this order, with the cursor on entry `current`.
    void set_list(std::initializer_list<const char *> names, int current = 0)
    {
        clear_files_list();
        for (const char *n : names)
            files_list[files_count++] = FileEntry::make(n, nullptr, -1);
        file_list_index = ScrollRange{0, 0, 0, files_count - 1, current, 0, 18};
    }

    std::string expand(const char *text, std::string *options = nullptr, int *result = nullptr)
    {
        String t = text;
        String o;
        int r = expand_macros(t, o);
        if (options)
            *options = o.c_text();
        if (result)
            *result = r;
        return t.c_text();
    }

    ScratchDir scratch{"zeluti-"};
    fs::path dir = scratch.path(), old_cwd;
    MemoryConsole *con = nullptr;
};

// ---------------------------------------------------------------- histories

TEST_F(UtiTest, HistoryKeepsRecencyAndOneCopyOfEachText)
{
    history_add(50, "a");
    history_add(50, "b");
    history_add(50, "a");
    ASSERT_EQ(history_count(50), 2);
    EXPECT_STREQ(history_get(50, 0), "a");
    EXPECT_STREQ(history_get(50, 1), "b");
    EXPECT_EQ(history_get(50, 2), nullptr);
    EXPECT_EQ(history_find(50, "b"), 1);
    EXPECT_EQ(history_find(50, "B"), -1);
    EXPECT_STREQ(line_history.get(0), "      50,a");
}

TEST_F(UtiTest, HistoryHoldsTenTextsPerIdAndLeavesOtherIdsAlone)
{
    history_add(20, "other-old");
    for (int i = 0; i < 11; i++)
        history_add(30, std::to_string(i).c_str());
    history_add(20, "other-new");
    EXPECT_EQ(history_count(30), 10);
    EXPECT_STREQ(history_get(30, 0), "10");
    EXPECT_STREQ(history_get(30, 9), "1");
    EXPECT_EQ(history_find(30, "0"), -1);
    EXPECT_EQ(history_count(20), 2);
    EXPECT_STREQ(history_get(20, 1), "other-old");
}

TEST_F(UtiTest, HistoryIdsAreToldApartByTheirPaddedPrefix)
{
    line_history.append("      50,typed");
    line_history.append("50,short");
    line_history.append("       5,five");
    line_history.append("     150,other");
    EXPECT_EQ(history_count(50), 1);
    EXPECT_STREQ(history_get(50, 0), "typed");
    EXPECT_EQ(history_count(5), 1);
    EXPECT_EQ(history_count(150), 1);

    history_remove(50, -1);
    EXPECT_EQ(history_count(50), 0);
    EXPECT_EQ(line_history.count(), 3);
    history_remove(5, 0);
    EXPECT_EQ(history_count(5), 0);
}

TEST_F(UtiTest, HistoryFileRoundTripKeepsOrder)
{
    history_add(130, "/a/");
    history_add(140, "/b/");
    history_add(130, "/c/");
    history_add(140, "bad\nname/");
    fs::path file = dir / "zel.hst";
    ASSERT_EQ(history_save(file.c_str()), 0);
    EXPECT_EQ(read_file(file), "     130,/c/\n     140,/b/\n     130,/a/\n");

    history_add(20, "dropped by the load");
    ASSERT_EQ(history_load(file.c_str()), 0);
    ASSERT_EQ(line_history.count(), 3);
    EXPECT_STREQ(history_get(130, 0), "/c/");
    EXPECT_STREQ(history_get(130, 1), "/a/");
    EXPECT_EQ(history_count(20), 0);

    EXPECT_EQ(history_load((dir / "missing").c_str()), -1);
    EXPECT_EQ(line_history.count(), 0);
}

// ---------------------------------------------------------------- prompts

TEST_F(UtiTest, PromptOffersTheNewestTextAndRemembersTheAnswer)
{
    history_add(120, "older");
    history_add(120, "newest");
    String text;
    con->push_keys({KC_ENTER});
    EXPECT_TRUE(prompt_line("Command: ", text, 120));
    EXPECT_STREQ(text.c_text(), "newest");

    // A non-empty initial text is kept; typing replaces it at the first key.
    text = "given";
    con->push_keys({KC_END, 'x', KC_ENTER});
    EXPECT_TRUE(prompt_line("Command: ", text, 120));
    EXPECT_STREQ(text.c_text(), "givenx");
    EXPECT_STREQ(history_get(120, 0), "givenx");
    EXPECT_EQ(current_prompt_id(), 0);
    EXPECT_EQ(con->row(24).find_first_not_of(' '), std::string::npos);
}

// A prompt on the bottom row stays on the bottom row of a new screen size,
// its question above it.
TEST_F(UtiTest, PromptFollowsTheBottomRowOnAResize)
{
    modal_set_backdrop(redraw_list_screen);
    String text = "abc";
    con->push_resize(100, 40);
    con->push_keys({'x'});
    EXPECT_THROW(prompt_line("Command: ", text, 120), MemoryKeysEmpty);
    modal_set_backdrop(nullptr);
    EXPECT_EQ(con->row(39).substr(0, 9), "Command: ");
    EXPECT_EQ(con->row(40).substr(0, 4), " x  ");
    EXPECT_EQ(cursor_y(), 40);
    EXPECT_EQ(con->row(25).substr(0, 2), "~ ") << con->row(25);
}

TEST_F(UtiTest, PromptEscapeAddsNothing)
{
    String text = "abc";
    con->push_keys({'x', KC_ESC});
    EXPECT_FALSE(prompt_line("Question: ", text, 100));
    EXPECT_STREQ(text.c_text(), "abc");
    EXPECT_EQ(history_count(100), 0);
}

TEST_F(UtiTest, PageUpPicksAnEarlierInputByItsDigit)
{
    for (int i = 1; i <= 10; i++)
        history_add(70, numbered("text", i).c_str());
    // Rows 1..9 and 0: the tenth row is the oldest text, hot key 0.
    String text = "typed";
    con->push_keys({KC_PGUP, '0', KC_ENTER});
    EXPECT_TRUE(prompt_line("Enter search pattern: ", text, 70));
    EXPECT_STREQ(text.c_text(), "text1");

    // The accepted text is now the newest: text1, text10, text9, ...
    text = "typed";
    con->push_keys({KC_PGDN, '3', KC_ENTER});
    EXPECT_TRUE(prompt_line("Enter search pattern: ", text, 70));
    EXPECT_STREQ(text.c_text(), "text9");

    // Escape in the menu keeps the edited text.
    text = "typed";
    con->push_keys({KC_PGUP, KC_ESC, KC_ENTER});
    EXPECT_TRUE(prompt_line("Enter search pattern: ", text, 70));
    EXPECT_STREQ(text.c_text(), "typed");
}

TEST_F(UtiTest, HistoryMenuLeavesNoRowsBehindOnTheList)
{
    write_file(dir / "a", "");
    set_list({"a"});
    history_add(100, "remembered");
    draw_screen();
    redraw_request = 0;
    String text = "typed";
    con->push_keys({KC_PGUP, '1', KC_ESC});
    EXPECT_FALSE(prompt_line("Enter parameter:", text, 100));
    redraw_pending();
    for (int y = 1; y <= 23; y++)
        EXPECT_EQ(con->row(y).find("remembered"), std::string::npos) << y << con->row(y);
}

TEST_F(UtiTest, HistoryMenuIsEmptyWithoutTexts)
{
    EXPECT_EQ(history_menu(5, 5, "Line History", 80), -1);
    EXPECT_EQ(con->keys_left(), 0u);
}

// Keys other than Escape are kept, in order, for the key loop; the break
// question takes its answer from the keyboard, not from the kept keys.
// The running count of a reading is shown at most once per poll interval:
// counts reported sooner leave the last one shown on the status line.
TEST_F(UtiTest, ReadingCountIsShownAtMostOncePerInterval)
{
    copy_poll_interval = 3600;
    op_hook->step(Step::reading, nullptr, nullptr, 327);
    std::string first = screen_text(1, 24, 30);
    op_hook->step(Step::reading, nullptr, nullptr, 654);
    std::string second = screen_text(1, 24, 30);
    copy_poll_interval = 0;
    op_hook->step(Step::reading, nullptr, nullptr, 981);
    std::string third = screen_text(1, 24, 30);
    // The first count may itself fall within the interval of an earlier
    // one; the second surely does.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second.find("654"), std::string::npos) << second;
    EXPECT_EQ(third, "Rescanning files... (  981)   ");
}

TEST_F(UtiTest, EscBreakKeepsOtherKeysAndNeedsEnterToStop)
{
    EXPECT_FALSE(esc_break());

    con->push_keys({'x', 'y'});
    EXPECT_FALSE(esc_break());
    EXPECT_EQ(con->keys_left(), 1u);

    con->push_keys({KC_ESC, ' '});
    EXPECT_FALSE(esc_break()); // the 'y'
    EXPECT_FALSE(esc_break()); // Escape, then space: go on
    EXPECT_EQ(con->keys_left(), 0u);
    EXPECT_TRUE(con_key_waiting());
    EXPECT_EQ(con_read_key(), 'x');
    EXPECT_EQ(con_read_key(), 'y');
    EXPECT_FALSE(con_key_waiting());

    con->push_keys({'z', KC_ESC, KC_ENTER});
    EXPECT_FALSE(esc_break());
    EXPECT_TRUE(esc_break());
    EXPECT_EQ(con->row(25).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(con_read_key(), 'z');
    EXPECT_EQ(con->keys_left(), 0u);
}

TEST_F(UtiTest, WaitKeyInAcceptsOnlyItsSet)
{
    con->push_keys({'x', KC_F1 /* 1059: never a character */, 1000 + 'c', 'C'});
    EXPECT_EQ(wait_key_in("Dir NOT exist! Create? ( ENTER=Yes, ESC=cancel )", "\x1b\rcC"), 'C');
    EXPECT_EQ(con->row(24).rfind("Dir NOT exist!", 0), 0u);
}

// A resize read while a long operation polls, or while a question waits,
// lays out what lies beneath and shows the question again at the bottom.
TEST_F(UtiTest, ResizeDuringABreakCheckOrAQuestionRedrawsBeneath)
{
    static int backdrops;
    backdrops = 0;
    modal_set_backdrop([] {
        backdrops++;
        redraw_list_screen();
    });
    con->push_resize(100, 30);
    EXPECT_FALSE(esc_break());
    EXPECT_EQ(backdrops, 1);

    // The break question waits on through a resize, and keeps its text.
    con->push_keys({KC_ESC});
    con->push_resize(90, 28);
    EXPECT_THROW(esc_break(), MemoryKeysEmpty);
    EXPECT_EQ(con->row(28).rfind("Press ENTER to cancel", 0), 0u) << con->row(28);

    status_line2("", 15);
    con->push_resize(80, 25);
    con->push_keys({'c'});
    EXPECT_EQ(wait_key_in("Dir NOT exist! Create? ( ENTER=Yes, ESC=cancel )", "\x1b\rcC"), 'c');
    EXPECT_EQ(con->row(24).rfind("Dir NOT exist!", 0), 0u);
    EXPECT_EQ(backdrops, 3);
    modal_set_backdrop(nullptr);
}

TEST_F(UtiTest, BeepFollowsTheOption)
{
    alert_beep();
    opt.allow_beep = 0;
    alert_beep();
    EXPECT_EQ(con->bells(), 1);
}

// ---------------------------------------------------------------- macros

TEST_F(UtiTest, ExpansionTable)
{
    fs::create_directory(dir / "sub");
    write_file(dir / "sub" / "b.c", "12345");
    write_file(dir / "report.tar.gz", "1234567");
    set_list({"report.tar.gz", "sub/b.c", "sub"});
    std::string wp = work_path.c_text();

    struct Case {
        const char *text;
        int current;
        std::string want;
        const char *options;
    } cases[] = {
        {"v %f", 0, "v report.tar.gz", ""},
        {"%f%e", 0, "report.tar.gzreport.tar", ""},
        {"%e%f", 0, "report.tar.gz", ""}, // an empty value puts in nothing
        {"%f %e %e", 0, "report.tar.gz report.tar report", ""},
        {"%E %s", 0, ".gz 7", ""},
        {"%f", 1, "sub/b.c", ""},
        {"%F", 1, wp + "sub/b.c", ""},
        {"%s", 2, "0", ""},
        {"%c|%C", 0, wp + "|" + wp, ""},
        {"100%%", 0, "100%", ""},
        {"%x%I%S", 0, "xIS", ""},
        {"%r%w", 0, "", "rw"},
        {"a%Rb%Wc%i%n%_", 0, "abc", "rwin"},
        {"end%", 0, "end", ""},
        {"%a%A", 0, "", ""},
        {"x %a y", 0, "x  y", ""},
    };
    for (const Case &c : cases) {
        file_list_index.pos = c.current;
        std::string options;
        int result = -1;
        EXPECT_EQ(expand(c.text, &options, &result), c.want) << c.text;
        EXPECT_EQ(options, c.options) << c.text;
        EXPECT_EQ(result, 0) << c.text;
    }
}

TEST_F(UtiTest, StemOfALongFullPath)
{
    // %F of a deep entry: a scratch value longer than any fixed buffer.
    std::string deep;
    for (int i = 0; i < 6; i++)
        deep += std::string(200, 'd') + "/";
    fs::create_directories(dir / deep);
    write_file(dir / (deep + "name.txt"), "");
    set_list({(deep + "name.txt").c_str()});
    EXPECT_EQ(expand("%F %e"), work_path.c_text() + deep + "name.txt name");
}

TEST_F(UtiTest, EntryEscapesGiveNothingOnAnEmptyList)
{
    EXPECT_EQ(expand("[%f][%F][%E][%s][%e]"), "[][][][][]");
}

TEST_F(UtiTest, ArchiveModeTakesMemberNamesAsListed)
{
    write_file(dir / "x.tgz", "");
    set_list({"x.tgz"});
    // Entry names of an archive listing are paths inside the archive.
    delete files_list[0];
    FileStatus st;
    files_list[0] = FileEntry::make("doc/read me.txt", &st, 0);
    work_mode = WM_ARCHIVE;
    archive_name = "x.tgz";
    archive_path = "doc/";
    EXPECT_EQ(expand("%f"), "'doc/read me.txt'");
    EXPECT_EQ(expand("%F"), "'doc/read me.txt'");
    // The scratch value is not touched by %f here, so %e finds nothing.
    EXPECT_EQ(expand("%f%e"), "'doc/read me.txt'");
    EXPECT_EQ(expand("%a %A"), "x.tgz doc/");
}

// Every hostile name reaches the command as exactly one argument.
TEST_F(UtiTest, HostileNamesBecomeOneShellWord)
{
    const std::string printargs = std::string(ZEL_BUILD_DIR) + "/tests/printargs";
    const char *names[] = {
        "; touch pwned", "it's", "a b", "$(touch pwned)", "`touch pwned`", "100%",
        "-rf", "new\nline", "\"quoted\"", "semi;colon&amp|pipe", "tab\there", "*",
    };
    for (const char *name : names) {
        write_file(dir / name, "x");
        set_list({name});
        String cmd = (printargs + " out %f").c_str();
        String options;
        ASSERT_EQ(expand_macros(cmd, options), 0);
        ASSERT_EQ(plat_system(cmd.c_text()), 0) << cmd.c_text();
        std::string arg = std::string(name[0] == '-' ? "./" : "") + name;
        EXPECT_EQ(read_file(dir / "out"), "1\n" + arg + "\n") << name;

        cmd = (printargs + " out %F %e").c_str();
        ASSERT_EQ(expand_macros(cmd, options), 0);
        ASSERT_EQ(plat_system(cmd.c_text()), 0) << cmd.c_text();
        EXPECT_EQ(read_file(dir / "out").substr(0, 2), "2\n") << name;
        EXPECT_NE(read_file(dir / "out").find(dir.string() + "/" + name + "\n"), std::string::npos)
            << name;
        fs::remove(dir / name);
    }
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

// A relative name that starts with "-" or "+" reaches the command as
// "./NAME", so that no program takes it for an option; absolute paths and
// other names are left alone.
TEST_F(UtiTest, NamesLikeOptionsGetADotSlash)
{
    const std::string printargs = std::string(ZEL_BUILD_DIR) + "/tests/printargs";
    std::string wp = work_path.c_text();
    const struct {
        const char *name, *text;
        std::string want;
    } cases[] = {
        {"-cq", "%f", "./-cq"},
        {"+!touch X", "%f", "./+!touch X"},
        {"-", "%f", "./-"},
        {"--", "%f", "./--"},
        {"-x.c", "%f %e", "./-x.c ./-x"},
        {"-x.c", "%F", wp + "-x.c"},
        {"a-b", "%f", "a-b"},
        {"/abs/-y", "%f %F", "/abs/-y /abs/-y"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        set_list({c.name});
        String cmd = (printargs + " out " + c.text).c_str();
        String options;
        ASSERT_EQ(expand_macros(cmd, options), 0);
        ASSERT_EQ(plat_system(cmd.c_text()), 0) << cmd.c_text();
        std::string got = read_file(dir / "out");
        got = got.substr(got.find('\n') + 1);
        for (char &ch : got)
            if (ch == '\n')
                ch = ' ';
        EXPECT_EQ(got, c.want + " ");
    }
    // The viewer's, editor's and filters' commands, and members of an
    // archive, take their names the same way.
    EXPECT_EQ(command_with_path("vi %f", "+!touch X"), "vi './+!touch X'");
    EXPECT_EQ(command_with_path("vi %f", "-cq"), "vi ./-cq");
    EXPECT_EQ(command_with_path("vi %f", "/tmp/-cq"), "vi /tmp/-cq");
    EXPECT_EQ(command_with_path("vi %f", "a-b"), "vi a-b");
    set_list({"x.tgz"});
    delete files_list[0];
    FileStatus st;
    files_list[0] = FileEntry::make("-member", &st, 0);
    work_mode = WM_ARCHIVE;
    EXPECT_EQ(expand("%f"), "./-member");
    work_mode = WM_NORMAL;
}

// An empty value (no extension, no archive, an empty scratch value) puts in
// nothing: configured commands count on the arguments that gives; a value
// with characters is still one word.
TEST_F(UtiTest, EmptyValuesPutInNothing)
{
    const std::string printargs = std::string(ZEL_BUILD_DIR) + "/tests/printargs";
    write_file(dir / "Makefile", "x");
    set_list({"Makefile"});
    String cmd = (printargs + " out %e %E %a %A %f").c_str();
    String options;
    ASSERT_EQ(expand_macros(cmd, options), 0);
    ASSERT_EQ(plat_system(cmd.c_text()), 0) << cmd.c_text();
    EXPECT_EQ(read_file(dir / "out"), "1\nMakefile\n");
}

TEST_F(UtiTest, HostileWorkPathIsOneWord)
{
    const std::string printargs = std::string(ZEL_BUILD_DIR) + "/tests/printargs";
    fs::path odd = dir / "it's $(x) dir";
    fs::create_directory(odd);
    work_path = (odd.string() + "/").c_str();
    String cmd = (printargs + " " + (dir / "out").string() + " %c").c_str();
    String options;
    ASSERT_EQ(expand_macros(cmd, options), 0);
    ASSERT_EQ(plat_system(cmd.c_text()), 0) << cmd.c_text();
    EXPECT_EQ(read_file(dir / "out"), "1\n" + odd.string() + "/\n");
}

TEST_F(UtiTest, RunCommandRunsInTheWorkPathAndComesBack)
{
    fs::create_directory(dir / "elsewhere");
    set_list({});
    EXPECT_EQ(run_command("cd elsewhere && touch made-here", "n"), 0);
    EXPECT_TRUE(fs::exists(dir / "elsewhere" / "made-here"));
    EXPECT_EQ(fs::current_path(), dir);
    EXPECT_EQ(con->pauses(), 0);

    // %d and %? cancelled: nothing runs and the screen is not handed over.
    con->push_keys({KC_ESC});
    EXPECT_EQ(run_command("touch marker %?", ""), 3);
    EXPECT_FALSE(fs::exists(dir / "marker"));
    EXPECT_EQ(con->pauses(), 0);
    EXPECT_EQ(history_count(100), 0);
}

TEST_F(UtiTest, RunOptionsAdvanceTheCursorAndHandTheConsoleOver)
{
    write_file(dir / "a", "");
    write_file(dir / "b", "");
    set_list({"a", "b"});
    redraw_request = 0;
    EXPECT_EQ(run_command("true %i", ""), 0);
    EXPECT_EQ(file_list_index.pos, 1);
    EXPECT_EQ(con->pauses(), 1);
    EXPECT_EQ(con->cleared_pauses(), 1); // the command starts on an empty screen
    EXPECT_EQ(con->resumes(), 1);
    EXPECT_EQ(redraw_request, 2);

    // "n": no hand-over and no redraw.
    redraw_request = 0;
    EXPECT_EQ(run_command("true %n", ""), 0);
    EXPECT_EQ(con->pauses(), 1);
    EXPECT_EQ(redraw_request, 0);

    // "n" with "i": the cursor moves on screen as with the Down key.
    write_file(dir / "c", "");
    set_list({"a", "b", "c"}, 1);
    draw_screen();
    ASSERT_EQ(con->row(5).substr(tag_col, 2), ">>");
    EXPECT_EQ(run_command("true %n%i", ""), 0);
    EXPECT_EQ(file_list_index.pos, 2);
    EXPECT_EQ(redraw_request, 0);
    EXPECT_NE(con->row(5).substr(tag_col, 2), ">>") << con->row(5);
    EXPECT_EQ(con->row(6).substr(tag_col, 2), ">>") << con->row(6);

    shell_prog = "touch shell-ran";
    shell_key();
    EXPECT_TRUE(fs::exists(dir / "shell-ran"));
    EXPECT_EQ(con->pauses(), 2);
}

TEST_F(UtiTest, PanelizerListsTheExpandedCommandsOutput)
{
    write_file(dir / "a.c", "");
    write_file(dir / "b.c", "");
    write_file(dir / "c.c", "");
    set_list({"a.c", "b.c"}, 1);
    run_panelizer("Two files,printf '%%s:c.c\\n' %f");
    ASSERT_EQ(files_count, 2);
    EXPECT_STREQ(files_list[0]->name(), "b.c");
    EXPECT_STREQ(files_list[1]->name(), "c.c");
    EXPECT_STREQ(external_panelizer.c_text(), "");

    // A cancelled parameter leaves the list and the panelizer alone.
    con->push_keys({KC_ESC});
    run_panelizer("Ask,ls %?");
    EXPECT_EQ(files_count, 2);
    EXPECT_STREQ(external_panelizer.c_text(), "");
}

TEST_F(UtiTest, DirectoryPromptGivesOneWordOrCancels)
{
    set_list({});
    push_text("it's");
    push_keys({KC_ENTER});
    EXPECT_EQ(expand("ls %d"), "ls 'it'\\''s/'");

    int result = -1;
    push_keys({KC_ESC});
    EXPECT_EQ(expand("ls %d", nullptr, &result), "ls %d");
    EXPECT_EQ(result, 3);
}

TEST_F(UtiTest, ParameterPromptStartsFromTheScratchValue)
{
    write_file(dir / "a.txt", "");
    set_list({"a.txt"});
    con->push_keys({KC_END, '2', KC_ENTER});
    // The typed text goes in as the user wrote it (it is their command).
    EXPECT_EQ(expand("cp %f %?"), "cp a.txt a.txt2");
    EXPECT_STREQ(history_get(100, 0), "a.txt2");
    con->push_keys({'$', '(', 'x', ')', KC_ENTER});
    EXPECT_EQ(expand("echo %?"), "echo $(x)");
}

// ---------------------------------------------------------------- sizes and times

TEST_F(UtiTest, SelectionSizeStoresDirectorySizesAndSkipsLinks)
{
    fs::create_directories(dir / "d1" / "deep");
    write_file(dir / "d1" / "deep" / "f", std::string(100, 'x'));
    write_file(dir / "d1" / "g", std::string(20, 'x'));
    fs::create_directory(dir / "d2");
    write_file(dir / "d2" / "h", std::string(3, 'x'));
    write_file(dir / "file", std::string(5, 'x'));
    fs::create_symlink(dir / "d1", dir / "link");
    set_list({"d1", "d2", "file", "link"});

    EXPECT_EQ(selection_size(false), 0);
    for (int i = 0; i < files_count; i++)
        files_list[i]->_sel = 1;
    EXPECT_EQ(selection_size(false), 128);
    EXPECT_EQ(files_list[0]->_size, 120);
    EXPECT_EQ(files_list[1]->_size, 3);
    // The link to d1 is listed as a directory; its size is never walked.
    EXPECT_EQ(files_list[3]->_size, -1);
    EXPECT_EQ(totals.sel_size, 128);

    file_list_index.pos = 1;
    EXPECT_EQ(selection_size(true), 3);
    file_list_index.pos = 3;
    EXPECT_EQ(selection_size(true), 0);
}

TEST_F(UtiTest, SelectionSizeShowsTheNewSizesAtOnce)
{
    fs::create_directory(dir / "d1");
    write_file(dir / "d1" / "f", std::string(12345, 'x'));
    set_list({"d1"});
    draw_screen();
    draw_info();
    ASSERT_NE(con->row(4).find("[DIR]"), std::string::npos) << con->row(4);
    redraw_request = 0;
    EXPECT_EQ(selection_size(true), 12345);
    // No loop turn in between: a question asked now sees the sizes.
    EXPECT_NE(con->row(4).find("12,345"), std::string::npos) << con->row(4);
    EXPECT_NE(con->row(22).find("12,345"), std::string::npos) << con->row(22);
}

TEST_F(UtiTest, CancelledWalkKeepsTheSizesFoundBefore)
{
    fs::create_directory(dir / "a");
    write_file(dir / "a" / "f", "1234");
    fs::create_directory(dir / "b");
    set_list({"a", "b"});
    files_list[0]->_sel = files_list[1]->_sel = 1;
    // The first walk consumes 'x'; the second meets Escape and Enter.
    con->push_keys({'x', KC_ESC, KC_ENTER});
    EXPECT_EQ(selection_size(false), -1);
    EXPECT_EQ(files_list[0]->_size, 4);
    EXPECT_EQ(files_list[1]->_size, -1);
}

TEST(ShortTimeText, AgeRules)
{
    // Noon of a fixed day keeps daylight-saving changes out of the way.
    struct tm t = {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 6; // July
    t.tm_mday = 5;
    t.tm_hour = 12;
    t.tm_min = 7;
    t.tm_isdst = -1;
    time_t when = mktime(&t);
    char buffer[32];

    struct Case {
        time_t now;
        const char *want;
    } cases[] = {
        {when, "Jul 05 12:07"},
        {when + 15552000, "Jul 05 12:07"},
        {when + 15552001, "Jul 05  2024"},
        {when - 59 * 60, "Jul 05 12:07"},
        {when - 3600, "Jul 05 12:07"},
        {when - 7200, "Jul 05  2024"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(short_time_text(when, buffer, c.now), c.want) << c.now - when;

    t.tm_mday = 25;
    EXPECT_STREQ(short_time_text(mktime(&t), buffer, when), "Jul 25  2024");
}

TEST(SizeText, Boundaries)
{
    struct Case {
        double bytes;
        const char *want;
    } cases[] = {
        {0, "0b"},          {1023, "1023b"},    {1024, "1k"},
        {1536, "2k"},       {1048575, "1024k"}, {1048576, "1m"},
        {5.5 * 1048576, "6m"}, {1099511627776.0, "1048576m"},
    };
    char buffer[32];
    for (const Case &c : cases)
        EXPECT_STREQ(size_text(c.bytes, buffer), c.want) << c.bytes;
}

} // namespace
