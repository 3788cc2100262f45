// Entry editing on the memory console over real files: attribute texts and
// their box, the entry-edit menu and its rows (attributes, Unix mode, owner
// and group, times, the link reference), and rename.
#include "file_list.h"
#include "fixture.h"

#include "zel.h"
#include "zelattr.h"
#include "zelfiles.h"
#include "zelhist.h"
#include "zelloop.h"
#include "zelopt.h"
#include "zelreport.h"
#include "zelview.h"

#include "dkstring.h"
#include "inputline.h"
#include "menus.h"
#include "platform.h"
#include "scroll.h"
#include "lineedit.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Fixture for tests that queue keys first and then call a screen function which would otherwise
// wait for the user. The function reads from that queue, and when it asks for a key that is not
// there it throws MemoryKeysEmpty. Tests use this on purpose: the exception leaves the box or
// prompt as it was drawn, so its texts, colours and cursor can be read. A call expected to return
// needs enough keys to reach its end. Results are checked on the message lines, on disk and in
// files_list.
class EntryEdit : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the set-up would go on with a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // The Right key renames only with lynx navigation off, which the last part of
        // RenameTypedNameAndNothingForTheSameName relies on when it goes through handle_key.
        opt.lynx_navigation = 0;
    }

    // Files made on disk are not in files_list until a rescan, so this comes after the files are
    // created and before cursor_to, select or entry look for them.
    void read_list()
    {
        rescan_files(0);
        draw_screen();
    }

    // The cursor onto the entry of that name.
    void cursor_to(const std::string &name)
    {
        for (int i = 0; i < files_count; i++)
            if (name == files_list[i]->name()) {
                file_list_index.go(i);
                return;
            }
        // Not fatal: the test goes on with the cursor where it was, so later failures in the same
        // test may only be a result of this one.
        ADD_FAILURE() << "no entry " << name;
    }

    // This toggles, so a second call for the same entry takes the mark off again. It also moves
    // the cursor, which is why tests that need a certain current entry call cursor_to after the
    // last select.
    void select(const std::string &name)
    {
        cursor_to(name);
        toggle_select();
    }

    // Looked up anew at each check, because the menu reads changed entries again. Unlike cursor_to
    // it records no failure for an unknown name; callers use the pointer directly, so the name
    // must be in the list.
    FileEntry *entry(const std::string &name)
    {
        for (int i = 0; i < files_count; i++)
            if (name == files_list[i]->name())
                return files_list[i];
        return nullptr;
    }

    // The two message lines at the bottom of a 25-row screen. Both come back with their padding,
    // so comparisons go through trimmed.
    std::string line1() { return screen_row(24); }
    std::string line2() { return screen_row(25); }

    // Without the spaces at either end.
    static std::string trimmed(std::string s)
    {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        size_t n = 0;
        while (n < s.size() && s[n] == ' ')
            n++;
        return s.substr(n);
    }

    // Reads the attributes from the file itself and not from its list entry, so a change that
    // reached only the list would not pass. The buffer holds ten positions and the terminating
    // zero.
    std::string attrs(const std::string &name)
    {
        char text[11];
        EXPECT_EQ(get_attr_text((dir + "/" + name).c_str(), text), 0);
        return text;
    }

    // Uses lstat, so for a symbolic link the status is that of the link and not of its target.
    FileStatus status(const std::string &name)
    {
        FileStatus st;
        EXPECT_EQ(plat_lstat((dir + "/" + name).c_str(), st), 0) << name;
        return st;
    }

    // Whether the file system of dir stores user extended attributes.
    bool has_user_xattrs()
    {
        // The probe sets System because that attribute needs an extended attribute. Read-only
        // would prove nothing, as it is kept in the mode bits. The probe file is removed again, so
        // it does not show up in a list read later.
        std::string probe = dir + "/.probe";
        write_file(probe, "");
        bool ok = plat_set_attrs(probe.c_str(), ATTR_SYSTEM) == 0;
        std::remove(probe.c_str());
        return ok;
    }

    // The typed text of a prompt: every character of the text, then Enter.
    static void answer(const std::string &text)
    {
        // On an untouched prefilled field the first typed character replaces the whole text.
        // Pushing KC_END beforehand makes the same call append instead: with "a" in the field,
        // KC_END and answer("2") give "a2".
        push_text(text.c_str());
        push_keys({KC_ENTER});
    }
};

// ---------------------------------------------------------------- attribute texts

TEST_F(EntryEdit, AttrTextOfBits)
{
    // Each attribute has a fixed place in the ten characters: D and V at 0 and 1, then R, H, S and
    // A at 6 to 9, with dashes between. Read-only with Archive therefore fills places 6 and 9 and
    // gives "------R--A".
    const struct {
        unsigned bits;
        const char *text;
    } cases[] = {
        {0, "----------"},
        {ATTR_DIR, "D---------"},
        {ATTR_READONLY | ATTR_ARCHIVE, "------R--A"},
        {ATTR_HIDDEN | ATTR_SYSTEM, "-------HS-"},
        {ATTR_DIR | ATTR_VOLUME | ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE,
         "DV----RHSA"},
    };
    for (const auto &c : cases) {
        char text[11];
        attr_text(c.bits, text);
        EXPECT_STREQ(text, c.text) << c.bits;
    }
    // Filled with x beforehand, so the check shows that the text is written even when the call
    // fails: a missing file returns 1 and leaves ten dashes, not the old contents.
    char text[11] = "xxxxxxxxxx";
    EXPECT_EQ(get_attr_text((dir + "/missing").c_str(), text), 1);
    EXPECT_STREQ(text, "----------");
}

TEST_F(EntryEdit, SetAttrTextRoundTripsAndKeepsQuestionMarks)
{
    if (!has_user_xattrs())
        GTEST_SKIP() << "the test directory's file system stores no user extended attributes";
    file("f", 1);
    std::string f = dir + "/f";
    // D and V are ignored; R and A set, H and S cleared.
    ASSERT_EQ(set_attr_text(f.c_str(), "-------HS-"), 0);
    EXPECT_EQ(attrs("f"), "-------HS-");
    ASSERT_EQ(set_attr_text(f.c_str(), "DV----R--A"), 0);
    EXPECT_EQ(attrs("f"), "------R--A");
    // Read-only is stored as the absence of every write bit, for owner, group and others alike.
    EXPECT_EQ(status("f").mode & 0222, 0u);
    // "?" keeps what the file has; the others apply.
    ASSERT_EQ(set_attr_text(f.c_str(), "------?H??"), 0);
    EXPECT_EQ(attrs("f"), "------RH-A");
    // A character that is neither the attribute's letter nor "?" clears it, so x in the place of R
    // acts like a dash. The owner's write permission comes back with that.
    ASSERT_EQ(set_attr_text(f.c_str(), "------x---"), 0);
    EXPECT_EQ(attrs("f"), "----------");
    EXPECT_NE(status("f").mode & 0200, 0u);
    // A "?" on a file that cannot be read is a failure.
    EXPECT_EQ(set_attr_text((dir + "/missing").c_str(), "------?---"), 1);
}

TEST_F(EntryEdit, SetAttrTextWithoutUserXattrsFailsHonestly)
{
    file("f", 1);
    std::string f = dir + "/f";
    plat_fake_no_xattr(true);
    int err = 0;
    // R alone would succeed, but S cannot be stored here. The whole request fails and R is not
    // applied either, so the file is not left half changed; the next check reads ten dashes.
    EXPECT_EQ(set_attr_text(f.c_str(), "------R-S-", &err), 1);
    EXPECT_EQ(err, ENOTSUP);
    EXPECT_EQ(attrs("f"), "----------");
    // R lives in the mode and works anywhere.
    EXPECT_EQ(set_attr_text(f.c_str(), "------R---"), 0);
    EXPECT_EQ(attrs("f"), "------R---");
}

// ---------------------------------------------------------------- the attribute box

TEST_F(EntryEdit, AttrBoxRowsStartValuesAndAnswer)
{
    // The text is both the start value and the result. Escape returns false and leaves it alone;
    // the second call finds no key and throws, which keeps the box on the screen for the checks
    // below.
    char text[11] = "------R--A";
    push_keys({KC_ESC});
    EXPECT_FALSE(edit_attrs(text, false));
    EXPECT_STREQ(text, "------R--A");
    EXPECT_THROW(edit_attrs(text, false), MemoryKeysEmpty);
    // The box as it opens: the title and four rows of 9-character labels.
    EXPECT_EQ(trimmed(screen_text(50, 5, 30)), "Attributes/Mode");
    EXPECT_EQ(screen_text(51, 6, 22), " R Read-only    YES   ");
    EXPECT_EQ(screen_text(51, 7, 22), " H Hidden        -    ");
    EXPECT_EQ(screen_text(51, 9, 22), " A Archive      YES   ");
    EXPECT_EQ(screen_attr_run(51, 6, 20), menu_look.current);
    EXPECT_EQ(screen_attr_run(51, 7, 20), menu_look.normal);
    // Capital hot keys cycle a row; Enter writes every row.
    push_keys({'R', 'H', 'S', 'S', KC_ENTER});
    EXPECT_TRUE(edit_attrs(text, false));
    EXPECT_STREQ(text, "-------H-A");

    // With a selection every row starts at " ? ", which leaves its position.
    char sel[11] = "------????";
    EXPECT_THROW(edit_attrs(sel, true), MemoryKeysEmpty);
    EXPECT_EQ(screen_text(51, 6, 22), " R Read-only     ?    ");
    // From " ? " the first press gives YES and the second "-". H is pressed once and S twice,
    // while R and A stay undecided, hence "------?H-?".
    push_keys({'H', 'S', 'S', KC_ENTER});
    EXPECT_TRUE(edit_attrs(sel, true));
    EXPECT_STREQ(sel, "------?H-?");
}

// ---------------------------------------------------------------- the menu

TEST_F(EntryEdit, MenuRowsTitleAndTargets)
{
    file("a", 1);
    file("b", 1);
    read_list();
    cursor_to("a");
    // One step down from the first row, so the highlight is expected on the second one, at screen
    // row 7.
    push_keys({KC_DOWN});
    EXPECT_THROW(edit_entry_menu(), MemoryKeysEmpty);
    EXPECT_EQ(trimmed(screen_text(50, 5, 31)), "Edit entry: current file");
    const char *rows[] = {"M Mode", "U Unix Mode (octal)", "O Owner/Group", "N Name (TAB)",
                          "T Time/Touch Mod+Acc Times", "I Modify Time", "E Access Time",
                          "L Edit SymLink Reference"};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(trimmed(screen_text(52, 6 + i, 28)), rows[i]) << i;
    EXPECT_EQ(screen_row(14).find("Target"), std::string::npos)
        << "no target rows without a selection";
    EXPECT_EQ(screen_attr(52, 7), menu_look.current);

    // A selection: the target rows, and the title follows the target.
    menu_look.action_key = 0;
    select("b");
    draw_screen();
    // With something selected the menu starts on the selection, so one toggle leads to the current
    // file, which the title then shows.
    push_keys({'+'});
    EXPECT_THROW(edit_entry_menu(), MemoryKeysEmpty);
    EXPECT_EQ(trimmed(screen_text(50, 5, 31)), "Edit entry: current file");
    EXPECT_EQ(screen_text(52, 14, 2), "--");
    EXPECT_EQ(trimmed(screen_text(52, 15, 28)), "+ Target: Toggle");
    EXPECT_EQ(trimmed(screen_text(52, 16, 28)), "C Target: Current File");
    EXPECT_EQ(trimmed(screen_text(52, 17, 28)), "S Target: Selection");
    menu_look.action_key = 0;
    // The target rows change the target and keep the menu open: the second key is read by the same
    // menu, and the exception comes only after it. The title ends on the selection, the last one
    // chosen.
    push_keys({'c', 's'});
    EXPECT_THROW(edit_entry_menu(), MemoryKeysEmpty);
    EXPECT_EQ(trimmed(screen_text(50, 5, 31)), "Edit entry: [ SELECTION ]");
    // Escape closes the menu without an action, and the selection survives it.
    push_keys({KC_ESC});
    edit_entry_menu();
    EXPECT_TRUE(entry("b")->_sel);
}

TEST_F(EntryEdit, TabInTheMenuRenamesTheCurrentEntryWhateverTheTarget)
{
    file("a", 1);
    file("b", 1);
    read_list();
    select("b");
    cursor_to("a");
    // Tab starts the rename from within the menu. It takes the entry under the cursor, "a",
    // although the target is the selected "b". KC_END keeps the old name so that the typed 2 is
    // appended.
    push_keys({KC_TAB, KC_END});
    answer("2");
    edit_entry_menu();
    EXPECT_TRUE(fs::exists(dir + "/a2"));
    EXPECT_TRUE(fs::exists(dir + "/b"));
    EXPECT_EQ(trimmed(line1()), "RENAME: ok.");
}

TEST_F(EntryEdit, AttributesOfASelectionKeepTheQuestionMarkRows)
{
    if (!has_user_xattrs())
        GTEST_SKIP() << "the test directory's file system stores no user extended attributes";
    file("ro", 1);
    file("rw", 1);
    file("other", 1);
    ASSERT_EQ(set_attr_text((dir + "/ro").c_str(), "------R--A"), 0);
    read_list();
    select("ro");
    select("rw");
    // M, then Hidden to YES; Read-only, System and Archive stay at " ? ".
    push_keys({'m', 'H', KC_ENTER});
    edit_entry_menu();
    EXPECT_EQ(attrs("ro"), "------RH-A");
    EXPECT_EQ(attrs("rw"), "-------H--");
    EXPECT_EQ(attrs("other"), "----------");
    EXPECT_STREQ(entry("ro")->mode_str(), "------RH-A") << "the entry is read again";
    EXPECT_EQ(trimmed(line1()), "Change attr/mode ok.");
}

TEST_F(EntryEdit, AttributeErrorsAreCountedAndTheReasonShown)
{
    file("a", 1);
    file("b", 1);
    read_list();
    select("a");
    select("b");
    plat_fake_no_xattr(true);
    // System needs extended attributes, which are faked as unsupported, so each of the two
    // selected files fails. The first line counts the failures and the second gives the reason.
    push_keys({'m', 'S', KC_ENTER});
    edit_entry_menu();
    EXPECT_EQ(trimmed(line1()), "Change attr/mode errors: 2");
    EXPECT_EQ(trimmed(line2()), "error: Operation not supported");
    EXPECT_EQ(attrs("a"), "----------");

    // The current entry alone: its own text is the start, an honest R works.
    cursor_to("a");
    // The c key moves the target to the cursor's entry although both files are still selected. The
    // box then starts from that file's own attributes, without " ? " rows, and R goes from "-" to
    // YES.
    push_keys({'c', 'm', 'R', KC_ENTER});
    edit_entry_menu();
    EXPECT_EQ(trimmed(line1()), "Change attr/mode ok.");
    EXPECT_EQ(attrs("a"), "------R---");
    EXPECT_EQ(attrs("b"), "----------");
}

TEST_F(EntryEdit, UnixModeAppliedToASelection)
{
    file("a", 1);
    file("b", 1);
    file("c", 1);
    // The modes are set explicitly, since those of new files depend on the umask. "a" and "b"
    // start out different to show that both end up the same, and "c" is the unselected control.
    fs::permissions(dir + "/a", fs::perms(0644));
    fs::permissions(dir + "/b", fs::perms(0755));
    fs::permissions(dir + "/c", fs::perms(0644));
    read_list();
    select("a");
    select("b");
    cursor_to("a");
    push_keys({'u'});
    EXPECT_THROW(edit_entry_menu(), MemoryKeysEmpty);
    EXPECT_EQ(trimmed(line1()), "Mode:");
    EXPECT_EQ(screen_text(2, 25, 4), "0644") << "prefilled with the current entry's mode";

    push_keys({'u'});
    answer("600");
    edit_entry_menu();
    // The mask drops the file type bits, which the mode of a status also contains.
    EXPECT_EQ(status("a").mode & 07777, 0600u);
    EXPECT_EQ(status("b").mode & 07777, 0600u);
    EXPECT_EQ(status("c").mode & 07777, 0644u);
    EXPECT_EQ(trimmed(line1()), "Change attr/mode ok.");
    EXPECT_STREQ(entry("b")->_type_str, "--") << "the entry is read again";

    // Refused for a digit that is not octal, for letters, for a value above 07777 and for a sign.
    // The mode set before has to survive each of them.
    for (const char *bad : {"0649", "rw", "17777", "-1"}) {
        push_keys({'u'});
        answer(bad);
        edit_entry_menu();
        EXPECT_EQ(trimmed(line1()), "Wrong mode format (octal, for example 0644).") << bad;
        EXPECT_EQ(status("a").mode & 07777, 0600u) << bad;
    }
}

TEST_F(EntryEdit, ModeAnswers)
{
    // The text is read as octal with or without a leading zero, from 0 to 07777. Spaces around it
    // are accepted, but not inside, so " 4755 " passes and "64 4" does not. "10000" is one more
    // than the highest value, "7777".
    const struct {
        const char *text;
        bool ok;
        unsigned mode;
    } cases[] = {
        {"0644", true, 0644}, {"600", true, 0600}, {" 4755 ", true, 04755}, {"7777", true, 07777},
        {"0", true, 0},       {"", false, 0},      {"8", false, 0},         {"10000", false, 0},
        {"64 4", false, 0},   {"0x1", false, 0},
    };
    for (const auto &c : cases) {
        // A start value that no case expects, so an accepted answer that did not store its mode
        // would be noticed. After a refusal the value is not looked at.
        unsigned mode = 12345;
        EXPECT_EQ(mode_answer(c.text, mode), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(mode, c.mode) << c.text;
        }
    }
}

// ---------------------------------------------------------------- times

TEST_F(EntryEdit, TimeAnswersRefuseInvalidDates)
{
    // Accepted answers and the local time they stand for; the weekday is
    // not checked, letter case does not matter, the day may be zero-padded.
    struct Good {
        const char *text;
        // These follow struct tm: years count from 1900 and months from 0, so March 2024 is 124
        // and 2.
        int year, mon, mday, hour, min, sec;
    } good[] = {
        {"Mon Mar  4 10:20:30 2024", 124, 2, 4, 10, 20, 30},
        {"xxx MAR  4 10:20:30 2024", 124, 2, 4, 10, 20, 30},
        {"Tue Jun 01 00:00:01 2021", 121, 5, 1, 0, 0, 1},
        {"tue jun 01 00:00:01 2021", 121, 5, 1, 0, 0, 1},
        {"Thu Feb 29 23:59:59 2024", 124, 1, 29, 23, 59, 59},
        {"  Fri Dec 31 09:08:07 1999  ", 99, 11, 31, 9, 8, 7},
    };
    for (const Good &g : good) {
        long long t = 0;
        ASSERT_TRUE(entry_time_answer(g.text, t)) << g.text;
        struct tm tm {};
        time_t tt = time_t(t);
        // Converting back to local time keeps the test independent of the time zone it runs in; a
        // fixed number of seconds would hold in one zone only.
        localtime_r(&tt, &tm);
        EXPECT_EQ(tm.tm_year, g.year) << g.text;
        EXPECT_EQ(tm.tm_mon, g.mon) << g.text;
        EXPECT_EQ(tm.tm_mday, g.mday) << g.text;
        EXPECT_EQ(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec, g.hour * 3600 + g.min * 60 + g.sec)
            << g.text;
    }
    long long t = 0;
    // mktime by itself does not refuse such dates but carries them over: February 30, 2024 would
    // silently become March 1. The parser has to reject them, along with a wrong length, a wrong
    // month name, wrong separators and trailing text.
    for (const char *bad : {"Mon Mar  4 10:20:30 202", "Fri Feb 30 10:00:00 2024",
                            "Sun Feb 29 10:00:00 2023", "Mon Mar 32 10:00:00 2024",
                            "Mon Mar 00 10:00:00 2024", "Mon Mar  4 25:00:00 2024",
                            "Mon Xyz  4 10:20:30 2024", "Mon Mar  4 10:61:30 2024",
                            "Mon Mar  4 1a:20:30 2024", "Mon Mar  4 10-20-30 2024",
                            "Mon Mar  4 10:20:30 2024 x", ""})
        EXPECT_FALSE(entry_time_answer(bad, t)) << bad;
}

TEST_F(EntryEdit, TimeRowsSetTheirTimesOnTheTargets)
{
    file("a", 1);
    file("b", 1);
    file("c", 1);
    read_list();
    // "c" is not selected; its times from before the change serve as the control.
    FileStatus c_before = status("c");
    select("a");
    select("b");
    const std::string when = "Mon Mar  4 10:20:30 2024";
    long long t = 0;
    ASSERT_TRUE(entry_time_answer(when.c_str(), t));
    FileStatus before = status("a");

    // I: the modification time only, on each selected file.
    push_keys({'i'});
    EXPECT_THROW(edit_entry_menu(), MemoryKeysEmpty);
    EXPECT_EQ(trimmed(screen_row(24)),
              "Change times: MODIFY for SELECTED FILES/DIRS:    PLEASE KEEP THE FORMAT!");
    push_keys({'i'});
    answer(when);
    edit_entry_menu();
    EXPECT_EQ(trimmed(line1()), "Time touch ok.");
    for (const char *n : {"a", "b"}) {
        EXPECT_EQ(status(n).mtime, t) << n;
        EXPECT_EQ(status(n).atime, before.atime) << n;
    }
    EXPECT_EQ(status("c").mtime, c_before.mtime);
    EXPECT_EQ(entry("a")->_st.mtime, t) << "the entry is read again";

    // E: the access time only; T: both, here on the current file alone.
    push_keys({'e'});
    answer(when);
    edit_entry_menu();
    EXPECT_EQ(status("a").atime, t);
    // Queued keys wait until the menu runs, so the cursor can still be moved after pushing them.
    // The c key is needed because "a" and "b" are still selected and would otherwise be the
    // target.
    push_keys({'c', 't'});
    cursor_to("c");
    answer(when);
    edit_entry_menu();
    EXPECT_EQ(status("c").mtime, t);
    EXPECT_EQ(status("c").atime, t);

    // A 23-character answer and an invalid date change nothing.
    for (const char *bad : {"Mon Mar  4 10:20:30 202", "Fri Feb 30 10:00:00 2024"}) {
        push_keys({'c', 't'});
        answer(bad);
        edit_entry_menu();
        EXPECT_EQ(trimmed(line1()), "Wrong time string format.") << bad;
    }
    EXPECT_EQ(status("c").mtime, t);
}

TEST_F(EntryEdit, TimePromptStartsWithTheCurrentTime)
{
    file("a", 1);
    read_list();
    push_keys({'t'});
    time_t now = std::time(nullptr);
    EXPECT_THROW(edit_entry_menu(), MemoryKeysEmpty);
    EXPECT_EQ(trimmed(line1()),
              "Change times: MODIFY,ACCESS for the current file:    PLEASE KEEP THE FORMAT!");
    std::string shown = screen_text(2, 25, 24);
    long long t = 0;
    // The prefilled text must itself be a valid answer, so that a user who edits a few digits, or
    // just presses Enter, is not refused.
    ASSERT_TRUE(entry_time_answer(shown.c_str(), t)) << shown;
    // The clock is read before the prompt is drawn and the text holds whole seconds only, so a
    // small difference is allowed.
    EXPECT_LE(std::llabs(t - (long long)now), 2);
}

// ---------------------------------------------------------------- owner and group

TEST_F(EntryEdit, OwnerAndGroupByNameAndByNumber)
{
    if (plat_uid() != 0)
        GTEST_SKIP() << "changing the owner needs root";
    file("a", 1);
    file("b", 1);
    read_list();
    cursor_to("a");
    push_keys({'o'});
    EXPECT_THROW(edit_entry_menu(), MemoryKeysEmpty);
    EXPECT_EQ(trimmed(line1()), "Owner:");
    EXPECT_EQ(trimmed(screen_text(2, 25, 20)), plat_user_name(0)) << "prefilled";

    // The names are looked up from the numbers, because they differ between systems. The menu has
    // to turn them back into the same numbers, 1 and 1.
    std::string daemon_user = plat_user_name(1), daemon_group = plat_group_name(1);
    push_keys({'o'});
    answer(daemon_user);
    answer(daemon_group);
    edit_entry_menu();
    EXPECT_EQ(trimmed(line1()), "Change owner/group ok.");
    EXPECT_EQ(status("a").uid, 1u);
    EXPECT_EQ(status("a").gid, 1u);
    EXPECT_EQ(status("b").uid, 0u);
    EXPECT_EQ(entry("a")->_st.uid, 1u) << "the entry is read again";

    // Numbers without names, on a selection; an empty group keeps each one's.
    select("a");
    select("b");
    push_keys({'o'});
    answer("54321");
    // KC_END makes the prefilled group editable instead of replaceable, and the backspaces then
    // empty it. An empty answer means no change of group, so "a" keeps 1 and "b" keeps 0 while
    // both get the new owner.
    push_keys({KC_END});
    for (int i = 0; i < 20; i++)
        push_keys({KC_BACKSPACE});
    push_keys({KC_ENTER});
    edit_entry_menu();
    EXPECT_EQ(trimmed(line1()), "Change owner/group ok.");
    EXPECT_EQ(status("a").uid, 54321u);
    EXPECT_EQ(status("b").uid, 54321u);
    EXPECT_EQ(status("a").gid, 1u);
    EXPECT_EQ(status("b").gid, 0u);

    push_keys({'o'});
    answer("no-such-user-zel");
    answer("0");
    edit_entry_menu();
    EXPECT_EQ(trimmed(line1()), "Unknown owner: no-such-user-zel");
    EXPECT_EQ(status("a").uid, 54321u);
}

TEST_F(EntryEdit, OwnerChangeRefusedToAnUnprivilegedUserIsReported)
{
    if (plat_uid() != 0)
        GTEST_SKIP() << "the test turns into another user, which needs root";
    file("a", 1);
    // The child creates its file under another user, which needs write permission on the test
    // directory.
    fs::permissions(dir, fs::perms(0777));
    read_list();
    // The child gives up root for good and tries to give its file away.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group has to be given up first: once the user is no longer root, setgid would be
        // refused. Exit code 2 tells this failure apart from a wrong message, which gives 1.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        write_file(dir + "/mine", "");
        rescan_files(0);
        cursor_to("mine");
        push_keys({'o'});
        answer("0");
        answer("0");
        edit_entry_menu();
        bool ok = trimmed(line1()) == "Change owner/group errors: 1" &&
                  trimmed(line2()) == "error: Operation not permitted";
        // Assertions made in the child do not reach the parent's test result, so the outcome
        // travels in the exit code. _exit skips the exit handlers and buffered output that the
        // child inherited from the parent.
        _exit(ok ? 0 : 1);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_EQ(status("mine").uid, 65534u);
}

// ---------------------------------------------------------------- the link reference

TEST_F(EntryEdit, LinkReferenceIsReplacedAndTheLinkNeverMissing)
{
    file("one", 1);
    file("two", 2);
    ASSERT_EQ(plat_symlink("one", (dir + "/link").c_str()), 0);
    read_list();
    cursor_to("link");
    push_keys({'l'});
    EXPECT_THROW(edit_entry_menu(), MemoryKeysEmpty);
    EXPECT_EQ(trimmed(line1()), "SymLink reference:");
    EXPECT_EQ(trimmed(screen_text(2, 25, 20)), "one") << "prefilled";

    // A watcher looks for the name all the time the references change.
    std::atomic<bool> done{false};
    std::atomic<int> missing{0};
    std::string link = dir + "/link";
    // Removing the link and creating it again would leave a moment without the name, and one
    // failed lstat in that gap is enough to be counted. The new link therefore has to take the
    // place of the old one in a single step.
    std::thread watch([&] {
        while (!done) {
            FileStatus st;
            if (plat_lstat(link.c_str(), st) != 0)
                missing++;
        }
    });
    for (int i = 0; i < 40; i++) {
        push_keys({'l'});
        // Odd rounds write "one" and even rounds "two". The last round is 39, so "one" is the
        // reference expected after the loop.
        answer(i % 2 ? "one" : "two");
        edit_entry_menu();
    }
    // Must be set before the join, as the watcher loops until it sees the flag.
    done = true;
    watch.join();
    EXPECT_EQ(missing.load(), 0);
    std::string target;
    ASSERT_EQ(plat_readlink(link.c_str(), target), 0);
    EXPECT_EQ(target, "one");
    EXPECT_EQ(trimmed(line1()), "Edit SymLink Reference: ok.");
    push_keys({'l'});
    answer("two");
    edit_entry_menu();
    // The size shown for a link is that of the file it leads to: "two" was made with 2 bytes,
    // while the reference text itself is 3 characters long.
    EXPECT_EQ(entry("link")->_size, 2) << "the entry is read again";
    int names = 0;
    // Counts the names that begin with "link", so a leftover whose name extends the link's own
    // would make it 2.
    for (auto &e : fs::directory_iterator(dir))
        names += e.path().filename().string().rfind("link", 0) == 0;
    EXPECT_EQ(names, 1) << "no temporary link is left";

    // Not a link: refused, nothing changes.
    cursor_to("one");
    // No answer is queued, since the refusal has to come before any prompt. If a prompt opened,
    // the missing key would throw and fail the test.
    push_keys({'l'});
    edit_entry_menu();
    EXPECT_EQ(trimmed(line1()), "Edit SymLink Reference: the entry is not a symbolic link.");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/one")));
}

// ---------------------------------------------------------------- rename

TEST_F(EntryEdit, RenameFieldOnTheEntryRow)
{
    file("a", 1);
    file("abc", 1);
    read_list();
    cursor_to("abc");
    EXPECT_THROW(rename_entry(), MemoryKeysEmpty);
    // The first entry of the visible page is on screen row 4, so the row is the distance from the
    // top of the page plus 4.
    int row = file_list_index.pos - file_list_index.page + 4;
    // The field begins at the selection mark's column and ends at the edge.
    EXPECT_EQ(screen_text(tag_col + 3, row, 6), " abc  ");
    EXPECT_EQ(screen_attr(tag_col + 4, row), 0x70);
    EXPECT_EQ(screen_attr(80, row), 0x70);
    EXPECT_EQ(cursor_y(), row);
    // The field starts with one blank column, and the cursor stands behind the three letters of
    // the name.
    EXPECT_EQ(cursor_x(), tag_col + 3 + 1 + 3);
}

TEST_F(EntryEdit, RenameFieldFollowsANewScreenSize)
{
    file("abc", 1);
    read_list();
    push_keys({KC_END, 'd'});
    // The resize is queued behind the typed d, so it arrives while the field already holds "abcd".
    // The text and the cursor position must survive the redraw at the new width.
    push_resize(100, 30);
    EXPECT_THROW(rename_entry(), MemoryKeysEmpty);
    int row = file_list_index.pos - file_list_index.page + 4;
    EXPECT_EQ(screen_text(tag_col + 3, row, 6), " abcd ");
    EXPECT_EQ(screen_attr(100, row), EDIT_LINE_ATTR) << "the field reaches the new edge";
    EXPECT_EQ(cursor_x(), tag_col + 3 + 1 + 4);
}

TEST_F(EntryEdit, RenameTypedNameAndNothingForTheSameName)
{
    file("old", 3);
    read_list();
    cursor_to("old");
    // Typing replaces the untouched text.
    answer("new name");
    rename_entry();
    EXPECT_TRUE(fs::exists(dir + "/new name"));
    EXPECT_FALSE(fs::exists(dir + "/old"));
    EXPECT_STREQ(files_list[file_list_index.pos]->name(), "new name");
    EXPECT_STREQ(files_list[file_list_index.pos]->ext(), "");
    EXPECT_EQ(trimmed(line1()), "RENAME: ok.");
    EXPECT_GE(redraw_request, 1);

    // The same name and Escape do nothing.
    status_line1("", 15);
    push_keys({KC_ENTER});
    rename_entry();
    // The x replaces the name in the field, but Escape throws the edit away. The message line,
    // blanked before, stays empty, which shows that neither call reported a rename.
    push_keys({'x', KC_ESC});
    rename_entry();
    EXPECT_TRUE(fs::exists(dir + "/new name"));
    EXPECT_EQ(trimmed(line1()), "");

    // Right renames with lynx navigation off, and the extension follows.
    push_keys({KC_END});
    answer(".txt");
    handle_key(KC_RIGHT);
    EXPECT_TRUE(fs::exists(dir + "/new name.txt"));
    EXPECT_STREQ(files_list[file_list_index.pos]->ext(), ".txt");
}

// A name typed in UTF-8: each character goes in whole, Backspace takes one.
TEST_F(EntryEdit, RenameTakesTypedUtf8Characters)
{
    file("old", 3);
    read_list();
    cursor_to("old");
    push_text("caf\xc3\xa9\xe4\xb8\xad");
    // The one Backspace removes the last character with its three bytes; the two-byte character
    // before it stays whole in the new file name.
    push_keys({KC_BACKSPACE, KC_ENTER});
    rename_entry();
    EXPECT_TRUE(fs::exists(dir + "/caf\xc3\xa9"));
    EXPECT_FALSE(fs::exists(dir + "/old"));
}

// A click, also one whose low byte is a letter, is no typing: the
// untouched name is still replaced by the first typed key.
TEST_F(EntryEdit, RenameFieldTakesNoMouseKeys)
{
    file("old", 3);
    read_list();
    cursor_to("old");
    // The result is exactly "n". Had the first click been taken as typing, its letter would be in
    // the name; had a click counted as an edit, "old" would still be there.
    push_keys({mouse_key(MOUSE_LEFT, 'a', 4), mouse_key(MOUSE_WHEEL_UP, 5, 4), 'n', KC_ENTER});
    rename_entry();
    EXPECT_TRUE(fs::exists(dir + "/n"));
}

TEST_F(EntryEdit, RightInsideAnArchiveRenamesNothing)
{
    write_file(dir + "/member", "m");
    read_list();
    cursor_to("member");
    // The listed names are an archive's members; a file of the same name
    // in the work path is not one of them.
    work_mode = WM_ARCHIVE;
    handle_key(KC_RIGHT);
    // No keys are queued for either call, so opening the rename field would throw. Returning
    // quietly is the proof that nothing was asked.
    rename_entry();
    // work_mode is global, so it is put back before anything else runs in normal mode.
    work_mode = WM_NORMAL;
    EXPECT_EQ(read_file(dir + "/member"), "m");
}

TEST_F(EntryEdit, RenameOntoAnExistingNameAsksFirst)
{
    write_file(dir + "/a", "alpha");
    write_file(dir + "/b", "beta");
    read_list();
    cursor_to("a");
    answer("b");
    // The Escape answers the question whether to replace the file, not the name field, which the
    // Enter in answer has already closed. Both files must keep their contents.
    push_keys({KC_ESC});
    rename_entry();
    EXPECT_EQ(trimmed(line1()), "Cannot rename: destination name exists!");
    EXPECT_EQ(read_file(dir + "/a"), "alpha");
    EXPECT_EQ(read_file(dir + "/b"), "beta");

    answer("b");
    // The keys end at the question, which leaves its text on the message line for the check.
    EXPECT_THROW(rename_entry(), MemoryKeysEmpty);
    EXPECT_EQ(trimmed(line1()), "Destination name exists! Replace it? ( ENTER=Yes, ESC=No )");

    cursor_to("a");
    answer("b");
    push_keys({KC_ENTER});
    rename_entry();
    EXPECT_EQ(trimmed(line1()), "RENAME: ok.");
    EXPECT_FALSE(fs::exists(dir + "/a"));
    // The contents tell which file survived: "alpha" under the name "b" means that "a" was moved
    // over the old file.
    EXPECT_EQ(read_file(dir + "/b"), "alpha");
    EXPECT_EQ(files_count, 1) << "the replaced file's entry is gone";
    EXPECT_STREQ(files_list[file_list_index.pos]->name(), "b");
}

// Another name of the same file is an existing name that no rename can
// replace: the rename would do nothing and report success.
TEST_F(EntryEdit, RenameOntoAnotherNameOfTheSameFileIsRefused)
{
    write_file(dir + "/a", "alpha");
    fs::create_hard_link(dir + "/a", dir + "/b");
    read_list();
    cursor_to("a");
    answer("b");
    // No reply to a replace question is queued: the refusal must come without asking, or the call
    // would throw.
    rename_entry();
    EXPECT_EQ(trimmed(line1()), "Cannot rename: destination name exists!");
    EXPECT_TRUE(fs::exists(dir + "/a"));
    EXPECT_EQ(files_count, 2);
}

TEST_F(EntryEdit, RenameNeverMovesToAnotherDirectory)
{
    subdir("sub");
    write_file(dir + "/a", "alpha");
    read_list();
    cursor_to("a");
    const struct {
        const char *name;
        const char *message;
    } cases[] = {
        {"sub/a", "Cannot rename: the new name is in another directory!"},
        {"../a", "Cannot rename: the new name is in another directory!"},
        {"/tmp/a", "Cannot rename: the new name is in another directory!"},
        {"..", "Cannot rename: not a valid name!"},
        {".", "Cannot rename: not a valid name!"},
    };
    for (const auto &c : cases) {
        answer(c.name);
        rename_entry();
        EXPECT_EQ(trimmed(line1()), c.message) << c.name;
        EXPECT_EQ(read_file(dir + "/a"), "alpha") << c.name;
    }
    EXPECT_FALSE(fs::exists(dir + "/sub/a"));

    // In a recursive list the name keeps its directory part.
    rescan_files(1);
    write_file(dir + "/sub/inner", "i");
    // The file was created after the previous scan, so a second recursive scan is needed before
    // the cursor can find it.
    rescan_files(1);
    cursor_to("sub/inner");
    push_keys({KC_END});
    answer("2");
    rename_entry();
    EXPECT_TRUE(fs::exists(dir + "/sub/inner2"));
    EXPECT_STREQ(files_list[file_list_index.pos]->name_ext(), "inner2");
}

TEST_F(EntryEdit, RenameWithHostileNames)
{
    write_file(dir + "/plain", "p");
    read_list();
    cursor_to("plain");
    // Names that a shell would run, split or expand, and one that a command would take for an
    // option. They must arrive on disk character for character.
    const char *names[] = {"$(touch marker)", "-rf", "it's \"quoted\"", "semi;colon|pipe&",
                           "star*?[x]"};
    std::string now = "plain";
    for (const char *name : names) {
        // Moving to the start first turns the prefilled name into editable text, which is then
        // deleted one character at a time. These names are plain ASCII, so their length in bytes
        // equals the number of deletions.
        push_keys({KC_HOME});
        for (size_t i = 0; i < now.size(); i++)
            push_keys({KC_DEL});
        answer(name);
        rename_entry();
        EXPECT_EQ(trimmed(line1()), "RENAME: ok.") << name;
        EXPECT_EQ(read_file(dir + "/" + name), "p") << name;
        EXPECT_STREQ(files_list[file_list_index.pos]->name(), name);
        now = name;
    }
    // This file would exist if the first name had gone through a shell.
    EXPECT_FALSE(fs::exists(dir + "/marker"));
    EXPECT_EQ(files_count, 1);

    // A name with control bytes is renamed as it is.
    write_file(dir + "/new\nline\t", "n");
    rescan_files(0);
    cursor_to("new\nline\t");
    // Appending leaves the newline and the tab in the field untouched, so the check shows that
    // they pass through the editor and the rename unchanged.
    push_keys({KC_END});
    answer("x");
    rename_entry();
    EXPECT_EQ(read_file(dir + "/new\nline\tx"), "n");
}

} // namespace
