// The global-select command through the key loop on the memory console:
// its menus, prompts, status lines and the refusals inside an archive.
#include <gtest/gtest.h>

#include "file_list.h"
#include "fixture.h"

#include "console.h"
#include "dkstring.h"
#include "platform.h"
#include "regexp.h"
#include "scroll.h"
#include "zelfiles.h"
#include "zelhist.h"
#include "zellist.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zelreport.h"
#include "zelselui.h"
#include "zelstate.h"
#include "zelview.h"

#include <cstring>
#include <string>

namespace {

// A status row holding text, blank to the end of the 80 columns.
std::string row_of(const std::string &text)
{
    // The text may have at most 80 characters, as the unsigned difference would wrap below zero.
    // "Done." gets 75 blanks.
    return text + std::string(80 - text.size(), ' ');
}

// Commands are run in two ways. keys goes through handle_key with the redraws between keys, so the
// screen can be checked as the user sees it. run calls global_select directly and draws nothing
// afterwards, so redraw_request can still be read.
class GlobalSelect : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        if (HasFatalFailure())
            return;
        copy_poll_interval = 0;
        opt.mask_auto_expand = 1;
    }

    void read_list() { rescan_files(0); }

    // Keys one by one through the loop's dispatch, with its redraws.
    void keys(std::initializer_list<int> list)
    {
        for (int k : list) {
            // Draws what the key before asked for, so that each key meets an up-to-date screen;
            // the call after the loop does the same for the last key.
            redraw_pending();
            handle_key(k);
        }
        redraw_pending();
    }

    // The command with the keys already queued, as the G key runs it.
    void run(std::initializer_list<int> list)
    {
        push_keys(list);
        run_queued();
    }
    // The command with whatever keys are queued.
    void run_queued()
    {
        // Cleared first, so that the value found afterwards was set by this command and not left
        // over from an earlier one.
        redraw_request = 0;
        global_select();
    }

    std::string flags()
    {
        // Gives the names in list order with a plus after each marked one, such as "d1+ d2 f1 ".
        // One comparison thus covers the order, the marks and which entries are still listed.
        std::string s;
        for (int i = 0; i < files_count; i++)
            s += std::string(files_list[i]->name()) + (files_list[i]->_sel ? "+ " : " ");
        return s;
    }
    void select_every()
    {
        for (int i = 0; i < files_count; i++)
            files_list[i]->_sel = 1;
        update_totals();
    }
};

TEST_F(GlobalSelect, TheMenuAtColumnFiftyRowFive)
{
    file("a.c", 3);
    read_list();
    // Only g is queued for the loop, so the menu is drawn and then finds no key; the exception
    // leaves it on the screen.
    EXPECT_THROW(keys({'g'}), MemoryKeysEmpty);
    const char *rows[] = {
        " Global Select      ", "S All               ", "A All (+Dirs)       ",
        "R Reverse           ", "C Clear             ", "P Pack              ",
        "H Hide              ", "D Different         ", ". Hide dirs         ",
        ", Hide dotfiles     ", "= Mask add (+dirs)  ", "+ Mask add (-dirs)  ",
        "- Mask sub          ", "L Same...           ", "X EXtended select...",
    };
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(screen_text(52, 5 + i, 20), rows[i]) << 5 + i;
    EXPECT_EQ(screen_attr_run(52, 5, 20), 0x5F);
    EXPECT_EQ(screen_attr_run(52, 6, 20), 0x2F);
    EXPECT_EQ(screen_attr_run(52, 7, 20), 0x70);
}

TEST_F(GlobalSelect, AllThenReverseLeavesDirectoriesAndDeselectsFiles)
{
    subdir("d1");
    subdir("d2");
    file("f1", 1);
    file("f2", 2);
    read_list();
    // Directories are listed before files, so entry 0 is d1.
    files_list[0]->_sel = 1; // d1
    update_totals();
    // The menu's key waits in the queue while g goes through handle_key, which opens the menu that
    // reads it.
    push_keys({'s'});
    keys({'g'});
    EXPECT_EQ(flags(), "d1+ d2 f1+ f2+ ");
    EXPECT_EQ(screen_text(1, 22, 21), "Select :            3");
    push_keys({'r'});
    keys({'g'});
    // Reverse clears f1 and f2 but leaves d1 marked and d2 unmarked, so the count falls from 3 to
    // 1.
    EXPECT_EQ(flags(), "d1+ d2 f1 f2 ");
    EXPECT_EQ(screen_text(1, 22, 21), "Select :            1");
    push_keys({'a'});
    keys({'g'});
    EXPECT_EQ(flags(), "d1+ d2+ f1+ f2+ ");
    push_keys({'c'});
    keys({'g'});
    EXPECT_EQ(flags(), "d1 d2 f1 f2 ");
}

TEST_F(GlobalSelect, PackAndHideThroughTheMenu)
{
    subdir("d1");
    file(".rc", 1);
    file("f1", 1);
    file("f2", 2);
    read_list();
    push_keys({'h'});
    keys({'g'}); // nothing selected: nothing hidden
    EXPECT_EQ(flags(), "d1 .rc f1 f2 ");
    // The comma takes out .rc and leaves d1; the dot after it takes out the directory.
    push_keys({','});
    keys({'g'});
    EXPECT_EQ(flags(), "d1 f1 f2 ");
    push_keys({'.'});
    keys({'g'});
    EXPECT_EQ(flags(), "f1 f2 ");
    EXPECT_EQ(screen_text(1, 4, 80).find("f1") != std::string::npos, true);
    // P keeps the marked entries and drops the others, the opposite of H, so with no marks it
    // empties the list where H changed nothing.
    push_keys({'p'});
    keys({'g'}); // nothing selected: the list empties
    EXPECT_EQ(files_count, 0);
    EXPECT_EQ(screen_text(30, 10, 24), " *** No files found *** ");
    EXPECT_EQ(screen_text(1, 23, 21), "SelSize:            0");
}

TEST_F(GlobalSelect, MaskPromptsStatusLinesAndAutoExpand)
{
    file("c.txt", 1);
    file("Code", 1);
    file("notes.C", 1);
    file("x", 1);
    subdir("cdir");
    read_list();
    struct {
        int key;
        const char *title;
    } prompts[] = {
        {'=', "Select by mask: (with directories)"},
        {'+', "Select by mask: (w/o directories)"},
        {'-', "Deselect by mask:"},
    };
    for (auto &p : prompts) {
        // The queue holds only the menu key, so the command stops at its prompt, with the title
        // already drawn.
        EXPECT_THROW(run({p.key}), MemoryKeysEmpty) << p.title;
        EXPECT_EQ(screen_row(24), row_of(p.title));
        EXPECT_EQ(screen_attr(1, 24), 15);
    }
    // A plain "c" is widened to names beginning with it, in either case: c.txt and Code are
    // marked, notes.C is not, and cdir is passed over because + leaves out directories.
    run({'+', 'c', KC_ENTER});
    EXPECT_EQ(flags(), "cdir c.txt+ Code+ notes.C x ");
    EXPECT_EQ(screen_row(24), std::string(80, ' '));
    EXPECT_EQ(screen_row(25), std::string(80, ' '));
    EXPECT_EQ(redraw_request, 1);
    select_every();
    // With a leading dot the mask stands for the ending, so only notes.C loses its mark.
    run({'-', '.', 'c', KC_ENTER});
    EXPECT_EQ(flags(), "cdir+ c.txt+ Code+ notes.C x+ ");
    // The history keeps the text as it was typed, not the widened mask.
    EXPECT_STREQ(history_get(HID_SELECT_MASK, 0), ".c");
}

TEST_F(GlobalSelect, EscapeAtEveryPromptLeavesTheSelection)
{
    file("a", 1);
    file("b", 1);
    subdir("d");
    read_list();
    // The directory d comes first, so this marks a.
    files_list[1]->_sel = 1;
    update_totals();
    // Answers that would change the selection wait in the histories.
    history_add(HID_SELECT_MASK, "*");
    history_add(HID_SELECT_SEARCH, "x");
    const std::string before = flags();
    std::initializer_list<int> escapes[] = {
        {KC_ESC},                 // the menu itself
        {'=', KC_ESC}, {'+', KC_ESC}, {'-', KC_ESC},
        {'d', KC_ESC},            // target directory
        {'l', KC_ESC},            // the Select Same menu
        {'x', KC_ESC},            // the Extended menu
        {'x', 'f', KC_ESC},       // search string
    };
    for (auto &keys : escapes) {
        run(keys);
        EXPECT_EQ(flags(), before) << *keys.begin();
    }
}

TEST_F(GlobalSelect, EscapeInTheMenusAsksForNoRedraw)
{
    file("a", 1);
    read_list();
    run({KC_ESC});
    EXPECT_EQ(redraw_request, 0);
    run({'x', KC_ESC});
    EXPECT_EQ(redraw_request, 0);
    // Unlike the two menus above, Select Same asks for a redraw even when it is left with Esc.
    run({'l', KC_ESC});
    EXPECT_EQ(redraw_request, 1);
}

TEST_F(GlobalSelect, DifferentWithATargetThenDone)
{
    file("same", 3);
    file("other", 3);
    file("alone", 3);
    subdir("t");
    write_file(dir + "/t/same", "xxx");
    // The size equals that of the file it is compared with and only the middle byte differs, so
    // other can stay marked only if the contents are read.
    write_file(dir + "/t/other", "xyx");
    read_list();
    select_every();
    push_keys({'d'});
    push_text("t");
    push_keys({KC_ENTER});
    // The answer is queued in pieces, so run is not used and the request is cleared by hand.
    redraw_request = 0;
    global_select();
    // Only same, whose copy in t is equal, loses its mark; alone has no counterpart there, and the
    // directory t is left as it was.
    EXPECT_EQ(flags(), "t+ alone+ other+ same ");
    EXPECT_EQ(screen_row(24), row_of("Done."));
    EXPECT_EQ(screen_row(25), std::string(80, ' '));
    EXPECT_EQ(redraw_request, 1);
    // A cancelled prompt ends the same way and changes nothing.
    run({'d', KC_ESC});
    EXPECT_EQ(flags(), "t+ alone+ other+ same ");
    EXPECT_EQ(screen_row(24), row_of("Done."));
}

TEST_F(GlobalSelect, SameThroughItsMenu)
{
    file("README", 1);
    file("readme", 2);
    file("other", 1);
    read_list();
    EXPECT_THROW(run({'l'}), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(52, 5, 20), " Select Same...     ");
    EXPECT_EQ(screen_text(52, 6, 20), "N Name              ");
    EXPECT_EQ(screen_text(52, 10, 20), "I Time (1 min.round)");
    EXPECT_EQ(screen_text(52, 14, 20), "P Type (TP)         ");
    for (int i = 0; i < files_count; i++)
        if (std::strcmp(files_list[i]->name(), "README") == 0)
            file_list_index.pos = i;
    run({'l', 'n'});
    EXPECT_EQ(flags(), "other readme+ README+ ");
    run({'l', 's'});
    // By size README and other match with one byte each. readme loses the mark it got by name, so
    // each run replaces the selection instead of adding to it.
    EXPECT_EQ(flags(), "other+ readme README+ ");
}

TEST_F(GlobalSelect, ExtendedMenuAndContentScan)
{
    write_file(dir + "/hit", "say Hello\n");
    write_file(dir + "/miss", "nothing\n");
    // The two bytes that the hex answer "7f 45" spells out below.
    write_file(dir + "/hex", std::string("\x7f\x45", 2));
    read_list();
    EXPECT_THROW(run({'x'}), MemoryKeysEmpty);
    const char *rows[] = {
        " Extended G.Select        ", "--searching---------------", "F Find string (no case)   ",
        "S Scan string (case sense)", "H Hex  string             ", "/ Regular expression      ",
        "\\ Reg.exp (no case)       ",
    };
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(screen_text(52, 5 + i, 26), rows[i]) << 5 + i;

    // The cases share one list, and each scan sets the marks afresh: "hello" with f marks hit, and
    // the same word with s, which heeds case, clears it again.
    struct {
        int kind;
        const char *answer;
        const char *want;
    } cases[] = {
        {'f', "hello", "hex hit+ miss "}, {'s', "hello", "hex hit miss "},
        {'s', "Hello", "hex hit+ miss "}, {'h', "7f 45", "hex+ hit miss "},
        {'/', "^no", "hex hit miss+ "},   {'\\', "H.LLO", "hex hit+ miss "},
    };
    for (auto &c : cases) {
        push_keys({'x', c.kind});
        push_text(c.answer);
        push_keys({KC_ENTER});
        run_queued();
        EXPECT_EQ(flags(), c.want) << c.answer;
        EXPECT_EQ(screen_row(24), std::string(80, ' '));
        EXPECT_EQ(redraw_request, 1);
    }
    // Index 0 is the newest answer, here that of the last case.
    EXPECT_STREQ(history_get(HID_SELECT_SEARCH, 0), "H.LLO");
}

TEST_F(GlobalSelect, TheSearchPromptAndTheLinesOfTheTwoPasses)
{
    file("a", 1);
    read_list();
    EXPECT_THROW(run({'x', 'f'}), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(1, 24, 15), "Search string: ");
    // Calls the progress hook directly, as a scan of such small files would be hard to catch
    // halfway. The byte count is set to the right in 12 columns, and the last argument does not
    // show on the row.
    ui_hook().scanned("name.txt", 10, 5, 99);
    EXPECT_EQ(screen_row(24), "Scanning  5.0% (          10 bytes in name.txt ) " + std::string(31, ' '));
    ui_hook().step(Step::comparing, "other.txt", "", -1);
    // This text is shorter than the scanning line before it, so the row must be blanked to its
    // end.
    EXPECT_EQ(screen_row(24), row_of("other.txt"));
    ui_hook().scanned("x", 1234567, 100, 99);
    EXPECT_EQ(screen_text(1, 24, 40), "Scanning 100.0% (     1234567 bytes in x");
}

TEST_F(GlobalSelect, EscapeStopsTheScanKeepingTheSelection)
{
    file("a", 1);
    file("b", 1);
    read_list();
    files_list[1]->_sel = 1;
    // The file made by file holds x, so a finished scan would have marked a as well. Esc waits
    // behind the Enter that ends the prompt, so it is there when the scan looks for a key.
    run({'x', 'f', 'x', KC_ENTER, KC_ESC, KC_ENTER});
    EXPECT_EQ(flags(), "a b+ ");
}

TEST_F(GlobalSelect, ABadExpressionShowsItsErrorOnTheStatusLine)
{
    file("a", 1);
    read_list();
    files_list[0]->_sel = 1;
    update_totals();
    // Has the list drawn now, so that its row can be compared after the failed command.
    redraw_request = 2;
    redraw_pending();
    const std::string list_row = screen_row(4);
    // Makes sure that the row really shows the entry; otherwise two blank rows would compare equal
    // below.
    ASSERT_EQ(list_row.substr(0, 32), "----------              1 -->>#a");
    push_keys({'x', '/'});
    // The second star would repeat a repetition, which the expression compiler refuses.
    push_text("a**");
    push_keys({KC_ENTER});
    run_queued();
    EXPECT_EQ(flags(), "a+ ");
    // The error has to outlast this redraw, as the user sees the status line only after it.
    redraw_pending();
    EXPECT_EQ(screen_text(1, 24, 25), "REGEXP ERROR: nested *?+ ");
    EXPECT_EQ(screen_row(4), list_row);
    EXPECT_EQ(screen_row(25), std::string(80, ' '));
}

TEST_F(GlobalSelect, TwoRefusalsInAnArchive)
{
    file("a", 1);
    read_list();
    select_every();
    work_mode = WM_ARCHIVE;
    // No answer is queued: the refusal must come before the target prompt, or the empty queue
    // would throw.
    run({'d'});
    EXPECT_EQ(screen_row(24), row_of("GlobalSelect/Different not available in this mode."));
    EXPECT_EQ(redraw_request, 1);
    run({'x'});
    EXPECT_EQ(screen_row(24), row_of("GlobalSelect/Extended not available in this mode."));
    // Both refusals write to the status line, but only the one for Different asks for a redraw.
    EXPECT_EQ(redraw_request, 0);
    EXPECT_EQ(flags(), "a+ ");
    run({'c'}); // the others work in an archive too
    EXPECT_EQ(flags(), "a ");
}

} // namespace
