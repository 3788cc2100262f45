// File find on the memory console: the menu and prompts, the running log,
// the results browser with its rows and colours, Enter and panelize.
#include <gtest/gtest.h>

#include "clusters.h"
#include "console.h"
#include "dkstring.h"
#include "file_list.h"
#include "fixture.h"
#include "platform.h"
#include "scroll.h"
#include "zel.h"
#include "zelfiles.h"
#include "zelfind.h"
#include "zelfindui.h"
#include "zelhist.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zelreport.h"
#include "zelsel.h"
#include "zelview.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shows what the program shows but never looks at the keys, so that the
// keys queued for the browser are not read by the walk's break check;
// optionally ends the run (by throwing) after a number of hits, so that a
// test can read the running log.
struct QuietHook : OpHook {
    // Counting starts at 1, so -1 is never reached and the run is not ended. With 2, the second
    // hit throws.
    int stop_after_hits = -1;
    int hits = 0;
    struct Stop {};
    void step(Step what, const char *path, const char *title, double bytes) override
    {
        // Passed on before the count is checked, so the hit that ends the run is already in the
        // log.
        ui_hook().step(what, path, title, bytes);
        if (what == Step::find_hit && ++hits == stop_after_hits)
            throw Stop();
    }
};

// Runs file_find and show_find_results with a scratch directory as both the current directory and
// the work path. A test queues its keys in the order in which the prompts and then the browser
// read them, makes the call, and looks at the screen and at globals such as find_results,
// work_path and files_list. These globals carry over from one call to the next, so a test that
// makes several calls resets the ones it checks.
class FindScreen : public FileListTest {
protected:
    std::string root; // dir + "/"
    QuietHook quiet;

    void SetUp() override
    {
        FileListTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked here before dir is used.
        if (HasFatalFailure())
            return;
        root = dir + "/";
        ASSERT_EQ(plat_chdir(dir.c_str()), 0);
        work_path.assign(root.c_str());
        copy_poll_interval = 0;
        // Comes after the work path is set, because that is the directory being read.
        rescan_files(0);
    }
    // Creates missing parent directories first, so a nested path can be given on an empty tree.
    void put(const std::string &rel, int size = 0)
    {
        fs::create_directories(fs::path(root + rel).parent_path());
        file(rel, size);
    }
    // To be called before the search by tests that queue browser keys together with the prompt
    // keys.
    void quiet_walk() { op_hook = &quiet; }
    // The keys of a name search: the mask (typed over the offered one) and
    // the start path as offered.
    void name_search_keys(const char *mask)
    {
        push_text(mask);
        push_keys({KC_ENTER, KC_ENTER});
    }
    // Sorted, because the order of the hits follows the order in which the system returns
    // directory entries.
    std::vector<std::string> result_paths() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < find_results.count(); i++)
            v.push_back(find_result_path(find_results.get(i)));
        std::sort(v.begin(), v.end());
        return v;
    }
    std::vector<std::string> list_names() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < files_count; i++)
            v.push_back(files_list[i]->name());
        std::sort(v.begin(), v.end());
        return v;
    }
    static std::string trimmed(std::string s)
    {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
    using Names = std::vector<std::string>;
};

} // namespace

// ------------------------------------------------------------ prompts and the log

TEST_F(FindScreen, RunWithoutHitsLeavesItsHeaderAndSaysSo)
{
    put("a.c");
    name_search_keys("*.none");
    // With false the search goes straight to the mask prompt; with true the menu comes first and
    // needs a key of its own.
    file_find(false);
    EXPECT_EQ(trimmed(screen_row(1)), "ZEL v3.01");
    EXPECT_EQ(trimmed(screen_row(2)), "Find mask: *.none");
    EXPECT_EQ(trimmed(screen_row(3)), "Start path: " + root);
    // This row would hold the content pattern, which a name search does not have.
    EXPECT_EQ(trimmed(screen_row(4)), "");
    // The runs are exactly as long as the texts, 9 and 17 characters. Attribute 14 is yellow on
    // black.
    EXPECT_EQ(screen_attr_run(1, 1, 9), 14);
    EXPECT_EQ(screen_attr_run(1, 2, 17), 14);
    EXPECT_EQ(trimmed(screen_row(24)), "No file find results...");
    EXPECT_EQ(find_results.count(), 0);
    EXPECT_EQ(redraw_request, 2);
    EXPECT_STREQ(history_get(HID_FIND_MASK, 0), "*.none");
}

TEST_F(FindScreen, ContentKindShowsItsPatternWithThePrefix)
{
    put("a.c");
    push_keys({'f'});               // F Find string (no case)
    push_text("needle");
    push_keys({KC_ENTER});
    push_keys({KC_ENTER, KC_ENTER}); // the mask "*" and the work path as offered
    file_find(true);
    EXPECT_EQ(trimmed(screen_row(2)), "Find mask: *");
    // The prefix is a single backslash, doubled here only by C++ escaping.
    EXPECT_EQ(trimmed(screen_row(4)), "Containing pattern: \\needle");
    EXPECT_STREQ(find_pattern.c_text(), "\\needle");
    EXPECT_TRUE(find_pattern_nocase);
    // The history keeps the text as typed, without the prefix, so it can be offered again for
    // another kind of search.
    EXPECT_STREQ(history_get(HID_FIND_PATTERN, 0), "needle");
}

TEST_F(FindScreen, MenuKindsSetPrefixAndCase)
{
    const struct {
        int key;
        const char *pattern;
        bool nocase;
    } cases[] = {
        {'f', "\\ab", true}, {'s', "\\ab", false}, {'b', "\\ab", false},
        {'e', "$ab", false}, {'/', "~ab", false},  {'\\', "~ab", true},
    };
    for (const auto &c : cases) {
        push_keys({c.key});
        push_text("ab");
        // One Enter each for the pattern, the mask and the start path. The directory is empty, so
        // no browser opens and no further key is needed.
        push_keys({KC_ENTER, KC_ENTER, KC_ENTER});
        file_find(true);
        EXPECT_STREQ(find_pattern.c_text(), c.pattern) << char(c.key);
        EXPECT_EQ(find_pattern_nocase, c.nocase) << char(c.key);
        EXPECT_EQ(screen().keys_left(), 0u);
    }
}

TEST_F(FindScreen, NameSearchStartsFromTheNewestMaskAndPatternIsEmptied)
{
    history_add(HID_FIND_MASK, "*.txt");
    find_pattern.assign("\\old");
    // Nothing is typed, so both prompts return what they offered.
    push_keys({KC_ENTER, KC_ENTER});
    file_find(false);
    EXPECT_EQ(trimmed(screen_row(2)), "Find mask: *.txt");
    // A pattern left from an earlier content search would otherwise still restrict a search by
    // name.
    EXPECT_EQ(find_pattern.length(), 0);
    EXPECT_STREQ(find_start_path.c_text(), root.c_str());
}

TEST_F(FindScreen, EscapeAtAnyPromptLeavesTheResultsAlone)
{
    find_results.append("kept");
    // Each run gets one prompt further than the one before and then leaves.
    const std::vector<std::vector<int>> runs = {
        {KC_ESC},                                   // the menu
        {'f', KC_ESC},                              // the pattern
        {'n', KC_ESC},                              // the masks
        {'n', KC_ENTER, KC_ESC},                    // the start path
    };
    for (const auto &keys : runs) {
        for (int k : keys)
            push_keys({k});
        file_find(true);
        // Must stop the test on failure, since the next line reads entry 0.
        ASSERT_EQ(find_results.count(), 1);
        EXPECT_STREQ(find_results.get(0), "kept");
    }
}

TEST_F(FindScreen, RelativeStartPathIsTakenFromTheWorkPath)
{
    put("sub/x.c");
    put("y.c");
    quiet_walk();
    // Accepts the offered mask; the text after it replaces the start path. The last Esc closes the
    // browser.
    push_keys({KC_ENTER});
    push_text("sub");
    push_keys({KC_ENTER, KC_ESC});
    file_find(false);
    EXPECT_STREQ(find_start_path.c_text(), (root + "sub/").c_str());
    // y.c lies outside sub, so its absence shows that the relative path was really applied.
    EXPECT_EQ(result_paths(), Names{root + "sub/x.c"});
}

TEST_F(FindScreen, LogLinesAreCyanUnderTheHeader)
{
    put("a.c", 3);
    put("b.c", 2000);
    quiet_walk();
    // The second hit throws out of file_find before the browser can draw over the log.
    quiet.stop_after_hits = 2;
    name_search_keys("*.c");
    EXPECT_THROW(file_find(false), QuietHook::Stop);
    // Drops the first 12 characters, a time stamp such as "Jun 08 14:03", which depends on when
    // the test runs.
    std::vector<std::string> rows{trimmed(screen_row(4)).substr(12), trimmed(screen_row(5)).substr(12)};
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"    2k | " + root + "b.c", "    3b | " + root + "a.c"}));
    // Sorting may have swapped the two rows, but both texts have the same length, so the widths
    // still fit.
    EXPECT_EQ(screen_attr_run(1, 4, 12 + int(rows[0].size())), 3);
    EXPECT_EQ(screen_attr_run(1, 5, 12 + int(rows[1].size())), 3);
    EXPECT_EQ(trimmed(screen_row(6)), "");
}

TEST_F(FindScreen, LogScrollsAtTheBottomAndCutsLongLines)
{
    con_clear();
    // Starting on the bottom row makes each hit scroll the screen by one. After three hits the
    // first has moved from 25 to 22 and row 25 is blank again.
    con_goto(1, 25);
    find_log_hit("first");
    std::string long_line(100, 'x');
    find_log_hit(long_line.c_str());
    find_log_hit("a\nname"); // a line feed in a name keeps its row
    EXPECT_EQ(trimmed(screen_row(22)), "first");
    // The cut line has 38 + 3 + 38 = 79 characters, one less than the screen width.
    EXPECT_EQ(trimmed(screen_row(23)), std::string(38, 'x') + "..." + std::string(38, 'x'));
    EXPECT_EQ(screen_text(1, 24, 1), "a");
    EXPECT_NE(screen_row(24).find("name"), std::string::npos);
    EXPECT_EQ(trimmed(screen_row(25)), "");
    EXPECT_EQ(screen_attr(1, 22), 3);
}

TEST_F(FindScreen, BadRegularExpressionShowsItsTextAndDoesNotRun)
{
    put("a.c");
    find_results.append("kept");
    // Draws the file list first, so that row 1 has known content to compare with after the failed
    // search.
    redraw_pending();
    std::string top = screen_row(1);
    push_keys({'/'});
    push_text("(open");
    push_keys({KC_ENTER, KC_ENTER, KC_ENTER});
    file_find(true);
    EXPECT_EQ(screen_row(24).rfind("REGEXP ERROR: ", 0), 0u) << screen_row(24);
    EXPECT_EQ(screen_row(1), top); // no header, no text at the cursor
    ASSERT_EQ(find_results.count(), 1);
}

TEST_F(FindScreen, AutoExpandRewritesEachMask)
{
    put("README.TXT");
    put("readme.doc");
    put("docs/xreadme");
    put("notes.txt");
    opt.mask_auto_expand = 1;
    quiet_walk();
    // Two masks separated by a blank. README.TXT fits both but is expected once, and docs/xreadme
    // is not found because the expansion puts no wildcard in front of readme.
    name_search_keys("readme .TXT");
    push_keys({KC_ESC});
    file_find(false);
    EXPECT_EQ(result_paths(), (Names{root + "README.TXT", root + "notes.txt", root + "readme.doc"}));
}

TEST_F(FindScreen, EscapeDuringTheWalkStopsIt)
{
    put("a.c");
    // quiet_walk is not called here, so the walk's own break check reads the Esc queued next.
    name_search_keys("*");
    push_keys({KC_ESC, KC_ENTER});
    file_find(false);
    EXPECT_EQ(find_results.count(), 0);
    EXPECT_EQ(trimmed(screen_row(24)), "No file find results...");
}

// ------------------------------------------------------------ the browser

TEST_F(FindScreen, BrowserRowsAndColours)
{
    put("one.c", 1);
    put("two.c", 2);
    quiet_walk();
    name_search_keys("*.c");
    EXPECT_THROW(file_find(false), MemoryKeysEmpty); // the browser waits for a key
    EXPECT_EQ(screen_text(1, 1, 21), "ZEL File find results");
    EXPECT_EQ(screen_attr(1, 1), 14);
    // The counter ends at the right edge: 16 characters from column 65 reach column 80.
    EXPECT_EQ(screen_text(65, 1, 16), "     1 of     2 ");
    // Compared with the stored results and not with fixed names, as the order of the two hits is
    // not known.
    EXPECT_EQ(trimmed(screen_row(2)), find_results.get(0));
    EXPECT_EQ(trimmed(screen_row(3)), find_results.get(1));
    // 31 is 1 * 16 + 15, bright white on blue: the cursor bar, which spans the full width. The
    // other row stays cyan.
    EXPECT_EQ(screen_attr_run(1, 2, 80), 31);
    EXPECT_EQ(screen_attr_run(1, 3, 80), 3);
    std::string keys = "------- ESC Exit ----- ENTER Chdir to target ----- P Panelize all results -----";
    EXPECT_EQ(trimmed(screen_row(24)), keys);
    EXPECT_EQ(screen_attr(2, 24), 14);
    EXPECT_EQ(trimmed(screen_row(25)), "");
}

TEST_F(FindScreen, PanelizeListsExactlyTheHits)
{
    put("a/one.c", 1);
    put("b/deep/two.c", 2);
    // A name starting with a dot must be found and panelized like the others.
    put("b/.three.c", 3);
    put("b/other.h", 4);
    files_mask.assign("*.txt"); // the list's own mask does not apply to the hits
    files_mask_list.split("*.txt");
    quiet_walk();
    name_search_keys("*.c");
    push_keys({'p'});
    file_find(false);
    Names hits{root + "a/one.c", root + "b/.three.c", root + "b/deep/two.c"};
    EXPECT_EQ(result_paths(), hits);
    EXPECT_EQ(list_names(), hits);
    // The hits are handed to the list only once; a list left filled would affect the next read.
    EXPECT_EQ(panelize_list.count(), 0);
    EXPECT_FALSE(panelize_find_results);
    EXPECT_EQ(trimmed(screen_row(24)), "");

    rescan_files(0); // the next read is the directory again, with its mask
    // The directories a and b appear although the mask is *.txt, since masks do not hide
    // directories.
    EXPECT_EQ(list_names(), (Names{"a", "b"}));
}

TEST_F(FindScreen, EnterGoesToTheHitsDirectoryWithTheCursorOnIt)
{
    put("sub/aa.c");
    put("sub/bb.c");
    put("sub/cc.c");
    find_results.destroy_all();
    // A result line is a time stamp, a size, a bar and the path. Only the path matters for the
    // jump.
    find_results.append(("Jun 08 14:03    0b | " + root + "sub/BB.C").c_str()); // case ignored
    push_keys({KC_ENTER});
    show_find_results();
    EXPECT_STREQ(work_path.c_text(), (root + "sub/").c_str());
    // bb.c lies between two other files, so a cursor left on the first or last entry would fail
    // the check.
    EXPECT_STREQ(files_list[file_list_index.pos]->name(), "bb.c");
    EXPECT_EQ(redraw_request, 2);
}

// A result line names its path as it was found or stored: dot-dot parts and
// doubled slashes are resolved before the path becomes the work path.
TEST_F(FindScreen, EnterOnAHitWithDotDotPartsGoesToTheCanonicalPath)
{
    put("sub/aa.c");
    // The first line has no stamp or size and is taken as a path as a whole. In the third, sub/..
    // cancels out and leaves sub/ under the root.
    struct Case {
        std::string line, path;
    } cases[] = {
        {"/../../../", "/"},
        {"Jun 08 14:03    0b | /../../../", "/"},
        {"Jun 08 14:03    0b | " + root + "sub/../sub/aa.c", root + "sub/"},
        {"Jun 08 14:03    0b | " + root + "sub/./aa.c", root + "sub/"},
    };
    for (const Case &c : cases) {
        // The previous case has moved the work path, so it is set back before each one.
        work_path.assign(root.c_str());
        find_results.destroy_all();
        find_results.append(c.line.c_str());
        push_keys({KC_ENTER});
        show_find_results();
        EXPECT_STREQ(work_path.c_text(), c.path.c_str()) << c.line;
        redraw_pending();
        EXPECT_NE(screen_row(2).find("Path: " + c.path), std::string::npos) << screen_row(2);
    }
}

TEST_F(FindScreen, EnterOnAHitWhoseDirectoryIsGoneSaysSo)
{
    find_results.append(("Jun 08 14:03    0b | " + root + "gone/x.c").c_str());
    push_keys({KC_ENTER});
    show_find_results();
    // A failed change of directory must leave the work path as it was.
    EXPECT_STREQ(work_path.c_text(), root.c_str());
    EXPECT_EQ(trimmed(screen_row(24)), "chdir: " + root + "gone/");
    EXPECT_NE(screen_row(25).find("No such file or directory"), std::string::npos) << screen_row(25);
}

TEST_F(FindScreen, ClickMovesToAHitAndADoubleClickGoesThere)
{
    put("sub/aa.c");
    put("other/bb.c");
    find_results.destroy_all();
    find_results.append(("Jun 08 14:03    0b | " + root + "sub/aa.c").c_str());
    find_results.append(("Jun 08 14:03    0b | " + root + "other/bb.c").c_str());
    set_click_gap(100);
    // Hits start on row 2, so rows 2 and 3 are the first and the second hit. The events on row 2
    // must leave the list open, or the jump would go to sub/.
    push_mouse(MOUSE_WHEEL_DOWN, 5, 2);
    push_mouse(MOUSE_LEFT, 5, 2);
    push_mouse(MOUSE_LEFT, 5, 3);
    push_mouse(MOUSE_LEFT, 5, 3);
    show_find_results();
    EXPECT_STREQ(work_path.c_text(), (root + "other/").c_str());
    EXPECT_STREQ(files_list[file_list_index.pos]->name(), "bb.c");
}

TEST_F(FindScreen, EscapeLeavesTheListAndClearsTheScreen)
{
    put("x.c");
    find_results.append(("Jun 08 14:03    0b | " + root + "x.c").c_str());
    push_keys({KC_ESC});
    show_find_results();
    EXPECT_STREQ(work_path.c_text(), root.c_str());
    for (int y = 1; y <= 25; y++)
        EXPECT_EQ(trimmed(screen_row(y)), "") << y;
}

TEST_F(FindScreen, MenuRowLOpensTheLastResultsAndNoResultsSaysSo)
{
    push_keys({'l'});
    file_find(true);
    EXPECT_EQ(trimmed(screen_row(24)), "No file find results...");

    // The path does not exist, which shows that opening the list does not check its entries.
    find_results.append("Jun 08 14:03    0b | /nowhere/x");
    push_keys({'l'});
    // The exception is the expected end: the browser is open and asks for a key that was not
    // queued.
    EXPECT_THROW(file_find(true), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(1, 1, 21), "ZEL File find results");
}

TEST_F(FindScreen, KeysNAndAltNRunFileFind)
{
    put("k.c");
    quiet_walk();
    name_search_keys("k*");
    push_keys({KC_ESC});
    handle_key('N');
    EXPECT_EQ(result_paths(), Names{root + "k.c"});
    // Cleared so that the second check cannot pass on the hits of the first search.
    find_results.destroy_all();
    // Alt+N opens the menu and needs this choice first, while N above went straight to the mask
    // prompt.
    push_keys({'n'});
    name_search_keys("k*");
    push_keys({KC_ESC});
    EXPECT_EQ(handle_key(KC_ALT_N), 1);
    EXPECT_EQ(result_paths(), Names{root + "k.c"});
}
