// The select engine on lists built in memory and over real files: masks,
// whole-list flags, hiding, Different, Select Same and the content scan.
#include <gtest/gtest.h>

#include "dkstring.h"
#include "dkuti.h"
#include "fixture.h"
#include "platform.h"
#include "program_state.h"
#include "regexp.h"
#include "scroll.h"
#include "zelhook.h"
#include "zellist.h"
#include "zelopt.h"
#include "zelsel.h"
#include "zelstate.h"
#include "zelwatch.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
    const char *name;
    bool dir;
    int sel;
};

// A list of entries that need not exist on disk.
void make_list(std::initializer_list<Entry> entries)
{
    clear_files_list();
    for (const Entry &e : entries) {
        FileStatus st;
        // Only the type and permission bits are filled in; the tests for Same type and Same mode
        // depend on these two values.
        st.mode = e.dir ? MODE_DIR | 0755 : MODE_REG | 0644;
        FileEntry *fi = FileEntry::make(e.name, &st, 0);
        fi->_sel = e.sel;
        files_list[files_count++] = fi;
    }
    // The range is inclusive, so an empty list gives max = -1 with pos still 0. Tests that need
    // another current entry set pos afterwards.
    file_list_index.min = 0;
    file_list_index.max = files_count - 1;
    file_list_index.pos = 0;
}

// The flags of the list in order, as "0101".
std::string flags()
{
    std::string s;
    for (int i = 0; i < files_count; i++)
        s += files_list[i]->_sel ? '1' : '0';
    return s;
}

// Each name is followed by a space, so expected texts end in one and an empty list gives an empty
// string.
std::string names()
{
    std::string s;
    for (int i = 0; i < files_count; i++)
        s += std::string(files_list[i]->name()) + " ";
    return s;
}

// Records what the engine reports during a run and can ask it to stop. The default cancel_at of -1
// never equals the rising count, so such a run goes to its end.
struct ScanHook : OpHook {
    int cancels = 0, cancel_at = -1;
    std::vector<std::string> scanned_names, compared;
    std::vector<double> done;
    // The count goes up before the comparison, so cancel_at counts from 1: with 2, the first poll
    // passes and the second asks to stop.
    bool cancel() override { return ++cancels == cancel_at; }
    void scanned(const char *path, double, double d, double) override
    {
        // Name and running byte total are stored as a pair, so the two vectors keep the same
        // length and order.
        scanned_names.push_back(path);
        done.push_back(d);
    }
    void step(Step what, const char *path, const char *, double) override
    {
        if (what == Step::comparing)
            compared.push_back(path);
    }
};

// Select Same with the time of that time type.
void same(SameWhat what, int time_type)
{
    // select_same takes no time type as an argument, so the global option has to be set before the
    // call.
    opt.time_type = time_type;
    select_same(what);
}

// The list, its index and the options are global, so they are reset on both sides of each test to
// keep one test's state out of the next.
class SelectList : public testing::Test {
protected:
    void SetUp() override { reset_program_state(); }
    void TearDown() override { reset_program_state(); }
};

TEST_F(SelectList, WholeListOperations)
{
    make_list({{"d", true, 1}, {"e", true, 0}, {"a", false, 0}, {"b", false, 1}});
    select_all(false);
    EXPECT_EQ(flags(), "1011");  // directories keep their flags
    select_reverse();
    EXPECT_EQ(flags(), "1000");  // and every file is deselected
    // With true, directories are included: e gets its flag here for the first time.
    select_all(true);
    EXPECT_EQ(flags(), "1111");
    select_clear();
    EXPECT_EQ(flags(), "0000");
}

TEST_F(SelectList, PackAndHide)
{
    make_list({{"..", true, 0}, {"d", true, 1}, {".rc", false, 0}, {"a", false, 0}});
    hide_entries(HideWhat::selected);
    EXPECT_EQ(names(), ".. .rc a ");
    make_list({{"..", true, 0}, {"d", true, 0}, {".rc", false, 0}, {"a", false, 0}});
    hide_entries(HideWhat::selected);  // nothing selected: nothing hidden
    EXPECT_EQ(names(), ".. d .rc a ");
    hide_entries(HideWhat::dotfiles);  // the parent entry too
    EXPECT_EQ(names(), "d a ");
    hide_entries(HideWhat::dirs);
    EXPECT_EQ(names(), "a ");
    make_list({{"x", false, 0}, {"y", true, 1}, {"z", false, 1}, {"w", false, 0}});
    hide_entries(HideWhat::unselected);
    EXPECT_EQ(names(), "y z ");
    // Hiding must lower max along with the count: two entries are left, so the last index is 1.
    EXPECT_EQ(file_list_index.max, 1);
    hide_entries(HideWhat::selected);
    EXPECT_EQ(files_count, 0);
}

// A list with entries hidden no longer follows its directory; one that
// hid nothing still does.
TEST_F(SelectList, HidingEntriesStopsTheLiveRefresh)
{
    std::string dir;
    ASSERT_EQ(plat_make_temp_dir("zel-hide-", dir), 0);
    // The work path is set before the watch is started, and the descriptor is checked first, so
    // that the later -1 can only come from hiding.
    work_path.assign((dir + "/").c_str());
    watch_list_read(true);
    ASSERT_GE(watch_descriptor(), 0);
    make_list({{"a", false, 0}, {"b", false, 0}});
    hide_entries(HideWhat::selected);
    EXPECT_GE(watch_descriptor(), 0);
    // Neither entry is selected, so both are removed and the watch has to close. The call before
    // it found nothing to hide and left the watch open.
    hide_entries(HideWhat::unselected);
    EXPECT_EQ(watch_descriptor(), -1);
    fs::remove_all(dir);
}

TEST_F(SelectList, PackWithNothingSelectedEmptiesTheList)
{
    make_list({{"a", false, 0}, {"d", true, 0}});
    hide_entries(HideWhat::unselected);
    EXPECT_EQ(files_count, 0);
    // The slot after the last entry must be null; a pointer left there would still refer to a
    // hidden entry.
    EXPECT_EQ(files_list[0], nullptr);
}

TEST_F(SelectList, Masks)
{
    // The digits in want follow the order of the names below. Matching ignores case: "c" expands
    // to "c*" and takes Cfg and c.txt, while unexpanded it needs a name that is just "c". Blanks
    // separate masks, and a blank text holds no mask, so it selects nothing even though
    // expand_mask turns "" into "*".
    struct {
        const char *masks;
        MaskOp op;
        bool expand;
        const char *want;
    } cases[] = {
        // names: Cfg/ (dir), c.txt, notes.C, abc, x.cpp, README
        {"c", MaskOp::add_dirs, true, "110000"},
        {".c", MaskOp::add_dirs, true, "001010"},
        {"c", MaskOp::add_files, true, "010000"},
        {"c", MaskOp::add_dirs, false, "000000"},
        {"*.C", MaskOp::add_dirs, false, "001000"},
        {"  readme   abc ", MaskOp::add_dirs, false, "000101"},
        {"", MaskOp::add_dirs, true, "000000"},
        {"    ", MaskOp::add_dirs, true, "000000"},
        {"[ab]* *.t?t", MaskOp::add_dirs, false, "010100"},
        {"\\*", MaskOp::add_dirs, false, "000000"},
    };
    for (auto &c : cases) {
        // The list is rebuilt for each case because adding only sets flags; those of the case
        // before would remain.
        make_list({{"Cfg", true, 0}, {"c.txt", false, 0}, {"notes.C", false, 0}, {"abc", false, 0},
                   {"x.cpp", false, 0}, {"README", false, 0}});
        select_by_masks(c.masks, c.op, c.expand);
        EXPECT_EQ(flags(), c.want) << "'" << c.masks << "'";
    }
    make_list({{"Cfg", true, 1}, {"c.txt", false, 1}, {"abc", false, 1}});
    select_by_masks("c*", MaskOp::sub, false);
    EXPECT_EQ(flags(), "001");  // deselecting takes directories too
}

TEST_F(SelectList, TheLastOfThirtyTwoMasksRunsToTheEnd)
{
    std::string text;
    // m0 to m30 are the first 31 masks, which leaves one place for the rest of the text. Entries x
    // and y stay unselected because the blank no longer separates there, and m30 shows that the
    // 31st mask still works alone.
    for (int i = 0; i < 31; i++)
        text += 'm' + std::to_string(i) + ' ';
    text += "x y";  // 32nd and 33rd: one mask "x y"
    make_list({{"x", false, 0}, {"y", false, 0}, {"x y", false, 0}, {"m30", false, 0}});
    select_by_masks(text.c_str(), MaskOp::add_dirs, false);
    EXPECT_EQ(flags(), "0011");
}

TEST(ExpandMask, Rewrites)
{
    // A star is appended unless the mask has * or ?, and a leading dot gets one in front, so "."
    // becomes "*.*". A bracket set alone does not stop the appending.
    struct {
        const char *in, *out;
    } cases[] = {
        {"c", "c*"}, {".c", "*.c*"}, {"a*", "a*"}, {"?b", "?b"}, {"", "*"}, {".", "*.*"},
        {"[ab]", "[ab]*"},
    };
    for (auto &c : cases) {
        // expand_mask rewrites its argument in place, so each case needs its own String.
        String t(c.in);
        expand_mask(t);
        EXPECT_STREQ(t.c_text(), c.out) << c.in;
    }
}

// Turns a local wall-clock time, with months from 1 to 12, into a time_t.
time_t local_time(int year, int mon, int day, int h, int m, int s)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    // With -1, mktime works out itself whether daylight saving applies. A fixed 0 would move a
    // summer date such as 9 July by an hour in zones that use it.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST(TimeTexts, Precisions)
{
    using P = TimePrecision;
    // a and b share a minute, c is one second before a but in the previous minute, d has the clock
    // time of a on another date, and e is the last second of the day of a.
    time_t a = local_time(2024, 3, 5, 12, 1, 0);
    time_t b = local_time(2024, 3, 5, 12, 1, 59);
    time_t c = local_time(2024, 3, 5, 12, 0, 59);
    time_t d = local_time(2023, 7, 9, 12, 1, 0);
    time_t e = local_time(2024, 3, 5, 23, 59, 59);
    // minute and time look at the clock alone, so a equals d under both. minute drops the seconds
    // without rounding: 12:01:00 equals 12:01:59 but not 12:00:59. Only full needs both date and
    // clock to agree.
    struct {
        time_t x, y;
        P p;
        bool equal;
    } cases[] = {
        {a, b, P::minute, true},   {c, a, P::minute, false}, {a, b, P::time, false},
        {a, d, P::time, true},     {a, d, P::minute, true},  {a, d, P::date, false},
        {a, e, P::date, true},     {a, e, P::full, false},   {a, a, P::full, true},
        {a, local_time(2025, 3, 5, 12, 1, 0), P::date, false},  // same day, other year
    };
    for (auto &c : cases)
        EXPECT_EQ(time_texts_equal(c.x, c.y, c.p), c.equal)
            << std::ctime(&c.x) << std::ctime(&c.y) << int(c.p);
}

TEST_F(SelectList, SameReplacesTheSelection)
{
    make_list({{"README", false, 0}, {"readme", false, 0}, {"read.me", false, 1}, {"x.ME", false, 1},
               {"noext", false, 0}, {"sub", true, 1}});
    // The current entry is README at pos 0. Its name matches readme without regard to case, and
    // the flags set beforehand on read.me, x.ME and sub are dropped.
    same(SameWhat::name, 1);
    EXPECT_EQ(flags(), "110000");
    file_list_index.pos = 2;
    same(SameWhat::ext, 1);
    EXPECT_EQ(flags(), "001100");
    file_list_index.pos = 0;
    same(SameWhat::ext, 1);  // names without an extension match each other
    EXPECT_EQ(flags(), "110011");
    same(SameWhat::type, 1);
    EXPECT_EQ(flags(), "111110");
    // make_list gives files 0644 and directories 0755, so the mode separates sub from the files
    // just as the type does.
    same(SameWhat::mode, 1);
    EXPECT_EQ(flags(), "111110");
}

TEST_F(SelectList, SameSizeCountsAnUncomputedDirectoryAsEmpty)
{
    make_list({{"sub", true, 0}, {"empty", false, 0}, {"one", false, 0}});
    files_list[2]->_size = 1;
    // -1 marks a directory whose size is not yet computed. Compared as it stands, it would not
    // match the empty file.
    EXPECT_EQ(files_list[0]->_size, -1);
    same(SameWhat::size, 1);
    EXPECT_EQ(flags(), "110");
}

TEST_F(SelectList, SameTimeUsesTheChosenTimeType)
{
    make_list({{"a", false, 0}, {"b", false, 0}, {"c", false, 0}});
    time_t t = local_time(2024, 3, 5, 12, 1, 0);
    for (int i = 0; i < 3; i++)
        files_list[i]->_st.mtime = files_list[i]->_st.ctime = files_list[i]->_st.atime = t;
    // Type 1 reads mtime, where b is now 12:01:59: same minute, other second. Type 2 reads atime,
    // where c is 13:01:00: other clock time, same date. Each change therefore shows under one type
    // only.
    files_list[1]->_st.mtime = t + 59;
    files_list[2]->_st.atime = t + 3600;
    same(SameWhat::time_minute, 1);
    EXPECT_EQ(flags(), "111");
    same(SameWhat::time, 1);
    EXPECT_EQ(flags(), "101");
    same(SameWhat::date_time, 2);
    EXPECT_EQ(flags(), "110");
    same(SameWhat::date, 2);
    EXPECT_EQ(flags(), "111");
}

TEST_F(SelectList, SameOnAnEmptyListDoesNothing)
{
    // Here pos is 0 but no entry stands there, so the engine must not take files_list[0] as the
    // one to compare with.
    make_list({});
    same(SameWhat::name, 1);
    EXPECT_EQ(files_count, 0);
}

// ---------------------------------------------------------------- real files

class SelectFiles : public testing::Test {
protected:
    // Declared before a and b because members are initialised in this order and both paths are
    // built from it.
    ScratchDir scratch{"zel-select-"};
    std::string a = scratch.path() + "/a/", b = scratch.path() + "/b/"; // both end in "/"

    void SetUp() override
    {
        reset_program_state();
        ASSERT_TRUE(scratch.made());
        fs::create_directories(a);
        fs::create_directories(b);
        work_path.assign(a.c_str());
    }
    void TearDown() override { reset_program_state(); }
    // The list of the names in a, as the directory reader would make it.
    void list_of(std::initializer_list<const char *> list)
    {
        // Built in two passes: the first makes each entry from its full path without passing a
        // status, the second replaces it with one under the bare name that keeps the status and
        // link value.
        clear_files_list();
        for (const char *n : list)
            files_list[files_count++] = FileEntry::make((a + n).c_str(), nullptr, -1);
        // Names as listed are relative to the work path.
        for (int i = 0; i < files_count; i++) {
            FileEntry *fi = files_list[i];
            FileStatus st = fi->status();
            // Adding a.size() skips the directory part, so only "f1" is left of a + "f1". The text
            // still belongs to fi, which is why fi is deleted only after this call.
            FileEntry *rel = FileEntry::make(fi->name() + a.size(), &st, fi->_is_link);
            delete fi;
            files_list[i] = rel;
        }
        file_list_index.min = 0;
        file_list_index.max = files_count - 1;
        file_list_index.pos = 0;
        update_totals();
    }
};

TEST_F(SelectFiles, DifferReasonCodes)
{
    write_file(a + "same", "12345");
    write_file(b + "same", "12345");
    write_file(a + "only_a", "x");
    write_file(b + "only_b", "x");
    write_file(a + "content", "abcde");
    write_file(b + "content", "abcdf");
    write_file(a + "size", "abc");
    write_file(b + "size", "abcd");
    write_file(a + "empty", "");
    write_file(b + "empty", "");
    fs::create_directories(a + "dir_a");
    write_file(b + "dir_a", "");
    write_file(a + "dir_b", "");
    fs::create_directories(b + "dir_b");
    fs::create_directories(a + "both_dirs");
    fs::create_directories(b + "both_dirs");
    // The link exists but its target does not, which must give a code of its own (3 or 4) and not
    // count as a missing name (1 or 2).
    ASSERT_EQ(plat_symlink("nowhere", (a + "dangling_a").c_str()), 0);
    write_file(b + "dangling_a", "");
    write_file(a + "dangling_b", "");
    ASSERT_EQ(plat_symlink("nowhere", (b + "dangling_b").c_str()), 0);
    ASSERT_EQ(plat_mkfifo((a + "fifo").c_str(), 0644), 0);
    ASSERT_EQ(plat_mkfifo((b + "fifo").c_str(), 0644), 0);
    // The link leads to a file with the same five bytes as the plain file in a, so comparing
    // through it finds no difference.
    ASSERT_EQ(plat_symlink((a + "same").c_str(), (b + "link_same").c_str()), 0);
    write_file(a + "link_same", "12345");
    // Odd codes up to 5 concern the first directory and even ones up to 6 the second: missing,
    // unreachable, a directory. The first is tested before the second, so a name missing in both
    // gives 1 and two directories give 5. Then come size (7) and content (8), where two FIFOs also
    // end.
    struct {
        const char *name;
        int code;
    } cases[] = {
        {"same", 0},       {"missing", 1},    {"only_b", 1},    {"only_a", 2},
        {"dangling_a", 3}, {"dangling_b", 4}, {"dir_a", 5},     {"dir_b", 6},
        {"both_dirs", 5},  {"size", 7},       {"content", 8},   {"empty", 0},
        {"fifo", 8},       {"link_same", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(files_differ(a.c_str(), b.c_str(), c.name), c.code) << c.name;
}

TEST_F(SelectFiles, DifferentAgainstTheWorkPathItselfDeselectsEveryFile)
{
    write_file(a + "f1", "one");
    write_file(a + "f2", "two");
    fs::create_directories(a + "sub");
    ASSERT_EQ(plat_mkfifo((a + "pipe").c_str(), 0644), 0);
    list_of({"f1", "f2", "sub", "pipe"});
    for (int i = 0; i < files_count; i++)
        files_list[i]->_sel = 1;
    ScanHook hook;
    // Each file is compared with itself here. Even pipe ends deselected, although FIFOs in two
    // different directories count as different.
    EXPECT_TRUE(select_different(a.c_str(), hook));
    EXPECT_EQ(flags(), "0010");  // the directory keeps its flag
    EXPECT_EQ(hook.compared, (std::vector<std::string>{"f1", "f2", "pipe"}));
}

TEST_F(SelectFiles, DifferentSelectsWhatDiffersAndStopsWhenAsked)
{
    write_file(a + "f1", "one");
    write_file(b + "f1", "one");
    write_file(a + "f2", "two");
    // Same length as in a, so only reading the content can show the difference.
    write_file(b + "f2", "tWo");
    write_file(a + "f3", "three");
    list_of({"f1", "f2", "f3"});
    ScanHook hook;
    EXPECT_TRUE(select_different(b.c_str(), hook));
    EXPECT_EQ(flags(), "011");
    select_clear();
    files_list[2]->_sel = 0;
    ScanHook stop;
    // f2 differs and would be selected if compared, so its flag of 0 shows that the second poll
    // stopped the run before its turn.
    stop.cancel_at = 2;
    EXPECT_FALSE(select_different(b.c_str(), stop));
    EXPECT_EQ(flags(), "000");  // f1 compared, f2 and f3 not reached
}

TEST_F(SelectFiles, ContentKinds)
{
    write_file(a + "upper", "xx HELLO xx\n");
    write_file(a + "lower", "xx hello xx\n");
    write_file(a + "bytes", std::string("\x01\x02\xff", 3));
    write_file(a + "lines", "one\nhello there\n");
    write_file(a + "tilde", "~hello\n");
    list_of({"upper", "lower", "bytes", "lines", "tilde"});
    // The first character picks the kind: a backslash for plain text, $ for hex bytes, ~ for a
    // regular expression. After a backslash, ~ is ordinary text. In "~^hello" the caret matches at
    // the start of any line, so the second line of lines is found.
    struct {
        const char *pattern;
        bool fold;
        const char *want;
    } cases[] = {
        {"\\hello", true, "11011"},   {"\\hello", false, "01011"}, {"\\~hello", false, "00001"},
        {"$02 ff", false, "00100"},   {"$48454c", false, "10000"}, {"~^hello", false, "00010"},
        {"~HEL+O", true, "11011"},    {"~H.LLO", false, "10000"},  {"\\xx h", false, "01000"},
    };
    for (auto &c : cases) {
        ScanHook hook;
        ASSERT_TRUE(content_pattern_usable(c.pattern, c.fold)) << c.pattern;
        // The list is not rebuilt between cases, so each one also shows that a scan replaces the
        // flags of the scan before.
        EXPECT_TRUE(select_by_content(c.pattern, c.fold, hook));
        EXPECT_EQ(flags(), c.want) << c.pattern;
        EXPECT_EQ(hook.scanned_names.size(), 5u);
    }
}

TEST_F(SelectFiles, ContentDeselectsAFileThatCannotBeOpened)
{
    write_file(a + "yes", "needle");
    ASSERT_EQ(plat_mkfifo((a + "pipe").c_str(), 0644), 0);
    ASSERT_EQ(plat_symlink("gone", (a + "dangling").c_str()), 0);
    list_of({"pipe", "yes", "dangling"});
    for (int i = 0; i < files_count; i++)
        files_list[i]->_sel = 1;
    ScanHook hook;
    EXPECT_TRUE(select_by_content("\\needle", false, hook));  // and the FIFO never blocks
    EXPECT_EQ(flags(), "010");
}

TEST_F(SelectFiles, ContentOnDirectoriesOnlySelectsNothingAndReportsNothing)
{
    fs::create_directories(a + "d1");
    fs::create_directories(a + "d2");
    list_of({"d1", "d2"});
    ScanHook hook;
    // With no file to scan the run still counts as finished, hence true; false is kept for a run
    // that was stopped.
    EXPECT_TRUE(select_by_content("\\x", false, hook));
    EXPECT_EQ(flags(), "00");
    EXPECT_TRUE(hook.scanned_names.empty());
}

TEST_F(SelectFiles, ContentCountsBytesAndStopsKeepingWhatWasSelected)
{
    write_file(a + "f1", "hit");
    fs::create_directories(a + "d");
    write_file(a + "f2", "hit!");
    write_file(a + "f3", "miss!");
    list_of({"f1", "d", "f2", "f3"});
    // The size of a directory counts towards the total though the directory is not scanned or
    // reported: 3 for f1, then 1000 + 4 at f2 gives 1007.
    files_list[1]->set_size(1000);
    files_list[3]->_sel = 1;
    ScanHook hook;
    // The third poll falls at f3, so the directory uses none. f3 does not contain the pattern and
    // would lose its flag if it were scanned.
    hook.cancel_at = 3;
    EXPECT_FALSE(select_by_content("\\hit", false, hook));
    EXPECT_EQ(flags(), "1011");  // f3 not reached keeps its flag
    EXPECT_EQ(hook.scanned_names, (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(hook.done, (std::vector<double>{3, 1007}));
}

TEST(ContentPattern, UnusablePatterns)
{
    std::vector<std::string> errors;
    // The hook is a lambda without captures, so it can reach the vector only through a static. The
    // pointer is assigned separately because a static initialiser would run once and keep an old
    // address if the test were repeated.
    static std::vector<std::string> *sink;
    sink = &errors;
    regex_set_error_hook([](const char *text) { sink->push_back(text); });
    // A prefix with nothing after it is unusable, and a blank may stand between hex bytes but not
    // inside one, as in "$4 1". Only the two broken regular expressions report an error text.
    struct {
        const char *pattern;
        bool usable;
    } cases[] = {
        {"", false},   {"\\", false},  {"$", false},    {"$zz", false}, {"$4 1", false},
        {"~a**", false}, {"~(a", false}, {"~a+", true},  {"$41", true},  {"x", true},
    };
    for (auto &c : cases)
        EXPECT_EQ(content_pattern_usable(c.pattern, false), c.usable) << c.pattern;
    // Removed before errors goes out of scope, since a later report would write through a dangling
    // pointer.
    regex_set_error_hook(nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{"REGEXP ERROR: nested *?+", "REGEXP ERROR: unmatched ()"}));
    // A pattern of exactly MAX_PATTERN characters is already too long.
    EXPECT_FALSE(content_pattern_usable(std::string(MAX_PATTERN, 'x').c_str(), false));
}

} // namespace
